/* Named threads and thread-local storage. */
#ifndef NUV_thread_h_
#define NUV_thread_h_

#include "NUV_stdinc.h"
#include "NUV_atomic.h"
#include "NUV_mutex.h"

/* Declares calls to start, name, prioritise, wait for or detach threads, plus per-thread values
   looked up by integer id. */
NUV_BEGIN_C_DECLS

typedef struct NUV_Thread NUV_Thread;
/* As wide as unsigned long, so 32 bits on 32-bit Android and 64 on 64-bit; a uint32_t may truncate
   it. */
typedef unsigned long NUV_threadID;
typedef unsigned int NUV_TLSID;

/* Values rise with urgency from 0 to 3, so they compare as integers. */
typedef enum NUV_ThreadPriority {
    NUV_THREAD_PRIORITY_LOW = 0,
    NUV_THREAD_PRIORITY_NORMAL = 1,
    NUV_THREAD_PRIORITY_HIGH = 2,
    NUV_THREAD_PRIORITY_TIME_CRITICAL = 3
} NUV_ThreadPriority;

typedef int (*NUV_ThreadFunction)(void *data);

/* The new thread runs fn(data); the stack size comes from the hint
   "NUV_THREAD_STACK_SIZE". Returns null with the error set on failure. */
NUV_DECLSPEC NUV_Thread *NUV_CreateThread(NUV_ThreadFunction fn, const char *name, void *data);
NUV_DECLSPEC NUV_Thread *NUV_CreateThreadWithStackSize(NUV_ThreadFunction fn, const char *name,
                                                       size_t stacksize, void *data);
NUV_DECLSPEC const char *NUV_GetThreadName(NUV_Thread *thread);
NUV_DECLSPEC NUV_threadID NUV_ThreadID(void);
NUV_DECLSPEC NUV_threadID NUV_GetThreadID(NUV_Thread *thread);
/* Takes no thread handle, so a caller cannot name another thread here. */
NUV_DECLSPEC int NUV_SetThreadPriority(NUV_ThreadPriority priority);
NUV_DECLSPEC void NUV_WaitThread(NUV_Thread *thread, int *status);
NUV_DECLSPEC void NUV_DetachThread(NUV_Thread *thread);

NUV_DECLSPEC NUV_TLSID NUV_TLSCreate(void);
NUV_DECLSPEC void *NUV_TLSGet(NUV_TLSID id);
/* value is const but destructor takes plain void *, so it can free the value without a cast. */
NUV_DECLSPEC int NUV_TLSSet(NUV_TLSID id, const void *value, void (*destructor)(void *));
NUV_DECLSPEC void NUV_TLSCleanup(void);

NUV_END_C_DECLS

#endif
