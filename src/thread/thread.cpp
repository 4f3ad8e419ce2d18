// Named threads over POSIX threads, with a state machine that decides
// whether the ending thread or the caller of NUV_DetachThread frees the
// thread object.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../internal.h"
#include "NUV_hints.h"
#include "NUV_log.h"
#include "NUV_thread.h"
#include "thread_internal.h"

// Starts POSIX threads and settles who frees the object that describes each one. Creation fills in
// the object before the thread starts; run_thread then names the thread, blocks signals, publishes
// its id, runs the function and cleans up its storage. The state field changes by
// compare-and-swap, so the ending thread and a detaching caller agree on one owner. A joining
// caller frees the object after the join, so a pointer given to NUV_WaitThread or NUV_DetachThread
// must not be used again.
struct NUV_Thread {
    NUV_threadID threadid;  // written by the new thread, read atomically
    pthread_t handle;
    int status;
    NUV_atomic_t state;
    char* name;
    size_t stacksize;
    NUV_ThreadFunction userfunc;
    void* userdata;
};

namespace nuv {
ThreadHooks g_thread_hooks;
}

namespace {

// A thread leaves kAlive once, by whichever comes first: its own end (kZombie, left for a join) or
// a detach (kDetached). Only a detached thread goes on to kCleaned, just before it frees its own
// object.
enum : int { kAlive = 0, kDetached = 1, kZombie = 2, kCleaned = 3 };

// Process signals that belong to the application's thread, not ours.
constexpr int kBlockedSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,  SIGPIPE,   SIGALRM,
                                   SIGTERM, SIGCHLD, SIGWINCH, SIGVTALRM, SIGPROF};
constexpr size_t kMaxSystemNameChars = 15;

// The full name is tried first; ERANGE means it is too long, and the cut copy keeps 15 characters
// and the terminator. A 20-character name loses its last 5.
void set_system_name(const char* name) {
    if (pthread_setname_np(pthread_self(), name) != ERANGE) return;
    char cut[kMaxSystemNameChars + 1];
    NUV_strlcpy(cut, name, sizeof cut);
    pthread_setname_np(pthread_self(), cut);
}

// SIG_BLOCK adds to the mask the thread inherited, so signals its creator had blocked stay
// blocked.
void block_process_signals() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : kBlockedSignals) sigaddset(&mask, sig);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
}

void free_thread(NUV_Thread* thread) {
    NUV_free(thread->name);
    NUV_free(thread);
}

void* run_thread(void* data) {
    auto* thread = static_cast<NUV_Thread*>(data);
    if (nuv::g_thread_hooks.attach) nuv::g_thread_hooks.attach(thread->name);
    if (thread->name) set_system_name(thread->name);
    block_process_signals();
    __atomic_store_n(&thread->threadid, NUV_ThreadID(), __ATOMIC_RELEASE);

    thread->status = thread->userfunc(thread->userdata);

    // Storage destructors run before the detach hook, so they can still use whatever the attach
    // hook set up.
    NUV_TLSCleanup();
    if (nuv::g_thread_hooks.detach) nuv::g_thread_hooks.detach();
    // If this swap succeeds, the object belongs to whoever joins and must not be touched from here
    // on. If it fails, a detach came first and nobody will join, so the thread frees the object
    // itself.
    if (!NUV_AtomicCAS(&thread->state, kAlive, kZombie)) {
        if (NUV_AtomicCAS(&thread->state, kDetached, kCleaned)) free_thread(thread);
    }
    return nullptr;
}

int start_platform_thread(NUV_Thread* thread) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return NUV_SetError("Couldn't initialize pthread attributes");
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    // A size the platform refuses falls through to pthread_create, which
    // then runs on the default stack.
    if (thread->stacksize) pthread_attr_setstacksize(&attr, thread->stacksize);
    // The new thread may run before this call returns, so run_thread must not rely on the handle
    // field.
    int rc = pthread_create(&thread->handle, &attr, run_thread, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) return NUV_SetError("Not enough resources to create thread");
    return 0;
}

int policy_from_hint(const char* hint, int wanted, int current) {
    if (!hint) return wanted;
    if (std::strcmp(hint, "current") == 0) return current;
    if (std::strcmp(hint, "other") == 0) return SCHED_OTHER;
    if (std::strcmp(hint, "rr") == 0) return SCHED_RR;
    if (std::strcmp(hint, "fifo") == 0) return SCHED_FIFO;
    return wanted;
}

