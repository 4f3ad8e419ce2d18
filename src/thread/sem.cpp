// Unnamed, process-private POSIX semaphores.
#include <semaphore.h>

#include <cerrno>
#include <cstring>

#include "../internal.h"
#include "deadline.h"

// Counts permits with a POSIX semaphore in a heap object. The waits take a permit or block, and a
// post gives one back and may wake a waiter. A timed wait becomes a plain wait or a single try at
// the two ends of its range, and otherwise runs against an absolute deadline.
struct NUV_semaphore {
    sem_t sem;
};

extern "C" {

NUV_sem* NUV_CreateSemaphore(uint32_t initial_value) {
    auto* sem = static_cast<NUV_sem*>(NUV_malloc(sizeof(NUV_sem)));
    if (!sem) {
        nuv::out_of_memory();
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
    if (!sem) return nuv::invalid_param("sem");
    return sem_trywait(&sem->sem) == 0 ? 0 : NUV_MUTEX_TIMEDOUT;
}

int NUV_SemWait(NUV_sem* sem) {
    if (!sem) return nuv::invalid_param("sem");
    int rc;
    // A signal handler can interrupt the wait without a permit being taken, so EINTR waits again.
    do {
        rc = sem_wait(&sem->sem);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? NUV_SetError("sem_wait() failed") : 0;
}

int NUV_SemWaitTimeout(NUV_sem* sem, uint32_t timeout_ms) {
    if (!sem) return nuv::invalid_param("sem");
    if (timeout_ms == NUV_MUTEX_MAXWAIT) return NUV_SemWait(sem);
    if (timeout_ms == 0) return NUV_SemTryWait(sem);
    // Taken once, before the loop, so that restarts after signals do not lengthen the wait: 2500
    // ms from 10.7 s stays 13.2 s.
    timespec deadline = nuv::thread::deadline_after(timeout_ms);
    int rc;
    do {
        rc = sem_timedwait(&sem->sem, &deadline);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return 0;
    if (errno == ETIMEDOUT) return NUV_MUTEX_TIMEDOUT;
    return NUV_SetError("sem_timedwait returned an error: %s", std::strerror(errno));
}

int NUV_SemPost(NUV_sem* sem) {
    if (!sem) return nuv::invalid_param("sem");
    return sem_post(&sem->sem) < 0 ? NUV_SetError("sem_post() failed") : 0;
}

uint32_t NUV_SemValue(NUV_sem* sem) {
    if (!sem) {
        nuv::invalid_param("sem");
        return 0;
    }
    int value = 0;
    sem_getvalue(&sem->sem, &value);
    // POSIX lets the value be negative while threads wait; that reads as 0 here.
    return value < 0 ? 0 : static_cast<uint32_t>(value);
}

}  // extern "C"
