// The window link and its neutral answers for a build without windows.
#include "events/window_link.h"

namespace nuv {
namespace {

// Routes input code's window calls through one shared table pointer, g_link, which starts at an
// empty table and never becomes null. Each helper tests the window, where it takes one, and then
// the table entry, so a missing entry yields 0, false or no action.
const WindowLink kNoWindows = {};
const WindowLink* g_link = &kNoWindows;

}  // namespace

// Keeps the pointer and copies nothing, so the caller's table must stay alive until another one is
// installed.
void set_window_link(const WindowLink* link) { g_link = link ? link : &kNoWindows; }
const WindowLink& window_link() { return *g_link; }

uint32_t window_id(NUV_Window* window) {
    return window && g_link->id ? g_link->id(window) : 0;
}

void window_size(NUV_Window* window, int* w, int* h) {
    *w = 0;
    *h = 0;
    if (window && g_link->size) g_link->size(window, w, h);
}

uint32_t window_flags(NUV_Window* window) {
    return window && g_link->flags ? g_link->flags(window) : 0;
}

void set_window_flags(NUV_Window* window, uint32_t flags) {
    if (window && g_link->set_flags) g_link->set_flags(window, flags);
}

// When this is false for lack of a window or entry, rect has not been written.
bool window_mouse_rect(NUV_Window* window, LinkRect* rect) {
    return window && g_link->mouse_rect && g_link->mouse_rect(window, rect);
}

int send_window_event(NUV_Window* window, uint8_t event, int data1, int data2) {
    return window && g_link->send_window_event ? g_link->send_window_event(window, event, data1, data2)
                                               : 0;
}

void minimize_window(NUV_Window* window) {
    if (window && g_link->minimize) g_link->minimize(window);
}

void update_window_grab(NUV_Window* window) {
    if (window && g_link->update_grab) g_link->update_grab(window);
}

bool message_box_showing() { return g_link->message_box_showing && g_link->message_box_showing(); }

}  // namespace nuv
