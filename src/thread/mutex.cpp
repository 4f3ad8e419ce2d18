// Recursive mutexes over POSIX threads.
#include <pthread.h>

#include <cerrno>
#include <new>

#include "../internal.h"

// Wraps one POSIX mutex in a heap object, made recursive so that the owning thread may lock it
// again. Creation yields either a working mutex or null with the error set. Lock, try-lock and
// unlock count a null mutex as success, so callers can go on without one. native_mutex hands out
// the inner POSIX handle and needs a real mutex.
struct NUV_mutex {
    pthread_mutex_t id;
};

extern "C" {

NUV_mutex* NUV_CreateMutex(void) {
    auto* mutex = static_cast<NUV_mutex*>(NUV_calloc(1, sizeof(NUV_mutex)));
    if (!mutex) {
        NUV_Error(NUV_ENOMEM);
        return nullptr;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (pthread_mutex_init(&mutex->id, &attr) != 0) {
        NUV_SetError("pthread_mutex_init() failed");
        NUV_free(mutex);
        mutex = nullptr;
    }
    pthread_mutexattr_destroy(&attr);
    return mutex;
}

void NUV_DestroyMutex(NUV_mutex* mutex) {
    if (!mutex) return;
    pthread_mutex_destroy(&mutex->id);
    NUV_free(mutex);
}

int NUV_LockMutex(NUV_mutex* mutex) {
    if (!mutex) return 0;
    if (pthread_mutex_lock(&mutex->id) != 0) return NUV_SetError("pthread_mutex_lock() failed");
    return 0;
}

// Busy means held by another thread: the owner's own try succeeds and adds one more level to
// unlock.
int NUV_TryLockMutex(NUV_mutex* mutex) {
    if (!mutex) return 0;
    int rc = pthread_mutex_trylock(&mutex->id);
    if (rc == 0) return 0;
    if (rc == EBUSY) return NUV_MUTEX_TIMEDOUT;
    return NUV_SetError("pthread_mutex_trylock() failed");
}

int NUV_UnlockMutex(NUV_mutex* mutex) {
    if (!mutex) return 0;
    if (pthread_mutex_unlock(&mutex->id) != 0) return NUV_SetError("pthread_mutex_unlock() failed");
    return 0;
}

}  // extern "C"

namespace nuv {
pthread_mutex_t* native_mutex(NUV_mutex* mutex) { return &mutex->id; }
}  // namespace nuv
