// Atomics (each a full barrier) and spin locks.
#include <sched.h>

#include "NUV_atomic.h"

extern "C" {

NUV_bool NUV_AtomicCAS(NUV_atomic_t* a, int oldval, int newval) {
    return __atomic_compare_exchange_n(&a->value, &oldval, newval, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

NUV_bool NUV_AtomicCASPtr(void** a, void* oldval, void* newval) {
    return __atomic_compare_exchange_n(a, &oldval, newval, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

int NUV_AtomicSet(NUV_atomic_t* a, int v) { return __atomic_exchange_n(&a->value, v, __ATOMIC_SEQ_CST); }
void* NUV_AtomicSetPtr(void** a, void* v) { return __atomic_exchange_n(a, v, __ATOMIC_SEQ_CST); }
int NUV_AtomicAdd(NUV_atomic_t* a, int v) { return __atomic_fetch_add(&a->value, v, __ATOMIC_SEQ_CST); }
// Reads are read-modify-writes that leave the word unchanged, so they order
// like every other atomic call.
int NUV_AtomicGet(NUV_atomic_t* a) { return __atomic_fetch_add(&a->value, 0, __ATOMIC_SEQ_CST); }
void* NUV_AtomicGetPtr(void** a) {
    void* value = __atomic_load_n(a, __ATOMIC_SEQ_CST);
    while (!__atomic_compare_exchange_n(a, &value, value, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST)) {
    }
    return value;
}

void NUV_MemoryBarrierReleaseFunction(void) { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
void NUV_MemoryBarrierAcquireFunction(void) { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

NUV_bool NUV_AtomicTryLock(NUV_SpinLock* lock) {
    return __atomic_exchange_n(lock, 1, __ATOMIC_SEQ_CST) == 0;
}

void NUV_AtomicLock(NUV_SpinLock* lock) {
    while (!NUV_AtomicTryLock(lock)) sched_yield();
}

void NUV_AtomicUnlock(NUV_SpinLock* lock) { __atomic_store_n(lock, 0, __ATOMIC_SEQ_CST); }

}  // extern "C"
