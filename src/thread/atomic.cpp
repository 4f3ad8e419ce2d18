// Atomics (each a full barrier) and spin locks.
#include <time.h>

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
    // A compare-exchange of the value with itself: it either succeeds or
    // loads the current value, so one attempt reads atomically either way.
    void* value = nullptr;
    __atomic_compare_exchange_n(a, &value, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return value;
}

void NUV_MemoryBarrierReleaseFunction(void) { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
void NUV_MemoryBarrierAcquireFunction(void) { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

NUV_bool NUV_AtomicTryLock(NUV_SpinLock* lock) {
    return __atomic_exchange_n(lock, 1, __ATOMIC_SEQ_CST) == 0;
}

}  // extern "C"

namespace {

constexpr int kSpinsBeforeSleeping = 32;

inline void cpu_relax() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__arm__) || defined(__aarch64__)
    __asm__ __volatile__("yield" ::: "memory");
#endif
}

// A zero-length sleep: gives the holder's core a chance when spinning has
// not helped.
inline void sleep_zero() {
    timespec zero = {0, 0};
    nanosleep(&zero, nullptr);
}

}  // namespace

extern "C" {

void NUV_AtomicLock(NUV_SpinLock* lock) {
    for (int pauses = 0; !NUV_AtomicTryLock(lock); ++pauses) {
        if (pauses < kSpinsBeforeSleeping)
            cpu_relax();
        else
            sleep_zero();
    }
}

void NUV_AtomicUnlock(NUV_SpinLock* lock) {
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    __atomic_store_n(lock, 0, __ATOMIC_SEQ_CST);
}

}  // extern "C"
