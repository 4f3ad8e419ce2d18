/* Atomic operations and spin locks. Every atomic call is a full barrier. */
#ifndef NUV_atomic_h_
#define NUV_atomic_h_

#include "NUV_stdinc.h"

/* Declares integer spin locks, standalone barriers, and atomic operations on a wrapped int or a
   raw pointer, with reference counting built on the add. */
NUV_BEGIN_C_DECLS

typedef int NUV_SpinLock;

NUV_DECLSPEC NUV_bool NUV_AtomicTryLock(NUV_SpinLock *lock);
NUV_DECLSPEC void NUV_AtomicLock(NUV_SpinLock *lock);
NUV_DECLSPEC void NUV_AtomicUnlock(NUV_SpinLock *lock);

NUV_DECLSPEC void NUV_MemoryBarrierReleaseFunction(void);
NUV_DECLSPEC void NUV_MemoryBarrierAcquireFunction(void);

typedef struct NUV_atomic_t {
    int value;
} NUV_atomic_t;

NUV_DECLSPEC NUV_bool NUV_AtomicCAS(NUV_atomic_t *a, int oldval, int newval);
NUV_DECLSPEC int NUV_AtomicSet(NUV_atomic_t *a, int v);
NUV_DECLSPEC int NUV_AtomicGet(NUV_atomic_t *a);
NUV_DECLSPEC int NUV_AtomicAdd(NUV_atomic_t *a, int v);
#define NUV_AtomicIncRef(a) NUV_AtomicAdd(a, 1)
/* The test takes NUV_AtomicAdd's result as the value before the addition: a count of 1 drops to 0
   and gives true, 2 drops to 1 and gives false. */
#define NUV_AtomicDecRef(a) (NUV_AtomicAdd(a, -1) == 1)

NUV_DECLSPEC NUV_bool NUV_AtomicCASPtr(void **a, void *oldval, void *newval);
NUV_DECLSPEC void *NUV_AtomicSetPtr(void **a, void *v);
NUV_DECLSPEC void *NUV_AtomicGetPtr(void **a);

NUV_END_C_DECLS

#endif
