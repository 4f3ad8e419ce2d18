/*
 * Runs mutexes, condition variables, semaphores, atomics and the deadline arithmetic under real
 * threads started with std::thread. The contention tests let workers update shared counts, join
 * them all and then compare the totals, so a failure of exclusion or a lost post shows as a wrong
 * number. Condition waits between threads carry a time-out, which turns a lost wake-up into a
 * failed expectation instead of a hang. The single-threaded tests pin down return values, error
 * texts and the handling of null handles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "NUV_atomic.h"
#include "NUV_error.h"
#include "NUV_mutex.h"
#include "thread/deadline.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast cuts off fractions, so 49.9 ms reads as 49; lower bounds in the tests sit a few
// milliseconds below the requested wait for this reason.
long elapsed_ms(Clock::time_point since) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

TEST(Mutex, RecursiveLockNeedsAsManyUnlocks) {
    NUV_mutex* m = NUV_CreateMutex();
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(0, NUV_LockMutex(m));
    ASSERT_EQ(0, NUV_LockMutex(m));
    // The attempt has to come from another thread, because the owner could simply take a recursive
    // lock again. On success the helper thread unlocks what it locked, so the probe leaves the
    // mutex as it found it, and the join makes rc ready to read.
    auto try_from_other = [m] {
        int rc = -2;
        std::thread([&] {
            rc = NUV_TryLockMutex(m);
            if (rc == 0) NUV_UnlockMutex(m);
        }).join();
        return rc;
    };
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, try_from_other());
    NUV_UnlockMutex(m);
    // Two locks less one unlock still leaves the mutex owned; only the second unlock lets the
    // other thread in.
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, try_from_other());
    NUV_UnlockMutex(m);
    EXPECT_EQ(0, try_from_other());
    NUV_DestroyMutex(m);
}

// Null is accepted here with result 0, unlike the condition and semaphore calls, which answer null
// with -1 and an error text.
TEST(Mutex, NullMutexIsALockThatAlwaysSucceeds) {
    EXPECT_EQ(0, NUV_LockMutex(nullptr));
    EXPECT_EQ(0, NUV_TryLockMutex(nullptr));
    EXPECT_EQ(0, NUV_UnlockMutex(nullptr));
    NUV_DestroyMutex(nullptr);
}

TEST(Mutex, ManyThreadsNestingTheLock) {
    NUV_mutex* m = NUV_CreateMutex();
    ASSERT_NE(nullptr, m);
    // Deliberately not atomic: only the mutex keeps the increments from overwriting each other.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                NUV_LockMutex(m);
                // Each pass should add exactly one. Of 3000 passes, 1000 go through the nested
                // lock and 2000 through the try-lock, so eight threads reach 24000. A refused
                // try-lock skips its increment and lowers the total.
                if (i % 3 == 0) {
                    NUV_LockMutex(m);
                    ++counter;
                    NUV_UnlockMutex(m);
                } else if (NUV_TryLockMutex(m) == 0) {  // we hold it: must succeed
                    ++counter;
                    NUV_UnlockMutex(m);
                }
                NUV_UnlockMutex(m);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(8 * 3000, counter);
    NUV_DestroyMutex(m);
}

// Two threads pass a token back and forth through one condition: every
// hand-off must wake the other side (a lost wake-up shows as a time-out).
TEST(Cond, PingPongHandOffs) {
    NUV_mutex* m = NUV_CreateMutex();
    NUV_cond* c = NUV_CreateCond();
    ASSERT_TRUE(m && c);
    // Guarded by m. It starts at 0, so player 0 moves first and player 1 has to wait.
    int turn = 0;
    const int kRounds = 2000;
    std::atomic<int> timeouts{0};
    auto player = [&](int me) {
        for (int i = 0; i < kRounds; ++i) {
            NUV_LockMutex(m);
            // Waking does not prove that the turn has changed, so the condition is tested again
            // after every wait.
            while (turn != me) {
                if (NUV_CondWaitTimeout(c, m, 10000) == NUV_MUTEX_TIMEDOUT) {
                    // The mutex is still held after a time-out. The player goes on to pass the
                    // turn and signal before it returns, so its partner is released too instead of
                    // sitting out its own ten seconds.
                    timeouts.fetch_add(1);
                    break;
                }
            }
            turn = 1 - me;
            // A single signal is enough: of the two players one is running this line, so at most
            // one can be waiting.
            NUV_CondSignal(c);
            NUV_UnlockMutex(m);
            if (timeouts) return;
        }
    };
    std::thread a(player, 0), b(player, 1);
    a.join();
    b.join();
    EXPECT_EQ(0, timeouts.load());
    NUV_DestroyCond(c);
    NUV_DestroyMutex(m);
}

TEST(Cond, BroadcastWakesEveryWaiter) {
    NUV_mutex* m = NUV_CreateMutex();
    NUV_cond* c = NUV_CreateCond();
    // All three are guarded by m. Workers wait for generation to change, so a wake-up that was not
    // the broadcast sends them back to waiting.
    int generation = 0, waiting = 0, woken = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            NUV_LockMutex(m);
            // Read under the lock and before waiting is raised. The main thread changes generation
            // only after counting six waiters, so each worker sees 0 here.
            int seen = generation;
            ++waiting;
            NUV_CondSignal(c);  // tell the broadcaster
            while (generation == seen)
                if (NUV_CondWaitTimeout(c, m, 10000) == NUV_MUTEX_TIMEDOUT) break;
            // The state decides, not the return code: a worker that timed out just as the
            // generation changed still counts as woken.
            if (generation != seen) ++woken;
            NUV_UnlockMutex(m);
        });
    // Workers and the main thread share one condition, so a worker's signal may wake another
    // worker instead of this thread. The one-second time-out makes the loop look at the count
    // again in that case.
    NUV_LockMutex(m);
    while (waiting < 6) NUV_CondWaitTimeout(c, m, 1000);
    // When the count is seen at six, each worker has already given up the mutex inside its wait,
    // so none can miss the broadcast.
    ++generation;
    EXPECT_EQ(0, NUV_CondBroadcast(c));
    NUV_UnlockMutex(m);
    for (auto& th : threads) th.join();
    EXPECT_EQ(6, woken);
    NUV_DestroyCond(c);
    NUV_DestroyMutex(m);
}

TEST(Cond, TimeoutAndNullArguments) {
    NUV_mutex* m = NUV_CreateMutex();
    NUV_cond* c = NUV_CreateCond();
    NUV_LockMutex(m);
    auto start = Clock::now();
    // Nothing signals c, so only the time-out can end the wait. A time-out of 0 further down is a
    // plain poll.
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, NUV_CondWaitTimeout(c, m, 50));
    EXPECT_GE(elapsed_ms(start), 45);
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, NUV_CondWaitTimeout(c, m, 0));
    NUV_UnlockMutex(m);
    // The error text is read straight after the failing call, before another call can replace it.
    // The mutex is no longer held, so the null checks must act before any real wait.
    auto check = [](int rc, const char* want) {
        EXPECT_EQ(-1, rc);
        EXPECT_STREQ(want, NUV_GetError());
    };
    check(NUV_CondSignal(nullptr), "Parameter 'cond' is invalid");
    check(NUV_CondBroadcast(nullptr), "Parameter 'cond' is invalid");
    check(NUV_CondWait(nullptr, m), "Parameter 'cond' is invalid");
    check(NUV_CondWaitTimeout(nullptr, m, 5), "Parameter 'cond' is invalid");
    check(NUV_CondWait(c, nullptr), "Parameter 'mutex' is invalid");
    NUV_DestroyCond(nullptr);
    NUV_DestroyCond(c);
    NUV_DestroyMutex(m);
}

// Whole seconds and the leftover milliseconds are added separately, with a carry once the
// nanoseconds reach 1000000000. For 2750 ms from 10 s and 250000000 ns, 2 s and 750000000 ns are
// added; the nanoseconds sum to exactly one second, giving 13 s and 0 ns.
TEST(Deadline, NanosecondsCarryIntoSeconds) {
    struct Case {
        long sec, nsec;
        uint32_t ms;
        long want_sec, want_nsec;
    } cases[] = {
        {10, 500000000, 500, 11, 0},           // exactly one second: carried
        {10, 999999999, 1, 11, 999999},
        {10, 0, 999, 10, 999000000},
        {10, 250000000, 2750, 13, 0},
        {10, 0, NUV_MUTEX_MAXWAIT, 10 + 4294967, 295000000},
    };
    for (const Case& c : cases) {
        timespec now{};
        now.tv_sec = c.sec;
        now.tv_nsec = c.nsec;
        timespec d = nuv::thread::deadline_after(now, c.ms);
        EXPECT_EQ(c.want_sec, long(d.tv_sec)) << c.ms;
        EXPECT_EQ(c.want_nsec, d.tv_nsec) << c.ms;
    }
}

TEST(Semaphore, TimeoutsAndPosts) {
    NUV_sem* s = NUV_CreateSemaphore(0);
    ASSERT_NE(nullptr, s);
    auto start = Clock::now();
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, NUV_SemWaitTimeout(s, 0));
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, NUV_SemTryWait(s));
    EXPECT_LT(elapsed_ms(start), 1000);
    start = Clock::now();
    EXPECT_EQ(NUV_MUTEX_TIMEDOUT, NUV_SemWaitTimeout(s, 100));
    long waited = elapsed_ms(start);
    EXPECT_GE(waited, 95);
    EXPECT_LT(waited, 5000);
    // The short sleep makes it likely that the main thread is already blocked when the post
    // arrives. If it is not, the post is kept in the count and the wait still succeeds.
    std::thread poster([s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        NUV_SemPost(s);
    });
    EXPECT_EQ(0, NUV_SemWaitTimeout(s, 10000));
    poster.join();
    // Posts without a waiter add up, 0 to 2, and each wait takes one. With a count available, even
    // the longest time-out has to return at once.
    NUV_SemPost(s);
    NUV_SemPost(s);
    EXPECT_EQ(2u, NUV_SemValue(s));
    EXPECT_EQ(0, NUV_SemWait(s));
    EXPECT_EQ(0, NUV_SemWaitTimeout(s, NUV_MUTEX_MAXWAIT));
    EXPECT_EQ(0u, NUV_SemValue(s));
    NUV_DestroySemaphore(s);

    NUV_sem* preloaded = NUV_CreateSemaphore(3);
    EXPECT_EQ(3u, NUV_SemValue(preloaded));
    NUV_DestroySemaphore(preloaded);
}

TEST(Semaphore, NullSemaphore) {
    auto check = [](int rc) {
        EXPECT_EQ(-1, rc);
        EXPECT_STREQ("Parameter 'sem' is invalid", NUV_GetError());
    };
    check(NUV_SemWait(nullptr));
    check(NUV_SemTryWait(nullptr));
    check(NUV_SemWaitTimeout(nullptr, 10));
    check(NUV_SemPost(nullptr));
    // The calls above left the same text behind, so it is cleared first. The value call returns 0,
    // which is also a valid count, and only the error tells the two apart.
    NUV_ClearError();
    EXPECT_EQ(0u, NUV_SemValue(nullptr));
    EXPECT_STREQ("Parameter 'sem' is invalid", NUV_GetError());
    NUV_DestroySemaphore(nullptr);
}

// Producers and consumers through one semaphore: every post is taken
// exactly once, nobody waits forever.
TEST(Semaphore, NoLostPostsUnderContention) {
    NUV_sem* s = NUV_CreateSemaphore(0);
    const int kProducers = 4, kConsumers = 4, kPosts = 2000;
    std::atomic<int> taken{0}, errors{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i) NUV_SemPost(s);
        });
    // Consumers mix try-waits and timed waits until every post is taken; the
    // deadline only bounds a broken semaphore, so a loaded machine that runs
    // the producers slowly cannot fail the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&, c] {
            // Starting at c staggers the mix: consumers 0 and 3 begin with a try-wait, 1 and 2
            // with a timed one. Finding nothing is normal while producers lag, so a time-out just
            // leads to another look at the total of 8000.
            for (int round = c; taken.load() < kProducers * kPosts; ++round) {
                if (std::chrono::steady_clock::now() > deadline) return;
                int rc = (round % 3 == 0) ? NUV_SemTryWait(s) : NUV_SemWaitTimeout(s, 50);
                if (rc == 0) {
                    taken.fetch_add(1);
                } else if (rc != NUV_MUTEX_TIMEDOUT) {
                    errors.fetch_add(1);
                    return;
                }
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(0, errors.load());
    EXPECT_EQ(kProducers * kPosts, taken.load());
    // 8000 posts taken and nothing left over means none was lost or handed out twice.
    EXPECT_EQ(0u, NUV_SemValue(s));
    NUV_DestroySemaphore(s);
}

// A refused compare-and-swap leaves the value alone, while set and add return the old value. The
// reference drop is true only on reaching zero: 11 to 10 gives false, 1 to 0 gives true.
TEST(Atomic, ValueOperations) {
    NUV_atomic_t a = {5};
    EXPECT_FALSE(NUV_AtomicCAS(&a, 4, 9));
    EXPECT_EQ(5, NUV_AtomicGet(&a));
    EXPECT_TRUE(NUV_AtomicCAS(&a, 5, 9));
    EXPECT_EQ(9, NUV_AtomicSet(&a, 1));
    EXPECT_EQ(1, NUV_AtomicAdd(&a, 10));
    EXPECT_EQ(11, NUV_AtomicGet(&a));
    EXPECT_FALSE(NUV_AtomicDecRef(&a));
    NUV_AtomicSet(&a, 1);
    EXPECT_TRUE(NUV_AtomicDecRef(&a));

    int x = 0, y = 0;
    void* p = &x;
    EXPECT_FALSE(NUV_AtomicCASPtr(&p, &y, &y));
    EXPECT_EQ(&x, NUV_AtomicGetPtr(&p));
    EXPECT_TRUE(NUV_AtomicCASPtr(&p, &x, &y));
    EXPECT_EQ(&y, NUV_AtomicSetPtr(&p, nullptr));
    EXPECT_EQ(nullptr, NUV_AtomicGetPtr(&p));
    NUV_MemoryBarrierReleaseFunction();
    NUV_MemoryBarrierAcquireFunction();
}

TEST(Atomic, CountersAndSpinLockUnderContention) {
    NUV_atomic_t count = {0};
    NUV_SpinLock lock = 0;
    // A plain long that relies on the spin lock alone, while count relies on its own atomic
    // increment. Both must reach 6 * 5000 = 30000.
    long guarded = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                NUV_AtomicIncRef(&count);
                NUV_AtomicLock(&lock);
                ++guarded;
                NUV_AtomicUnlock(&lock);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(30000, NUV_AtomicGet(&count));
    EXPECT_EQ(30000, guarded);
    EXPECT_TRUE(NUV_AtomicTryLock(&lock));
    // The second try fails even on the thread that holds the lock: unlike the mutex, the spin lock
    // is not recursive.
    EXPECT_FALSE(NUV_AtomicTryLock(&lock));
    NUV_AtomicUnlock(&lock);
    EXPECT_EQ(0, lock);
}
