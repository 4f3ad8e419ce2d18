// Clocks against the system's monotonic clock, and the timer thread.
// Tolerances are wide: a loaded two-core machine (or qemu) may stall any
// thread for tens of milliseconds.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "NUV.h"
#define NUV_MAIN_HANDLED
#include "NUV_main.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Polls cond for up to 5 s.
template <class Cond>
bool eventually(Cond cond) {
    for (int i = 0; i < 500; ++i) {
        if (cond()) return true;
        NUV_Delay(10);
    }
    return cond();
}

TEST(Clock, DelayAndTicksFollowTheMonotonicClock) {
    for (uint32_t ms : {0u, 1u, 20u, 120u}) {
        const auto start = Clock::now();
        const uint64_t ticks0 = NUV_GetTicks64();
        const uint64_t counter0 = NUV_GetPerformanceCounter();
        NUV_Delay(ms);
        const uint64_t counter_ms =
            (NUV_GetPerformanceCounter() - counter0) * 1000 / NUV_GetPerformanceFrequency();
        const uint64_t ticks_ms = NUV_GetTicks64() - ticks0;
        const int64_t real_ms = ms_since(start);
        EXPECT_GE(real_ms, (int64_t)ms) << ms;
        EXPECT_LT(real_ms, (int64_t)ms + 1000) << ms;
        EXPECT_NEAR((double)ticks_ms, (double)real_ms, 5.0) << ms;
        EXPECT_NEAR((double)counter_ms, (double)real_ms, 5.0) << ms;
        EXPECT_EQ(NUV_GetTicks(), (uint32_t)NUV_GetTicks64());
    }
    const uint64_t freq = NUV_GetPerformanceFrequency();
    EXPECT_TRUE(freq == 1000000000u || freq == 1000000u) << freq;
}

