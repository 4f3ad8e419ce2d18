// Compile-time checks of the public records' layouts on the shipping ABI
// (32-bit ARM). A change here breaks applications built against older
// headers, so every record the interface passes by pointer is listed.
#include <cstddef>

#include "NUV.h"

#if defined(__arm__)
static_assert(sizeof(void*) == 4, "armeabi-v7a is a 32-bit ABI");
static_assert(sizeof(NUV_version) == 3, "NUV_version");
static_assert(sizeof(NUV_atomic_t) == 4, "NUV_atomic_t");
static_assert(sizeof(NUV_SpinLock) == 4, "NUV_SpinLock");
static_assert(sizeof(NUV_bool) == 4, "NUV_bool");
static_assert(sizeof(NUV_Event) == 56, "NUV_Event");
static_assert(sizeof(NUV_Keysym) == 16, "NUV_Keysym");
static_assert(sizeof(NUV_SysWMmsg) == 12, "NUV_SysWMmsg");
static_assert(offsetof(NUV_KeyboardEvent, keysym) == 16, "NUV_KeyboardEvent");
static_assert(offsetof(NUV_TouchFingerEvent, touchid) == 8, "NUV_TouchFingerEvent");
static_assert(offsetof(NUV_TouchFingerEvent, windowid) == 44, "NUV_TouchFingerEvent");
static_assert(offsetof(NUV_ControllerSensorEvent, timestamp_us) == 32, "NUV_ControllerSensorEvent");
static_assert(offsetof(NUV_SensorEvent, timestamp_us) == 40, "NUV_SensorEvent");
static_assert(offsetof(NUV_UserEvent, data2) == 20, "NUV_UserEvent");
static_assert(offsetof(NUV_DropEvent, windowid) == 12, "NUV_DropEvent");
static_assert(offsetof(NUV_MouseWheelEvent, mouseY) == 40, "NUV_MouseWheelEvent");
static_assert(sizeof(NUV_Finger) == 24 && offsetof(NUV_Finger, pressure) == 16, "NUV_Finger");
static_assert(sizeof(NUV_Scancode) == 4 && sizeof(NUV_Keycode) == 4, "key codes are 32-bit");
#endif
