/* Battery state. */
#ifndef NUV_power_h_
#define NUV_power_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

typedef enum NUV_PowerState {
    NUV_POWERSTATE_UNKNOWN = 0,
    NUV_POWERSTATE_ON_BATTERY = 1,
    NUV_POWERSTATE_NO_BATTERY = 2,
    NUV_POWERSTATE_CHARGING = 3,
    NUV_POWERSTATE_CHARGED = 4
} NUV_PowerState;

/* seconds left (always -1 here) and percent charged (-1 when unknown);
   either pointer may be null. */
NUV_DECLSPEC NUV_PowerState NUV_GetPowerInfo(int *seconds, int *percent);

NUV_END_C_DECLS

#endif