std::string current_thread_name() {
    char name[32] = "";
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

struct Record {
    std::mutex lock;
    std::vector<uint32_t> intervals;
    std::vector<std::string> threads;
    std::vector<int> tags;
    std::vector<uint32_t> returns;  // what the callback answers, call by call
    NUV_TimerID self = 0;
    bool remove_self = false;
    size_t calls() {
        std::lock_guard<std::mutex> g(lock);
        return intervals.size();
    }
};

uint32_t scripted(uint32_t interval, void* param) {
    auto* r = static_cast<Record*>(param);
    std::lock_guard<std::mutex> g(r->lock);
    const size_t n = r->intervals.size();
    r->intervals.push_back(interval);
    r->threads.push_back(current_thread_name());
    if (r->remove_self) EXPECT_TRUE(NUV_RemoveTimer(r->self));
    return n < r->returns.size() ? r->returns[n] : 0;
}

// Runs before anything initializes: the first timer starts the service.
TEST(Timer, AddWithoutInitRunsCallbacksOnTimerThreadAndRearmsByResult) {
    Record r;
    r.returns = {10, 10, 25, 5, 0, 99};  // the 0 ends it: the 99 is never read
    const NUV_TimerID id = NUV_AddTimer(5, scripted, &r);
    ASSERT_NE(id, 0) << NUV_GetError();
    ASSERT_TRUE(eventually([&] { return r.calls() >= 5; }));
    NUV_Delay(100);
    std::lock_guard<std::mutex> g(r.lock);
    EXPECT_EQ(r.intervals, (std::vector<uint32_t>{5, 10, 10, 25, 5}));
    for (const auto& name : r.threads) EXPECT_EQ(name, "NUVTimer");
    EXPECT_FALSE(NUV_RemoveTimer(id));  // ended by its own 0
}

TEST(Timer, RemoveResults) {
    Record once;
    const NUV_TimerID fired = NUV_AddTimer(1, scripted, &once);
    ASSERT_TRUE(eventually([&] { return once.calls() == 1; }));
    EXPECT_FALSE(NUV_RemoveTimer(fired));

    Record live;
    const NUV_TimerID id = NUV_AddTimer(100000, scripted, &live);
    EXPECT_TRUE(NUV_RemoveTimer(id));
    EXPECT_FALSE(NUV_RemoveTimer(id));
    EXPECT_FALSE(NUV_RemoveTimer(0));
    EXPECT_FALSE(NUV_RemoveTimer(123456));
    EXPECT_EQ(NUV_AddTimer(10, nullptr, nullptr), 0);
    EXPECT_EQ(live.calls(), 0u);
}

TEST(Timer, RemovalFromInsideItsOwnCallbackStopsIt) {
    Record r;
    r.returns = std::vector<uint32_t>(50, 1);  // would keep firing
    r.remove_self = true;
    {
        std::lock_guard<std::mutex> g(r.lock);  // hold the callback until self is known
        r.self = NUV_AddTimer(1, scripted, &r);
    }
    ASSERT_TRUE(eventually([&] { return r.calls() >= 1; }));
    NUV_Delay(100);
    EXPECT_EQ(r.calls(), 1u);
}

struct Killer {
    NUV_TimerID victim;
    std::atomic<int> result{-1};
};

uint32_t remove_victim(uint32_t, void* param) {
    auto* k = static_cast<Killer*>(param);
    k->result = NUV_RemoveTimer(k->victim);
    return 0;
}

TEST(Timer, RemovalFromAnotherCallbackAndFromOutsideWhileFiring) {
    Record victim;
    victim.returns = std::vector<uint32_t>(100000, 1);
    Killer killer;
    killer.victim = NUV_AddTimer(1, scripted, &victim);
    ASSERT_TRUE(eventually([&] { return victim.calls() >= 3; }));
    NUV_AddTimer(1, remove_victim, &killer);
    ASSERT_TRUE(eventually([&] { return killer.result.load() != -1; }));
    EXPECT_EQ(killer.result.load(), 1);
    const size_t after = victim.calls();
    NUV_Delay(100);
    EXPECT_LE(victim.calls(), after + 1);  // at most a call that was already due

    // From the test thread, racing a timer that fires every millisecond.
    for (int round = 0; round < 20; ++round) {
        Record busy;
        busy.returns = std::vector<uint32_t>(100000, 1);
        const NUV_TimerID id = NUV_AddTimer(1, scripted, &busy);
        NUV_Delay(round % 4);
        EXPECT_TRUE(NUV_RemoveTimer(id)) << "round " << round;
        const size_t seen = busy.calls();
        NUV_Delay(20);
        EXPECT_LE(busy.calls(), seen + 1) << "round " << round;
        // busy goes out of scope: a call after this would be a fault that
        // AddressSanitizer reports.
        NUV_Delay(5);
    }
}

// Both timers reach the thread in one batch while it is busy in a
// callback; such batches are inserted newest first, so of two timers due at
// the same tick the later-added one fires first.
struct Gate {
    NUV_sem* entered = NUV_CreateSemaphore(0);
    NUV_sem* release = NUV_CreateSemaphore(0);
    ~Gate() {
        NUV_DestroySemaphore(entered);
        NUV_DestroySemaphore(release);
    }
};

uint32_t blocker(uint32_t, void* param) {
    auto* g = static_cast<Gate*>(param);
    NUV_SemPost(g->entered);
    NUV_SemWait(g->release);
    return 0;
}

uint32_t tagged(uint32_t, void* param) {
    auto* pair = static_cast<std::pair<Record*, int>*>(param);
    std::lock_guard<std::mutex> g(pair->first->lock);
    pair->first->tags.push_back(pair->second);
    return 0;
}

TEST(Timer, SameTickBatchFiresNewestFirst) {
    int checked = 0;
    for (int attempt = 0; attempt < 20 && checked < 3; ++attempt) {
        Gate gate;
        Record r;
        std::pair<Record*, int> first{&r, 1}, second{&r, 2};
        NUV_AddTimer(0, blocker, &gate);
        ASSERT_EQ(NUV_SemWaitTimeout(gate.entered, 5000), 0);
        const uint32_t t0 = NUV_GetTicks();
        NUV_AddTimer(0, tagged, &first);
        NUV_AddTimer(0, tagged, &second);
        const bool same_tick = NUV_GetTicks() == t0;
        NUV_SemPost(gate.release);
        ASSERT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> g(r.lock);
            return r.tags.size() == 2;
        }));
        if (!same_tick) continue;  // the clock moved between the two adds
        std::lock_guard<std::mutex> g(r.lock);
        EXPECT_EQ(r.tags, (std::vector<int>{2, 1})) << "attempt " << attempt;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(Timer, SubsystemStopEndsTimersAndRestartCountsIdsFromOne) {
    NUV_SetMainReady();
    ASSERT_EQ(NUV_Init(NUV_INIT_TIMER), 0);
    Record r;
    r.returns = std::vector<uint32_t>(100000, 2);
    ASSERT_NE(NUV_AddTimer(2, scripted, &r), 0);
    ASSERT_TRUE(eventually([&] { return r.calls() >= 2; }));
    NUV_QuitSubSystem(NUV_INIT_TIMER);
    const size_t stopped_at = r.calls();
    NUV_Delay(50);
    EXPECT_EQ(r.calls(), stopped_at);

    Record again;
    EXPECT_EQ(NUV_AddTimer(1, scripted, &again), 1);  // service restarted on demand
    ASSERT_TRUE(eventually([&] { return again.calls() == 1; }));
    NUV_Quit();
}

}  // namespace
