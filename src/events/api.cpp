// First cut of the event interface: every entry compiles and fails safely
// until the queue lands.
#include "NUV_events.h"
#include "events/events_internal.h"

namespace nuv::events {
bool enabled(uint32_t) { return true; }
int push(NUV_Event& event) { return NUV_PushEvent(&event) == 1 ? 1 : 0; }
int send_quit() { return 0; }
int send_app_event(uint32_t) { return 0; }
int send_keymap_changed() { return 0; }
int send_locale_changed() { return 0; }
int send_clipboard_update() { return 0; }
int send_display_event(uint32_t, uint8_t, int32_t) { return 0; }
int send_drop(bool*, uint32_t, uint32_t, const char*) { return 0; }
int send_syswm(NUV_SysWMmsg*) { return 0; }
bool joystick_updates_off() { return false; }
bool sensor_updates_off() { return false; }
}  // namespace nuv::events

extern "C" {
void NUV_PumpEvents(void) {}
int NUV_PeepEvents(NUV_Event*, int, NUV_eventaction, uint32_t, uint32_t) { return -1; }
NUV_bool NUV_HasEvent(uint32_t) { return NUV_FALSE; }
NUV_bool NUV_HasEvents(uint32_t, uint32_t) { return NUV_FALSE; }
void NUV_FlushEvent(uint32_t) {}
void NUV_FlushEvents(uint32_t, uint32_t) {}
int NUV_PollEvent(NUV_Event*) { return 0; }
int NUV_WaitEvent(NUV_Event*) { return 0; }
int NUV_WaitEventTimeout(NUV_Event*, int) { return 0; }
int NUV_PushEvent(NUV_Event*) { return -1; }
void NUV_SetEventFilter(NUV_EventFilter, void*) {}
NUV_bool NUV_GetEventFilter(NUV_EventFilter*, void**) { return NUV_FALSE; }
void NUV_AddEventWatch(NUV_EventFilter, void*) {}
void NUV_DelEventWatch(NUV_EventFilter, void*) {}
void NUV_FilterEvents(NUV_EventFilter, void*) {}
uint8_t NUV_EventState(uint32_t, int) { return 1; }
uint32_t NUV_RegisterEvents(int) { return 0xFFFFFFFFu; }
}
