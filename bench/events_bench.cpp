// Push-then-poll throughput of the event queue beside the plainest
// alternative: a mutex-guarded std::deque of the same 56-byte records.
// Compare items_per_second of /nuv and /deque in the same run; /ticks_only
// and the stamped deques show how much of the gap is the clock read and
// the recursive lock that the queue must use.
// Run: build with -DNUV_BUILD_BENCH=ON, then bench/events_bench.
#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "NUV.h"
#define NUV_MAIN_HANDLED
#include "NUV_main.h"

namespace {

constexpr int kBatch = 256;

struct NuvQueue {
    NuvQueue() {
        NUV_SetMainReady();
        NUV_Init(NUV_INIT_EVENTS);
    }
    ~NuvQueue() { NUV_Quit(); }
    void push(NUV_Event& e) { NUV_PushEvent(&e); }
    bool pop(NUV_Event& e) { return NUV_PollEvent(&e) == 1; }
};

struct DequeQueue {
    std::mutex lock;
    std::deque<NUV_Event> events;
    void push(NUV_Event& e) {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    bool pop(NUV_Event& e) {
        std::lock_guard<std::mutex> g(lock);
        if (events.empty()) return false;
        e = events.front();
        events.pop_front();
        return true;
    }
};

// The deque again, stamping each record with the tick count as the queue
// must: shows how much of the gap is the clock read alone.
struct StampedDequeQueue : DequeQueue {
    void push(NUV_Event& e) {
        e.common.timestamp = NUV_GetTicks();
        DequeQueue::push(e);
    }
};

// The deque under the queue's own kind of lock, a recursive NUV_mutex, and
// stamped: what remains between this and the queue is the queue's own work.
struct NuvMutexDequeQueue {
    NuvMutexDequeQueue() : lock(NUV_CreateMutex()) {}
    ~NuvMutexDequeQueue() { NUV_DestroyMutex(lock); }
    NUV_mutex* lock;
    std::deque<NUV_Event> events;
    void push(NUV_Event& e) {
        e.common.timestamp = NUV_GetTicks();
        NUV_LockMutex(lock);
        events.push_back(e);
        NUV_UnlockMutex(lock);
    }
    bool pop(NUV_Event& e) {
        NUV_LockMutex(lock);
        const bool any = !events.empty();
        if (any) {
            e = events.front();
            events.pop_front();
        }
        NUV_UnlockMutex(lock);
        return any;
    }
};

NUV_Event user_event(int code) {
    NUV_Event e = {};
    e.user.type = NUV_USEREVENT;
    e.user.code = code;
    return e;
}

// One producer: the application thread pushes a batch, then polls it out.
template <class Queue>
void push_then_poll(benchmark::State& state) {
    Queue queue;
    NUV_Event e = user_event(0);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) queue.push(e);
        int got = 0;
        NUV_Event out;
        while (got < kBatch) got += queue.pop(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Four producer threads push a batch each per round while the consumer
// polls until it has them all.
template <class Queue>
void four_producers(benchmark::State& state) {
    constexpr int kProducers = 4;
    Queue queue;
    std::atomic<int> round{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            int seen = 0;
            NUV_Event e = user_event(p);
            for (;;) {
                int r;
                while ((r = round.load(std::memory_order_acquire)) == seen && !done) std::this_thread::yield();
                if (done) return;
                seen = r;
                for (int i = 0; i < kBatch; ++i) queue.push(e);
            }
        });
    }
    for (auto _ : state) {
        round.fetch_add(1, std::memory_order_release);
        int got = 0;
        NUV_Event out;
        while (got < kProducers * kBatch) got += queue.pop(out);
        benchmark::DoNotOptimize(out);
    }
    done = true;
    for (auto& t : producers) t.join();
    state.SetItemsProcessed(state.iterations() * kProducers * kBatch);
}

// The clock read alone that every push needs: no queue that stamps its
// records can push faster than this.
void ticks_only(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(NUV_GetTicks());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(ticks_only)->Name("PushThenPoll/ticks_only");
BENCHMARK_TEMPLATE(push_then_poll, NuvQueue)->Name("PushThenPoll/nuv");
BENCHMARK_TEMPLATE(push_then_poll, DequeQueue)->Name("PushThenPoll/deque");
BENCHMARK_TEMPLATE(push_then_poll, StampedDequeQueue)->Name("PushThenPoll/deque_stamped");
BENCHMARK_TEMPLATE(push_then_poll, NuvMutexDequeQueue)->Name("PushThenPoll/deque_stamped_nuv_mutex");
BENCHMARK_TEMPLATE(four_producers, NuvQueue)->Name("FourProducers/nuv")->UseRealTime();
BENCHMARK_TEMPLATE(four_producers, DequeQueue)->Name("FourProducers/deque")->UseRealTime();
BENCHMARK_TEMPLATE(four_producers, StampedDequeQueue)
    ->Name("FourProducers/deque_stamped")
    ->UseRealTime();
BENCHMARK_TEMPLATE(four_producers, NuvMutexDequeQueue)
    ->Name("FourProducers/deque_stamped_nuv_mutex")
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
