// The table through which keyboard, mouse and touch code reads and changes
// windows; installed while video runs.
#include "events/window_link.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Exposes the video module to input code as a table of function pointers. Each entry either reads
// or writes a window record directly or forwards to the video core or the current driver. Input
// code reaches the functions only after install_window_link has registered the table.
uint32_t link_id(NUV_Window* window) { return window->id; }

void link_size(NUV_Window* window, int* w, int* h) {
    *w = window->w;
    *h = window->h;
}

uint32_t link_flags(NUV_Window* window) { return window->flags; }
void link_set_flags(NUV_Window* window, uint32_t flags) { window->flags = flags; }

bool link_mouse_rect(NUV_Window* window, LinkRect* rect) {
    const NUV_Rect& r = window->mouse_rect;
    // An empty rectangle means no mouse confinement: the result is false and the output is left
    // untouched.
    if (r.w <= 0 || r.h <= 0) return false;
    *rect = {r.x, r.y, r.w, r.h};
    return true;
}

int link_send_window_event(NUV_Window* window, uint8_t event, int data1, int data2) {
    return SendWindowEvent(window, event, data1, data2);
}

void link_minimize(NUV_Window* window) { NUV_MinimizeWindow(window); }
void link_update_grab(NUV_Window* window) { UpdateWindowGrab(window); }

void link_start_text_input() {
    VideoDevice* dev = GetVideoDevice();
    // Without a device, or with a driver lacking this hook, the request is silently dropped.
    if (dev && dev->StartTextInput) dev->StartTextInput(dev);
}

void link_stop_text_input() {
    VideoDevice* dev = GetVideoDevice();
    if (dev && dev->StopTextInput) dev->StopTextInput(dev);
}

void link_reset_touch() {
    VideoDevice* dev = GetVideoDevice();
    if (dev && dev->ResetTouch) dev->ResetTouch(dev);
}

// Entries are matched by position, so their order must follow the member order of WindowLink.
const WindowLink kVideoWindows = {
    link_id,          link_size,        link_flags,           link_set_flags,
    link_mouse_rect,  link_send_window_event, link_minimize,  link_update_grab,
    link_start_text_input, link_stop_text_input, link_reset_touch, nullptr,
};

}  // namespace

void install_window_link() { set_window_link(&kVideoWindows); }
void uninstall_window_link() { set_window_link(nullptr); }

}  // namespace nuv::video
