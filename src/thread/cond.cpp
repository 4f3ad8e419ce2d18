// Condition variables over POSIX threads.
#include <pthread.h>

#include <cerrno>

#include "../internal.h"
#include "deadline.h"

namespace nuv {
// Wraps POSIX condition variables in heap objects, with null arguments rejected before a signal or
// wait. Waits borrow the pthread mutex inside an NUV_mutex, which the caller must hold; it is
// released while sleeping and held again on return. Wake-ups may be spurious, so callers recheck
// their condition in a loop.
pthread_mutex_t* native_mutex(NUV_mutex* mutex);
}

struct NUV_cond {
    pthread_cond_t id;
};

extern "C" {

NUV_cond* NUV_CreateCond(void) {
    auto* cond = static_cast<NUV_cond*>(NUV_malloc(sizeof(NUV_cond)));
    if (!cond) return nullptr;
    // Null attributes select the default clock, the realtime one, which the absolute deadline of a
    // timed wait has to match.
    if (pthread_cond_init(&cond->id, nullptr) != 0) {
        NUV_SetError("pthread_cond_init() failed");
        NUV_free(cond);
        return nullptr;
    }
    return cond;
}

// No thread may still be waiting on the condition.
void NUV_DestroyCond(NUV_cond* cond) {
    if (!cond) return;
    pthread_cond_destroy(&cond->id);
    NUV_free(cond);
}

int NUV_CondSignal(NUV_cond* cond) {
    if (!cond) return nuv::invalid_param("cond");
    return pthread_cond_signal(&cond->id) == 0 ? 0 : NUV_SetError("pthread_cond_signal() failed");
}

int NUV_CondBroadcast(NUV_cond* cond) {
    if (!cond) return nuv::invalid_param("cond");
    return pthread_cond_broadcast(&cond->id) == 0
               ? 0
               : NUV_SetError("pthread_cond_broadcast() failed");
}

// Waiting needs a real mutex: a null one would leave nothing to release.
int NUV_CondWait(NUV_cond* cond, NUV_mutex* mutex) {
    if (!cond) return nuv::invalid_param("cond");
    if (!mutex) return nuv::invalid_param("mutex");
    return pthread_cond_wait(&cond->id, nuv::native_mutex(mutex)) == 0
               ? 0
               : NUV_SetError("pthread_cond_wait() failed");
}

// NUV_MUTEX_MAXWAIT is an ordinary time-out here: a deadline ~49.7 days out.
int NUV_CondWaitTimeout(NUV_cond* cond, NUV_mutex* mutex, uint32_t ms) {
    if (!cond) return nuv::invalid_param("cond");
    if (!mutex) return nuv::invalid_param("mutex");
    // Computed once, before the loop, so a retry after EINTR keeps the same end time instead of
    // restarting the full wait.
    timespec deadline = nuv::thread::deadline_after(ms);
    for (;;) {
        int rc = pthread_cond_timedwait(&cond->id, nuv::native_mutex(mutex), &deadline);
        if (rc == 0) return 0;
        // A time-out has its own result and sets no error text.
        if (rc == ETIMEDOUT) return NUV_MUTEX_TIMEDOUT;
        if (rc != EINTR) return NUV_SetError("pthread_cond_timedwait() failed");
    }
}

}  // extern "C"