// On Linux SCHED_RR spans 1 to 99: low gives 1, normal 1 + 98 / 2 = 50, high 50 + 98 / 4 = 74,
// time critical 99. SCHED_OTHER spans 0 to 0, so there each level gives 0.
int priority_value(int policy, int priority) {
    int lo = sched_get_priority_min(policy);
    int hi = sched_get_priority_max(policy);
    if (priority == NUV_THREAD_PRIORITY_LOW) return lo;
    if (priority == NUV_THREAD_PRIORITY_TIME_CRITICAL) return hi;
    int value = lo + (hi - lo) / 2;
    if (priority == NUV_THREAD_PRIORITY_HIGH) value += (hi - lo) / 4;
    return value;
}

}  // namespace

namespace nuv::thread {
int thread_state(NUV_Thread* thread) { return NUV_AtomicGet(&thread->state); }

size_t stack_size_from_hint(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an old ERANGE would reject a good number.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // Trailing text fails the whole hint: "64k" stops at the k and gives 0, not 64.
    if (*end != '\0' || errno == ERANGE || value <= 0) return 0;
    if (static_cast<unsigned long long>(value) > SIZE_MAX) return 0;
    return static_cast<size_t>(value);
}
}  // namespace nuv::thread

extern "C" {

NUV_Thread* NUV_CreateThreadWithStackSize(NUV_ThreadFunction fn, const char* name,
                                          size_t stacksize, void* data) {
    if (!fn) {
        nuv::invalid_param("fn");
        return nullptr;
    }
    auto* thread = static_cast<NUV_Thread*>(NUV_calloc(1, sizeof(NUV_Thread)));
    if (!thread) {
        nuv::out_of_memory();
        return nullptr;
    }
    thread->status = -1;
    NUV_AtomicSet(&thread->state, kAlive);
    if (name) {
        thread->name = NUV_strdup(name);
        if (!thread->name) {
            NUV_free(thread);
            nuv::out_of_memory();
            return nullptr;
        }
    }
    thread->stacksize = stacksize;
    thread->userfunc = fn;
    thread->userdata = data;
    if (start_platform_thread(thread) != 0) {
        free_thread(thread);
        return nullptr;
    }
    return thread;
}

NUV_Thread* NUV_CreateThread(NUV_ThreadFunction fn, const char* name, void* data) {
    size_t stacksize = nuv::thread::stack_size_from_hint(NUV_GetHint("NUV_THREAD_STACK_SIZE"));
    return NUV_CreateThreadWithStackSize(fn, name, stacksize, data);
}

const char* NUV_GetThreadName(NUV_Thread* thread) { return thread ? thread->name : nullptr; }

NUV_threadID NUV_ThreadID(void) { return static_cast<NUV_threadID>(pthread_self()); }

// For a new thread this can still be 0, from the zeroed allocation, until run_thread stores the
// id.
NUV_threadID NUV_GetThreadID(NUV_Thread* thread) {
    return thread ? __atomic_load_n(&thread->threadid, __ATOMIC_ACQUIRE) : NUV_ThreadID();
}

int NUV_SetThreadPriority(NUV_ThreadPriority priority) {
    const char* policy_hint = NUV_GetHint("NUV_THREAD_PRIORITY_POLICY");
    bool realtime = NUV_GetHintBoolean("NUV_THREAD_FORCE_REALTIME_TIME_CRITICAL", NUV_FALSE);
    pthread_t self = pthread_self();
    int current_policy;
    sched_param param;
    if (pthread_getschedparam(self, &current_policy, &param) != 0)
        return NUV_SetError("pthread_getschedparam() failed");
    int wanted = current_policy;
    if (realtime && priority == NUV_THREAD_PRIORITY_TIME_CRITICAL)
        wanted = SCHED_RR;
    else if (priority >= NUV_THREAD_PRIORITY_LOW && priority <= NUV_THREAD_PRIORITY_TIME_CRITICAL)
        wanted = SCHED_OTHER;
    // A recognised hint overrides the policy picked above. The priority number is worked out from
    // the final policy, since each policy has its own range.
    int policy = policy_from_hint(policy_hint, wanted, current_policy);
    param.sched_priority = priority_value(policy, priority);
    if (pthread_setschedparam(self, policy, &param) != 0)
        return NUV_SetError("pthread_setschedparam() failed");
    return 0;
}

void NUV_WaitThread(NUV_Thread* thread, int* status) {
    if (!thread) return;
    pthread_join(thread->handle, nullptr);
    if (status) *status = thread->status;
    free_thread(thread);
}

void NUV_DetachThread(NUV_Thread* thread) {
    if (!thread) return;
    // Once the state reads DETACHED the ending thread may free the object at
    // any moment, so the handle is taken out first.
    pthread_t handle = thread->handle;
    if (NUV_AtomicCAS(&thread->state, kAlive, kDetached)) {
        pthread_detach(handle);
        return;
    }
    // The function has returned already: join and free it here.
    if (NUV_AtomicGet(&thread->state) == kZombie) NUV_WaitThread(thread, nullptr);
}

}  // extern "C"
