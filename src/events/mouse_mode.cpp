// Mouse start and quit with the hints it follows, relative mode, warping
// and capture.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "NUV_events.h"
#include "NUV_hints.h"
#include "events/keyboard_internal.h"
#include "events/mouse_internal.h"
#include "events/touch_internal.h"
#include "events/window_link.h"
#include "internal.h"

namespace nuv::mouse {
namespace {

// Sets up and tears down the mouse state, and switches relative mode, warping and capture. init()
// resets the state and registers callbacks that copy hint values into it; quit() undoes the modes,
// frees the cursors and removes the same callbacks. Relative mode is either done by the driver or
// imitated by warping, and perform_warp() picks between recording a position, calling the driver
// and sending a motion. Capture requests are stored in the state and then applied through
// update_mouse_capture().
constexpr uint32_t kDefaultDoubleClickMs = 500;
constexpr int kDefaultDoubleClickRadius = 32;

bool empty(const char* value) { return !value || !*value; }

// Boolean hint values: missing or empty gives the default.
bool hint_true(const char* value, bool default_value) {
    if (empty(value)) return default_value;
    // Only the first character is tested for 0, so "01" is false; "FALSE" is too, while "no"
    // counts as true.
    if (value[0] == '0' || strcasecmp(value, "false") == 0) return false;
    return true;
}

void on_double_click_time(void*, const char*, const char*, const char* value) {
    state().double_click_ms = empty(value) ? kDefaultDoubleClickMs : static_cast<uint32_t>(std::atoi(value));
}

void on_double_click_radius(void*, const char*, const char*, const char* value) {
    state().double_click_radius = empty(value) ? kDefaultDoubleClickRadius : std::atoi(value);
}

void on_normal_speed_scale(void*, const char*, const char*, const char* value) {
    // The flag records that a value was given at all, apart from the factor: a hint of "1" turns
    // it on with a factor of 1.0.
    state().normal_scale_on = !empty(value);
    state().normal_scale = empty(value) ? 1.0f : static_cast<float>(std::atof(value));
}

void on_relative_speed_scale(void*, const char*, const char*, const char* value) {
    state().relative_scale_on = !empty(value);
    state().relative_scale = empty(value) ? 1.0f : static_cast<float>(std::atof(value));
}

void on_relative_system_scale(void*, const char*, const char*, const char* value) {
    state().system_scale_on = hint_true(value, false);
}

void on_touch_mouse_events(void*, const char*, const char*, const char* value) {
    state().touch_mouse_events = hint_true(value, true);
}

void on_mouse_touch_events(void*, const char*, const char*, const char* value) {
    state().mouse_touch_events = hint_true(value, true);
    if (state().mouse_touch_events) touch::add_touch(NUV_MOUSE_TOUCHID, NUV_TOUCH_DEVICE_DIRECT, "mouse_input");
}

void on_auto_capture(void*, const char*, const char*, const char* value) {
    const bool on = hint_true(value, true);
    if (on == state().auto_capture) return;
    state().auto_capture = on;
    update_mouse_capture(false);
}

void on_warp_motion(void*, const char*, const char*, const char* value) {
    state().warp_motion = hint_true(value, false);
}

struct HintWatch {
    const char* name;
    NUV_HintCallback callback;
};

// init() and quit() both walk this table, so each callback is removed with the same name and
// function it was added with.
constexpr HintWatch kHints[] = {
    {"NUV_MOUSE_DOUBLE_CLICK_TIME", on_double_click_time},
    {"NUV_MOUSE_DOUBLE_CLICK_RADIUS", on_double_click_radius},
    {"NUV_MOUSE_NORMAL_SPEED_SCALE", on_normal_speed_scale},
    {"NUV_MOUSE_RELATIVE_SPEED_SCALE", on_relative_speed_scale},
    {"NUV_MOUSE_RELATIVE_SYSTEM_SCALE", on_relative_system_scale},
    {"NUV_TOUCH_MOUSE_EVENTS", on_touch_mouse_events},
    {"NUV_MOUSE_TOUCH_EVENTS", on_mouse_touch_events},
    {"NUV_MOUSE_AUTO_CAPTURE", on_auto_capture},
    {"NUV_MOUSE_RELATIVE_WARP_MOTION", on_warp_motion},
};

NUV_Window* keyboard_focus() { return keyboard::focus(); }

}  // namespace

int init() {
    Mouse& m = state();
    // This wipes the driver table as well, so set_driver() has to come after init().
    m = Mouse{};
    // The auto-capture callback only acts on a change, so start from the
    // default it compares against.
    m.auto_capture = true;
    for (const auto& hint : kHints) NUV_AddHintCallback(hint.name, hint.callback, nullptr);
    m.was_touch = false;
    m.cursor_shown = true;
    return 0;
}

void quit() {
    Mouse& m = state();
    // Capture, relative mode and a hidden cursor are undone first, while the driver table and the
    // cursors they use are still there.
    if (m.driver.capture_mouse) {
        NUV_CaptureMouse(0);
        update_mouse_capture(true);
    }
    NUV_SetRelativeMouseMode(0);
    NUV_ShowCursor(1);
    free_cursors();
    m.current_cursor = nullptr;
    // NUV_FreeCursor refuses the default cursor, so it goes to the driver directly.
    if (m.default_cursor && m.driver.free_cursor) m.driver.free_cursor(m.default_cursor);
    m.default_cursor = nullptr;
    m.sources.clear();
    m.sources.shrink_to_fit();
    m.clicks.clear();
    m.clicks.shrink_to_fit();
    m.system_scale.clear();
    m.system_scale.shrink_to_fit();
    for (const auto& hint : kHints) NUV_DelHintCallback(hint.name, hint.callback, nullptr);
}

void set_driver(const MouseDriver* driver) { state().driver = driver ? *driver : MouseDriver{}; }

void perform_warp(NUV_Window* window, int x, int y, bool ignore_relative_mode) {
    Mouse& m = state();
    if (!window) window = m.focus;
    if (!window || (window_flags(window) & kWindowMinimized)) return;
    m.last_x = x;
    m.last_y = y;
    m.has_position = false;
    // In relative mode such a warp only moves the stored position, with no event and no driver
    // call. NUV_SetRelativeMouseMode passes ignore_relative_mode to get past this when it centres
    // or restores the pointer.
    if (m.relative_mode && !ignore_relative_mode && !m.warp_motion) {
        m.x = x;
        m.y = y;
        m.has_position = true;
        return;
    }
    if (m.driver.warp_mouse && (!m.relative_mode || m.relative_mode_warp))
        m.driver.warp_mouse(window, x, y);
    else
        send_motion_private(window, m.mouse_id, false, x, y);
}

}  // namespace nuv::mouse

