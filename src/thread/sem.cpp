// Unnamed POSIX semaphores.
#include <semaphore.h>

#include <cerrno>
#include <ctime>

#include "../internal.h"

struct NUV_semaphore {
    sem_t sem;
};

extern "C" {

NUV_sem* NUV_CreateSemaphore(uint32_t initial_value) {
    auto* sem = static_cast<NUV_sem*>(NUV_malloc(sizeof(NUV_sem)));
    if (!sem) {
        NUV_Error(NUV_ENOMEM);
        return nullptr;
    }
    if (sem_init(&sem->sem, 0, initial_value) < 0) {
        NUV_SetError("sem_init() failed");
        NUV_free(sem);
        return nullptr;
    }
    return sem;
}

void NUV_DestroySemaphore(NUV_sem* sem) {
    if (!sem) return;
    sem_destroy(&sem->sem);
    NUV_free(sem);
}

int NUV_SemTryWait(NUV_sem* sem) {
    if (!sem) return NUV_InvalidParamError("sem");
    return sem_trywait(&sem->sem) == 0 ? 0 : NUV_MUTEX_TIMEDOUT;
}

int NUV_SemWait(NUV_sem* sem) {
    if (!sem) return NUV_InvalidParamError("sem");
    int rc;
    do {
        rc = sem_wait(&sem->sem);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? NUV_SetError("sem_wait() failed") : 0;
}

int NUV_SemWaitTimeout(NUV_sem* sem, uint32_t timeout_ms) {
    if (!sem) return NUV_InvalidParamError("sem");
    if (timeout_ms == 0) return NUV_SemTryWait(sem);
    if (timeout_ms == NUV_MUTEX_MAXWAIT) return NUV_SemWait(sem);
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += (timeout_ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    do {
        rc = sem_timedwait(&sem->sem, &deadline);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return 0;
    return errno == ETIMEDOUT ? NUV_MUTEX_TIMEDOUT : NUV_SetError("sem_timedwait() failed");
}

int NUV_SemPost(NUV_sem* sem) {
    if (!sem) return NUV_InvalidParamError("sem");
    return sem_post(&sem->sem) < 0 ? NUV_SetError("sem_post() failed") : 0;
}

uint32_t NUV_SemValue(NUV_sem* sem) {
    int value = 0;
    if (sem) sem_getvalue(&sem->sem, &value);
    return value < 0 ? 0 : static_cast<uint32_t>(value);
}

}  // extern "C"
