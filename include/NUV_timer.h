/* Clocks, delays and timers. */
#ifndef NUV_timer_h_
#define NUV_timer_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Milliseconds since the library's clock started (the first NUV_Init or
   tick query; restarted after NUV_Quit). Thread: any. */
NUV_DECLSPEC uint64_t NUV_GetTicks64(void);
/* The low 32 bits of NUV_GetTicks64(); wraps after about 49.7 days. */
NUV_DECLSPEC uint32_t NUV_GetTicks(void);

/* True when tick b is at or past tick a, across a 32-bit wrap. */
#define NUV_TICKS_PASSED(a, b) ((int32_t)((b) - (a)) <= 0)

/* A raw high-resolution counter (not relative to start) and its counts
   per second. */
NUV_DECLSPEC uint64_t NUV_GetPerformanceCounter(void);
NUV_DECLSPEC uint64_t NUV_GetPerformanceFrequency(void);

/* Sleeps at least ms milliseconds; a signal does not cut the sleep short. */
NUV_DECLSPEC void NUV_Delay(uint32_t ms);

/* Runs on the timer thread "NUVTimer"; returns the next interval in ms,
   0 to end the timer. */
typedef uint32_t (*NUV_TimerCallback)(uint32_t interval, void *param);
typedef int NUV_TimerID;

/* Calls callback after interval ms on the timer thread (started on demand).
   Returns the id, or 0 with the error set. Thread: any, also a callback. */
NUV_DECLSPEC NUV_TimerID NUV_AddTimer(uint32_t interval, NUV_TimerCallback callback,
                                      void *param);
/* True when this call stopped a live timer. A callback already running
   finishes; the timer is then not called again. Thread: any. */
NUV_DECLSPEC NUV_bool NUV_RemoveTimer(NUV_TimerID id);

NUV_END_C_DECLS

#endif