namespace mouse = nuv::mouse;

extern "C" {

void NUV_WarpMouseInWindow(NUV_Window* window, int x, int y) { mouse::perform_warp(window, x, y, false); }

int NUV_WarpMouseGlobal(int x, int y) {
    const auto& driver = mouse::state().driver;
    if (!driver.warp_mouse_global) return nuv::unsupported();
    return driver.warp_mouse_global(x, y);
}

int NUV_SetRelativeMouseMode(NUV_bool enabled) {
    mouse::Mouse& m = mouse::state();
    const bool on = enabled != 0;
    if (on == m.relative_mode) return 0;

    const bool can_warp = m.driver.warp_mouse != nullptr;
    // Leaving warp mode makes no call to set_relative_mouse_mode, since the driver's own relative
    // mode was not in force.
    if (!on && m.relative_mode_warp) {
        m.relative_mode_warp = false;
    } else if (on && can_warp && NUV_GetHintBoolean("NUV_MOUSE_RELATIVE_MODE_WARP", 0)) {
        m.relative_mode_warp = true;
    } else {
        const bool failed = !m.driver.set_relative_mouse_mode || m.driver.set_relative_mouse_mode(on) < 0;
        // When the driver cannot turn relative mode on, warping takes over if there is a warp
        // function; otherwise the call fails with the mode unchanged. A failure while turning it
        // off does not stop the switch.
        if (failed && on) {
            if (!can_warp) return NUV_SetError("No relative mode implementation available");
            m.relative_mode_warp = true;
        }
    }
    // NUV_SetCursor and perform_warp() read this flag, so it changes before they run: the same
    // null call then hides the cursor on entry and can show it again on exit.
    m.relative_mode = on;
    // Fractions left from earlier motion must not leak into the new mode.
    m.scale_accum_x = 0;
    m.scale_accum_y = 0;

    NUV_Window* focus = mouse::keyboard_focus();
    if (on) {
        NUV_SetCursor(nullptr);
        if (focus) {
            mouse::set_mouse_focus(focus);
            if (m.relative_mode_warp) {
                int w, h;
                nuv::window_size(focus, &w, &h);
                // The centre leaves room to move in every direction; a 640 x 480 window gives 320,
                // 240.
                mouse::perform_warp(focus, w / 2, h / 2, true);
            }
        }
    }
    if (focus) {
        nuv::update_window_grab(focus);
        if (!on) mouse::perform_warp(focus, m.x, m.y, true);
        mouse::update_mouse_capture(false);
    }
    if (!on) NUV_SetCursor(nullptr);
    // Motion still queued from before or during the switch is dropped, so it is not read as motion
    // of the new mode.
    NUV_FlushEvent(NUV_MOUSEMOTION);
    return 0;
}

NUV_bool NUV_GetRelativeMouseMode(void) { return mouse::state().relative_mode; }

int NUV_CaptureMouse(NUV_bool enabled) {
    mouse::Mouse& m = mouse::state();
    if (!m.driver.capture_mouse) return nuv::unsupported();
    // Only enabling needs a window with keyboard focus; releasing works without one.
    if (enabled && !mouse::keyboard_focus()) return NUV_SetError("No window has focus");
    m.capture_desired = enabled != 0;
    return mouse::update_mouse_capture(false);
}

}  // extern "C"
