/* Recursive mutexes, condition variables and semaphores. */
#ifndef NUV_mutex_h_
#define NUV_mutex_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

#define NUV_MUTEX_TIMEDOUT 1
#define NUV_MUTEX_MAXWAIT (~(uint32_t)0)

typedef struct NUV_mutex NUV_mutex;
typedef struct NUV_cond NUV_cond;
typedef struct NUV_semaphore NUV_sem;

/* Lock, try-lock and unlock accept null and then succeed doing nothing,
   so that code runs unchanged where no lock was made. Thread: any. */
NUV_DECLSPEC NUV_mutex *NUV_CreateMutex(void);
NUV_DECLSPEC int NUV_LockMutex(NUV_mutex *mutex);
NUV_DECLSPEC int NUV_TryLockMutex(NUV_mutex *mutex);
NUV_DECLSPEC int NUV_UnlockMutex(NUV_mutex *mutex);
NUV_DECLSPEC void NUV_DestroyMutex(NUV_mutex *mutex);

NUV_DECLSPEC NUV_sem *NUV_CreateSemaphore(uint32_t initial_value);
NUV_DECLSPEC void NUV_DestroySemaphore(NUV_sem *sem);
NUV_DECLSPEC int NUV_SemWait(NUV_sem *sem);
NUV_DECLSPEC int NUV_SemTryWait(NUV_sem *sem);
NUV_DECLSPEC int NUV_SemWaitTimeout(NUV_sem *sem, uint32_t timeout_ms);
NUV_DECLSPEC int NUV_SemPost(NUV_sem *sem);
NUV_DECLSPEC uint32_t NUV_SemValue(NUV_sem *sem);

NUV_DECLSPEC NUV_cond *NUV_CreateCond(void);
NUV_DECLSPEC void NUV_DestroyCond(NUV_cond *cond);
NUV_DECLSPEC int NUV_CondSignal(NUV_cond *cond);
NUV_DECLSPEC int NUV_CondBroadcast(NUV_cond *cond);
NUV_DECLSPEC int NUV_CondWait(NUV_cond *cond, NUV_mutex *mutex);
NUV_DECLSPEC int NUV_CondWaitTimeout(NUV_cond *cond, NUV_mutex *mutex, uint32_t ms);

NUV_END_C_DECLS

#endif
