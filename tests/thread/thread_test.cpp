/*
 * Starts threads whose functions inspect themselves (stack size, name, id, signal mask, scheduling
 * policy) and report through the data pointer or the exit status, which the test reads after
 * NUV_WaitThread. A detached thread cannot be waited for, so those cases use static atomics and
 * bounded polling. Hints and thread hooks are global state, and the code that sets them puts them
 * back before later tests run.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "NUV_error.h"
#include "NUV_hints.h"
#include "NUV_thread.h"
#include "thread/thread_internal.h"

namespace {

// Asks the running thread for its real stack size rather than trusting what was requested. A
// failed query gives 0, which the caller's check for a positive default catches. The attributes
// are destroyed only if the query filled them in.
size_t own_stack_bytes() {
    pthread_attr_t attr;
    size_t bytes = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &bytes);
        pthread_attr_destroy(&attr);
    }
    return bytes;
}

int report_stack(void* out) {
    *static_cast<size_t*>(out) = own_stack_bytes();
    return 0;
}

// The hint must be in place before the thread is created. The new thread writes into a local
// variable here, so the wait has to finish before this function returns. Clearing the hints keeps
// one call's value out of the next.
size_t stack_of_new_thread(const char* hint) {
    NUV_SetHint("NUV_THREAD_STACK_SIZE", hint);
    size_t bytes = 0;
    NUV_Thread* t = NUV_CreateThread(report_stack, "stack", &bytes);
    EXPECT_NE(nullptr, t);
    NUV_WaitThread(t, nullptr);
    NUV_ClearHints();
    return bytes;
}

// Waits (bounded) until a condition holds; for states other threads reach.
template <class Pred>
bool eventually(Pred pred) {
    // Sleeps at least 5000 times 1 ms before giving up, then tests once more so that a change
    // during the last sleep still counts.
    for (int i = 0; i < 5000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

}  // namespace

TEST(Thread, StackSizeHint) {
    // A null hint gives the baseline; hints that are zero, negative, malformed or empty must
    // produce the same size.
    size_t platform_default = stack_of_new_thread(nullptr);
    ASSERT_GT(platform_default, 0u);
    for (const char* text : {"0", "-5", "12k", ""})
        EXPECT_EQ(platform_default, stack_of_new_thread(text)) << "'" << text << "'";
    size_t requested = stack_of_new_thread("262144");
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer adds its own room to every stack it is asked for.
    EXPECT_GE(requested, 262144u);
    EXPECT_LT(requested, platform_default);
#else
    EXPECT_EQ(262144u, requested);
#endif

    // Tests the parser by itself, where 0 means that no usable size was given. The whole text has
    // to be a number: a trailing space spoils "65536 ", while a leading plus is accepted. A number
    // too large to represent gives 0 rather than a clipped value.
    struct Case {
        const char* text;
        size_t bytes;
    } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"-5", 0}, {"12k", 0}, {"262144", 262144},
                 {"99999999999999999999", 0}, {"65536 ", 0}, {"+65536", 65536}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, nuv::thread::stack_size_from_hint(c.text)) << (c.text ? c.text : "null");
}

TEST(Thread, NamesStatusAndIds) {
    // Filled in by the new thread and read after the wait, so it needs no lock.
    struct Seen {
        char system_name[32];
        NUV_threadID id;
    };
    auto body = [](void* data) -> int {
        auto* seen = static_cast<Seen*>(data);
        pthread_getname_np(pthread_self(), seen->system_name, sizeof seen->system_name);
        seen->id = NUV_ThreadID();
        return 42;
    };
    // Linux keeps at most 15 characters of a thread name plus the terminator, so the 20 letters
    // are cut after O in the system's copy. NUV_GetThreadName still has to return the full name.
    struct Case {
        const char* name;
        const char* system_name;
    } cases[] = {{"NUVTimer", "NUVTimer"}, {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
                 {"exactly15chars!", "exactly15chars!"}};
    for (const Case& c : cases) {
        Seen seen{};
        NUV_Thread* t = NUV_CreateThread(body, c.name, &seen);
        ASSERT_NE(nullptr, t);
        EXPECT_STREQ(c.name, NUV_GetThreadName(t));
        // The id may not be recorded yet when creation returns, so the test polls until it is
        // nonzero. It is copied before the wait, after which t is not used again.
        ASSERT_TRUE(eventually([&] { return NUV_GetThreadID(t) != 0; }));
        NUV_threadID recorded = NUV_GetThreadID(t);
        int status = 0;
        NUV_WaitThread(t, &status);
        EXPECT_EQ(42, status);
        EXPECT_STREQ(c.system_name, seen.system_name);
        EXPECT_EQ(seen.id, recorded);
        EXPECT_NE(NUV_ThreadID(), recorded);
    }
    // Stack size 0 and a null name are both allowed, and the name reads back as null, not as an
    // empty string.
    NUV_Thread* unnamed = NUV_CreateThreadWithStackSize([](void*) { return 7; }, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, unnamed);
    EXPECT_EQ(nullptr, NUV_GetThreadName(unnamed));
    NUV_WaitThread(unnamed, nullptr);
}

TEST(Thread, ProcessSignalsAreBlocked) {
    auto body = [](void*) -> int {
        sigset_t mask;
        // With a null set nothing is changed; the call only reads the current mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        const int expected[] = {SIGHUP,  SIGINT,  SIGQUIT,  SIGPIPE,   SIGALRM,
                                SIGTERM, SIGCHLD, SIGWINCH, SIGVTALRM, SIGPROF};
        int missing = 0;
        for (int sig : expected)
            if (!sigismember(&mask, sig)) ++missing;
        // The status tells the two failures apart: 3 means three expected signals are open, 103
        // means that SIGUSR1 is blocked as well.
        return missing + (sigismember(&mask, SIGUSR1) ? 100 : 0);
    };
    NUV_Thread* t = NUV_CreateThread(body, "signals", nullptr);
    ASSERT_NE(nullptr, t);
    int status = -1;
    NUV_WaitThread(t, &status);
    EXPECT_EQ(0, status);
}

TEST(Thread, HooksRunOnTheNewThread) {
    // Static storage lets the hook lambdas reach these without capturing anything.
    static std::atomic<NUV_threadID> attached{0}, detached{0};
    nuv::g_thread_hooks.attach = [](const char*) { attached = NUV_ThreadID(); };
    nuv::g_thread_hooks.detach = [] { detached = NUV_ThreadID(); };
    NUV_threadID inside = 0;
    NUV_Thread* t = NUV_CreateThread(
        [](void* out) {
            *static_cast<NUV_threadID*>(out) = NUV_ThreadID();
            return 0;
        },
        "hooks", &inside);
    ASSERT_NE(nullptr, t);
    NUV_WaitThread(t, nullptr);
    // Reset only after the wait, because the thread still needs the detach hook after its function
    // has returned.
    nuv::g_thread_hooks = nuv::ThreadHooks{};
    EXPECT_EQ(inside, attached.load());
    EXPECT_EQ(inside, detached.load());
}

TEST(Thread, DetachBeforeAndAfterTheFunctionReturns) {
    // Finished first: the object waits as a zombie, detach joins and frees it.
    NUV_Thread* done = NUV_CreateThread([](void*) { return 0; }, "zombie", nullptr);
    ASSERT_NE(nullptr, done);
    // Waiting for state 2 ensures that the function is over, so the detach below meets a finished
    // thread and not a running one.
    ASSERT_TRUE(eventually([&] { return nuv::thread::thread_state(done) == 2; }));
    NUV_DetachThread(done);

    // Detached while running: the thread frees itself when it ends.
    static std::atomic<bool> release;
    static std::atomic<int> finished;
    // Statics keep their values if the test is repeated in one process, so both are set again. The
    // thread cannot end before release turns true, which happens after the detach.
    release = false;
    finished = 0;
    NUV_Thread* running = NUV_CreateThread(
        [](void*) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished.fetch_add(1);
            return 0;
        },
        "detached", nullptr);
    ASSERT_NE(nullptr, running);
    NUV_DetachThread(running);
    release = true;
    EXPECT_TRUE(eventually([] { return finished.load() == 1; }));

    // Detach racing the end of the function, many times.
    static std::atomic<int> ended;
    ended = 0;
    // Nothing holds these threads back, so over 200 rounds the detach can land before, during or
    // after the end of the function. The counter shows that each function ran.
    for (int i = 0; i < 200; ++i) {
        NUV_Thread* t = NUV_CreateThread(
            [](void*) {
                ended.fetch_add(1);
                return 0;
            },
            "race", nullptr);
        ASSERT_NE(nullptr, t);
        NUV_DetachThread(t);
    }
    EXPECT_TRUE(eventually([] { return ended.load() == 200; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let them free themselves
}

TEST(Thread, PrioritiesOnTheCallingThread) {
    // Runs on a thread of its own so that the priority changes do not stick to the thread running
    // the tests. Each failed step in the loop adds 1, a wrong real-time result 10 and an
    // unexpected error text 100.
    auto body = [](void*) -> int {
        int failures = 0;
        for (int p = NUV_THREAD_PRIORITY_LOW; p <= NUV_THREAD_PRIORITY_TIME_CRITICAL; ++p) {
            if (NUV_SetThreadPriority(static_cast<NUV_ThreadPriority>(p)) != 0) ++failures;
            int policy;
            sched_param param;
            pthread_getschedparam(pthread_self(), &policy, &param);
            if (policy != SCHED_OTHER) ++failures;
        }
        // A real-time policy needs a privilege the test may not have: then
        // the documented error, else the policy's maximum priority.
        NUV_SetHint("NUV_THREAD_PRIORITY_POLICY", "fifo");
        if (NUV_SetThreadPriority(NUV_THREAD_PRIORITY_TIME_CRITICAL) == 0) {
            int policy;
            sched_param param;
            pthread_getschedparam(pthread_self(), &policy, &param);
            if (policy != SCHED_FIFO || param.sched_priority != sched_get_priority_max(SCHED_FIFO))
                failures += 10;
        } else if (std::strcmp(NUV_GetError(), "pthread_setschedparam() failed") != 0) {
            failures += 100;
        }
        NUV_ClearHints();
        return failures;
    };
    NUV_Thread* t = NUV_CreateThread(body, "priority", nullptr);
    ASSERT_NE(nullptr, t);
    int status = -1;
    NUV_WaitThread(t, &status);
    EXPECT_EQ(0, status);
}

// A missing function is refused with an error, while a null handle asks for the caller's own id.
// Wait and detach give nothing to check on null; they only have to return.
TEST(Thread, NullArguments) {
    NUV_ClearError();
    EXPECT_EQ(nullptr, NUV_CreateThread(nullptr, "x", nullptr));
    EXPECT_STREQ("Parameter 'fn' is invalid", NUV_GetError());
    EXPECT_EQ(nullptr, NUV_GetThreadName(nullptr));
    EXPECT_EQ(NUV_ThreadID(), NUV_GetThreadID(nullptr));
    NUV_WaitThread(nullptr, nullptr);
    NUV_DetachThread(nullptr);
}
