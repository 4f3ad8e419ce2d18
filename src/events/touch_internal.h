// Touch devices and fingers for platform code, and the synthesis links
// between touches and the mouse.
#ifndef NUV_SRC_EVENTS_TOUCH_INTERNAL_H_
#define NUV_SRC_EVENTS_TOUCH_INTERNAL_H_

#include "NUV_keyboard.h"
#include "NUV_touch.h"

namespace nuv::touch {

int init();
void quit();
// Index of the device, new or known; -1 with "Out of memory".
int add_touch(NUV_TouchID id, NUV_TouchDeviceType type, const char* name);
void delete_touch(NUV_TouchID id);
// x, y normalized 0 - 1. 1 when an event was queued, 0 when not, -1 for
// an unknown device (the error says so).
int send_touch(NUV_TouchID id, NUV_FingerID finger_id, NUV_Window* window, bool down, float x,
               float y, float pressure);
int send_touch_motion(NUV_TouchID id, NUV_FingerID finger_id, NUV_Window* window, float x, float y,
                      float pressure);

}  // namespace nuv::touch

#endif
