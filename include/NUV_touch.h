/* Touch devices and the fingers down on them. Producers run on the thread
   that delivers platform input; queries on the application's thread. */
#ifndef NUV_touch_h_
#define NUV_touch_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

typedef int64_t NUV_TouchID;
typedef int64_t NUV_FingerID;

typedef enum NUV_TouchDeviceType {
    NUV_TOUCH_DEVICE_INVALID = -1,
    NUV_TOUCH_DEVICE_DIRECT,
    NUV_TOUCH_DEVICE_INDIRECT_ABSOLUTE,
    NUV_TOUCH_DEVICE_INDIRECT_RELATIVE
} NUV_TouchDeviceType;

/* x and y are normalized to 0 - 1. */
typedef struct NUV_Finger {
    NUV_FingerID id;
    float x;
    float y;
    float pressure;
} NUV_Finger;

/* The device of touch events synthesized from the mouse ("mouse_input"). */
#define NUV_MOUSE_TOUCHID ((NUV_TouchID)-1)

NUV_DECLSPEC int NUV_GetNumTouchDevices(void);
/* Errors: "Unknown touch device index %d" and 0. */
NUV_DECLSPEC NUV_TouchID NUV_GetTouchDevice(int index);
/* Errors: "Unknown touch device" and null. */
NUV_DECLSPEC const char *NUV_GetTouchName(int index);
/* -1 (invalid) for unknown ids. */
NUV_DECLSPEC NUV_TouchDeviceType NUV_GetTouchDeviceType(NUV_TouchID touch_id);
NUV_DECLSPEC int NUV_GetNumTouchFingers(NUV_TouchID touch_id);
/* Errors: "Unknown touch finger" and null. The record stays owned by the
   library and changes with the next touch. */
NUV_DECLSPEC NUV_Finger *NUV_GetTouchFinger(NUV_TouchID touch_id, int index);

NUV_END_C_DECLS

#endif
