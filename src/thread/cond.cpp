// Condition variables over POSIX threads.
#include <pthread.h>

#include <cerrno>
#include <ctime>

#include "../internal.h"

namespace nuv {
pthread_mutex_t* native_mutex(NUV_mutex* mutex);
}

struct NUV_cond {
    pthread_cond_t id;
};

extern "C" {

NUV_cond* NUV_CreateCond(void) {
    auto* cond = static_cast<NUV_cond*>(NUV_malloc(sizeof(NUV_cond)));
    if (!cond) {
        NUV_Error(NUV_ENOMEM);
        return nullptr;
    }
    if (pthread_cond_init(&cond->id, nullptr) != 0) {
        NUV_SetError("pthread_cond_init() failed");
        NUV_free(cond);
        return nullptr;
    }
    return cond;
}

void NUV_DestroyCond(NUV_cond* cond) {
    if (!cond) return;
    pthread_cond_destroy(&cond->id);
    NUV_free(cond);
}

int NUV_CondSignal(NUV_cond* cond) {
    if (!cond) return NUV_SetError("Passed a NULL condition variable");
    return pthread_cond_signal(&cond->id) == 0 ? 0 : NUV_SetError("pthread_cond_signal() failed");
}

int NUV_CondBroadcast(NUV_cond* cond) {
    if (!cond) return NUV_SetError("Passed a NULL condition variable");
    return pthread_cond_broadcast(&cond->id) == 0 ? 0
                                                  : NUV_SetError("pthread_cond_broadcast() failed");
}

int NUV_CondWait(NUV_cond* cond, NUV_mutex* mutex) {
    if (!cond) return NUV_SetError("Passed a NULL condition variable");
    if (!mutex) return NUV_SetError("Passed a NULL mutex");
    return pthread_cond_wait(&cond->id, nuv::native_mutex(mutex)) == 0
               ? 0
               : NUV_SetError("pthread_cond_wait() failed");
}

int NUV_CondWaitTimeout(NUV_cond* cond, NUV_mutex* mutex, uint32_t ms) {
    if (ms == NUV_MUTEX_MAXWAIT) return NUV_CondWait(cond, mutex);
    if (!cond) return NUV_SetError("Passed a NULL condition variable");
    if (!mutex) return NUV_SetError("Passed a NULL mutex");
    timespec abstime;
    clock_gettime(CLOCK_REALTIME, &abstime);
    abstime.tv_sec += ms / 1000;
    abstime.tv_nsec += (ms % 1000) * 1000000L;
    if (abstime.tv_nsec >= 1000000000L) {
        abstime.tv_sec += 1;
        abstime.tv_nsec -= 1000000000L;
    }
    for (;;) {
        int rc = pthread_cond_timedwait(&cond->id, nuv::native_mutex(mutex), &abstime);
        if (rc == 0) return 0;
        if (rc == ETIMEDOUT) return NUV_MUTEX_TIMEDOUT;
        if (rc != EINTR) return NUV_SetError("pthread_cond_timedwait() failed");
    }
}

}  // extern "C"
