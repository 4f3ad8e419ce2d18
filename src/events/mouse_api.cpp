// Exported mouse queries.
#include "events/mouse_internal.h"

namespace mouse = nuv::mouse;

extern "C" {

// Answers queries about focus, position, motion and buttons from the shared mouse state, and asks
// the platform driver for the global position when it offers that call.
NUV_Window* NUV_GetMouseFocus(void) { return mouse::state().focus; }

uint32_t NUV_GetMouseState(int* x, int* y) {
    const mouse::Mouse& m = mouse::state();
    if (x) *x = m.x;
    if (y) *y = m.y;
    return mouse::all_buttons();
}

uint32_t NUV_GetRelativeMouseState(int* x, int* y) {
    mouse::Mouse& m = mouse::state();
    if (x) *x = m.xdelta;
    if (y) *y = m.ydelta;
    // Reading consumes the motion, so a second call right after gives 0, 0.
    m.xdelta = 0;
    m.ydelta = 0;
    return mouse::all_buttons();
}

uint32_t NUV_GetGlobalMouseState(int* x, int* y) {
    const mouse::Mouse& m = mouse::state();
    if (!m.driver.get_global_mouse_state) return NUV_GetMouseState(x, y);
    int scratch_x = 0, scratch_y = 0;
    if (!x) x = &scratch_x;
    if (!y) y = &scratch_y;
    *x = 0;
    *y = 0;
    return m.driver.get_global_mouse_state(x, y);
}

}  // extern "C"
