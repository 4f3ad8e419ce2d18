// What the library's event producers use from the queue. Every sender
// checks that its type is enabled, zeroes its record and returns 1 when the
// event was queued, else 0.
#ifndef NUV_SRC_EVENTS_EVENTS_INTERNAL_H_
#define NUV_SRC_EVENTS_EVENTS_INTERNAL_H_

#include <cstdint>

#include "NUV_events.h"

namespace nuv::events {

// True unless the application disabled the type. Unlocked read: a producer
// racing a state change may queue one event of a type being disabled.
bool enabled(uint32_t type);

// NUV_PushEvent with the producers' result: 1 queued, 0 filtered or failed.
int push(NUV_Event& event);

// NUV_QUIT; also clears the pending-signal flag.
int send_quit();
// A plain event of the given type (the Android lifecycle types).
int send_app_event(uint32_t type);
int send_keymap_changed();
int send_locale_changed();
int send_clipboard_update();
// The video core settles orientation bookkeeping before calling this.
int send_display_event(uint32_t display_index, uint8_t sub_type, int32_t data1);
// Sends NUV_DROPBEGIN first when *is_dropping is false; NUV_DROPCOMPLETE
// clears it. is_dropping is the window's marker, or null for drops that
// have no window (one process-wide marker serves those). text is copied.
int send_drop(bool* is_dropping, uint32_t windowid, uint32_t type, const char* text);
// msg is copied by the queue.
int send_syswm(NUV_SysWMmsg* msg);

// Whether a pump step may skip joystick or sensor updates (the hints and
// the disabled event types decide).
bool joystick_updates_off();
bool sensor_updates_off();

}  // namespace nuv::events

#endif
