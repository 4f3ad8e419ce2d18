// The logical mouse: focus, motion, buttons with click counting, and the
// wheel. Touches reach it with the touch mouse id; real left-button
// activity is mirrored as touches on the mouse touch device.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "NUV_events.h"
#include "NUV_touch.h"
#include "events/events_internal.h"
#include "events/keyboard_internal.h"
#include "events/mouse_internal.h"
#include "events/mouse_link.h"
#include "events/touch_internal.h"
#include "events/window_link.h"

namespace nuv::mouse {
namespace {

// Keeps one logical pointer in g_mouse and turns device and touch input into motion, button and
// wheel events. Absolute motion first settles which window has mouse focus, then goes through
// send_motion_private, which derives the deltas, moves and clamps the position and queues the
// event. Buttons are kept as one mask per source, and motion events report the union of the masks.
// A press or release in a window also rechecks focus and, with auto_capture on, the capture.
// Events carry the id of the focused window, so the order of focus changes and events matters.
Mouse g_mouse;

// Normalized position of a window point for the synthetic touch.
void normalized(NUV_Window* window, int x, int y, float* nx, float* ny) {
    int w, h;
    window_size(window, &w, &h);
    *nx = w > 0 ? static_cast<float>(x) / static_cast<float>(w) : 0.0f;
    *ny = h > 0 ? static_cast<float>(y) / static_cast<float>(h) : 0.0f;
}

// Returns whether the point lies in the window (or the window captures).
bool update_mouse_focus(NUV_Window* window, int x, int y, bool send_motion) {
    Mouse& m = g_mouse;
    int w, h;
    window_size(window, &w, &h);
    const bool captured = window_flags(window) & kWindowMouseCapture;
    if (!captured && (x < 0 || y < 0 || x >= w || y >= h)) {
        if (m.focus == window) {
            // Sent while the window still has focus, so that this last motion carries its id;
            // clearing focus first would lose it.
            if (send_motion) send_motion_private(window, m.mouse_id, false, x, y);
            set_mouse_focus(nullptr);
        }
        return false;
    }
    if (m.focus != window) {
        // Focus moves first here, so the motion names the new window and counts as a first point
        // with zero deltas.
        set_mouse_focus(window);
        if (send_motion) send_motion_private(window, m.mouse_id, false, x, y);
    }
    return true;
}

void clamp_to_window(NUV_Window* window, int* x, int* y) {
    int w, h;
    window_size(window, &w, &h);
    // The confining rectangle is cut to the window and ignored when nothing remains. In a window
    // 800 wide, a rectangle with x = 700 and w = 200 allows 700 .. 799. The lower bound is applied
    // last, so a window of width 0 gives 0, not -1.
    int x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;
    LinkRect rect;
    if (window_mouse_rect(window, &rect)) {
        const int rx0 = std::max(rect.x, 0), ry0 = std::max(rect.y, 0);
        const int rx1 = std::min(rect.x + rect.w, w) - 1, ry1 = std::min(rect.y + rect.h, h) - 1;
        if (rx0 <= rx1 && ry0 <= ry1) {
            x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
        }
    }
    *x = std::max(x0, std::min(*x, x1));
    *y = std::max(y0, std::min(*y, y1));
}

// Null when the source cannot be recorded (out of memory).
InputSource* source_for(uint32_t mouse_id) {
    for (auto& source : g_mouse.sources)
        if (source.mouse_id == mouse_id) return &source;
    try {
        g_mouse.sources.push_back({mouse_id, 0});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &g_mouse.sources.back();
}

ClickState* click_state_for(uint8_t button) {
    auto& clicks = g_mouse.clicks;
    // Indexed by button number and grown on demand; null when memory runs out, which count_clicks
    // treats as a single click.
    if (button >= clicks.size()) {
        try {
            clicks.resize(button + 1u, ClickState{});
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return &clicks[button];
}

int count_clicks(uint8_t state, uint8_t button) {
    Mouse& m = g_mouse;
    ClickState* click = click_state_for(button);
    if (!click) return 1;
    if (state == NUV_PRESSED) {
        const uint32_t now = input_ticks();
        // Unsigned subtraction keeps the interval right when the clock wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms. With double_click_ms at 500, a first press at 1000 and another at 1300 in
        // the same place count 1 and 2, and one at 1900 starts again at 1.
        const bool expired = static_cast<int32_t>(now - click->last_press_ms) >=
                             static_cast<int32_t>(m.double_click_ms);
        if (expired || std::abs(m.x - click->last_x) > m.double_click_radius ||
            std::abs(m.y - click->last_y) > m.double_click_radius)
            click->click_count = 0;
        click->last_press_ms = now;
        click->last_x = m.x;
        click->last_y = m.y;
        if (click->click_count < 255) ++click->click_count;
    }
    // A release reports the count of its press and changes nothing.
    return click->click_count;
}

bool non_touch_button_down() {
    for (const auto& source : g_mouse.sources)
        if (source.mouse_id != NUV_TOUCH_MOUSEID && source.buttons) return true;
    return false;
}

int wheel_steps(float value, float* accumulator) {
    // A turn in direction drops the stored fraction, so it does not delay the first step back.
    // Otherwise fractions add up: 0.75 twice gives 0, then 1 with 0.5 kept.
    if ((value > 0 && *accumulator < 0) || (value < 0 && *accumulator > 0)) *accumulator = 0;
    *accumulator += value;
    float whole = 0;
    if (*accumulator > 0)
        whole = std::floor(*accumulator);
    else if (*accumulator < 0)
        whole = std::ceil(*accumulator);
    *accumulator -= whole;
    return static_cast<int>(whole);
}

// Relative deltas through whichever speed scaling is on.
void scale_relative(int* x, int* y) {
    Mouse& m = g_mouse;
    if (m.relative_mode) {
        if (m.relative_scale_on) {
            *x = scaled_delta(*x, m.relative_scale, &m.scale_accum_x);
            *y = scaled_delta(*y, m.relative_scale, &m.scale_accum_y);
        } else if (m.system_scale_on && !m.system_scale.empty()) {
            // Worked out once from both unscaled deltas, before either is overwritten, so both
            // axes get the same factor.
            const float scale = system_scale_for(static_cast<float>(*x), static_cast<float>(*y));
            *x = scaled_delta(*x, scale, &m.scale_accum_x);
            *y = scaled_delta(*y, scale, &m.scale_accum_y);
        }
    } else if (m.normal_scale_on) {
        *x = scaled_delta(*x, m.normal_scale, &m.scale_accum_x);
        *y = scaled_delta(*y, m.normal_scale, &m.scale_accum_y);
    }
}

}  // namespace

Mouse& state() { return g_mouse; }

uint32_t all_buttons() {
    uint32_t buttons = 0;
    // A button held on two devices stays in the result until both let go.
    for (const auto& source : g_mouse.sources) buttons |= source.buttons;
    return buttons;
}

void set_mouse_focus(NUV_Window* window) {
    Mouse& m = g_mouse;
    if (m.focus == window) return;
    if (m.focus) send_window_event(m.focus, NUV_WINDOWEVENT_LEAVE, 0, 0);
    m.focus = window;
    // Makes the next motion a first point, so a jump made between windows is not reported as
    // movement.
    m.has_position = false;
    if (window) send_window_event(window, NUV_WINDOWEVENT_ENTER, 0, 0);
    NUV_SetCursor(nullptr);
}

int send_mouse_motion(NUV_Window* window, uint32_t mouse_id, bool relative, int x, int y) {
    // Remembered first, so that the motion a focus change sends carries it.
    if (mouse_id != NUV_TOUCH_MOUSEID) g_mouse.mouse_id = mouse_id;
    if (window && !relative) {
        // Outside the window nothing more is sent: if a real mouse has just left, the focus update
        // has already sent its last motion.
        if (!update_mouse_focus(window, x, y, mouse_id != NUV_TOUCH_MOUSEID)) return 0;
    }
    return send_motion_private(window, mouse_id, relative, x, y);
}

int send_motion_private(NUV_Window* window, uint32_t mouse_id, bool relative, int x, int y) {
    Mouse& m = g_mouse;
    const bool from_touch = mouse_id == NUV_TOUCH_MOUSEID;
    if (m.mouse_touch_events && window && !from_touch && !relative && m.track_mouse_down) {
        float nx, ny;
        normalized(window, x, y, &nx, &ny);
        touch::send_touch_motion(NUV_MOUSE_TOUCHID, 0, window, nx, ny, 1.0f);
    }
    if (from_touch && !m.touch_mouse_events) return 0;

    if (!from_touch && m.relative_mode_warp && window) {
        int w, h;
        window_size(window, &w, &h);
        const int cx = w / 2, cy = h / 2;
        if (x == cx && y == cy) {
            // The pointer coming back from our own re-centring warp.
            m.last_x = cx;
            m.last_y = cy;
            if (!m.warp_motion) return 0;
        } else if (window_flags(window) & kWindowInputFocus) {
            // Without a driver call, the recursive call with the centre takes the branch above and
            // sets last_x and last_y there, so the deltas below are measured from the centre: x =
            // 410 in a window 800 wide gives xrel 10.
            if (m.driver.warp_mouse)
                m.driver.warp_mouse(window, cx, cy);
            else
                send_motion_private(window, mouse_id, false, cx, cy);
        }
    }

    int xrel, yrel;
    if (relative) {
        scale_relative(&x, &y);
        xrel = x;
        yrel = y;
        x = m.last_x + xrel;
        y = m.last_y + yrel;
    } else {
        xrel = x - m.last_x;
        yrel = y - m.last_y;
    }

    // The first point after a focus change or warp is where the pointer
    // is, in every mode; only later motion moves it by its deltas.
    const bool first_point = !m.has_position;
    if (first_point) {
        m.has_position = true;
        if (!relative) xrel = yrel = 0;
    } else if (xrel == 0 && yrel == 0) {
        return 0;
    }
    // A touch that is not pressing moves the pointer without dragging.
    if (from_touch && all_buttons() == 0) xrel = yrel = 0;

    // In relative mode the position is the sum of the deltas, since the incoming points may keep
    // returning to the centre.
    if (m.relative_mode && !first_point) {
        m.x += xrel;
        m.y += yrel;
    } else {
        m.x = x;
        m.y = y;
    }
    if (window && !(window_flags(window) & kWindowMouseCapture)) clamp_to_window(window, &m.x, &m.y);
    m.xdelta += xrel;
    m.ydelta += yrel;

    if (m.cursor_shown && !m.relative_mode && m.driver.move_cursor && m.current_cursor)
        m.driver.move_cursor(m.current_cursor);

    int queued = 0;
    if (events::enabled(NUV_MOUSEMOTION)) {
        m.was_touch = from_touch;
        NUV_Event event = {};
        event.motion.type = NUV_MOUSEMOTION;
        event.motion.windowid = window_id(m.focus);
        event.motion.which = mouse_id;
        event.motion.state = all_buttons();
        event.motion.x = m.x;
        event.motion.y = m.y;
        event.motion.xrel = xrel;
        event.motion.yrel = yrel;
        queued = events::push(event);
    }
    if (m.relative_mode) {
        m.last_x = m.x;
        m.last_y = m.y;
    } else {
        // Keeps the unclamped point. With a mouse rectangle whose last column is 599, points 650
        // and 660 both leave m.x at 599, yet the second reports xrel 10 instead of 61.
        m.last_x = x;
        m.last_y = y;
    }
    return queued;
}

int send_mouse_button(NUV_Window* window, uint32_t mouse_id, uint8_t state, uint8_t button) {
    return send_mouse_button_clicks(window, mouse_id, state, button, -1);
}

int send_mouse_button_clicks(NUV_Window* window, uint32_t mouse_id, uint8_t state, uint8_t button,
                             int clicks) {
    Mouse& m = g_mouse;
    const bool from_touch = mouse_id == NUV_TOUCH_MOUSEID;
    if (!from_touch) m.mouse_id = mouse_id;
    InputSource* source = source_for(mouse_id);
    if (!source) return 0;
    // An index stays valid if a nested event adds a source and the vector reallocates; the pointer
    // would not.
    const size_t source_index = static_cast<size_t>(source - m.sources.data());

    if (m.mouse_touch_events && !from_touch && button == NUV_BUTTON_LEFT) {
        m.track_mouse_down = state == NUV_PRESSED;
        if (window) {
            float nx, ny;
            normalized(window, m.x, m.y, &nx, &ny);
            touch::send_touch(NUV_MOUSE_TOUCHID, 0, window, m.track_mouse_down, nx, ny, 1.0f);
        }
    }
    if (from_touch && !m.touch_mouse_events) return 0;

    // Button 3 gives the mask 4. Numbers outside 1 .. 32 get no bit, so the mask cannot change and
    // the comparison below ends the call without an event.
    const uint32_t bit = button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
    uint32_t buttons = m.sources[source_index].buttons;
    uint32_t type;
    if (state == NUV_PRESSED) {
        type = NUV_MOUSEBUTTONDOWN;
        buttons |= bit;
    } else if (state == NUV_RELEASED) {
        type = NUV_MOUSEBUTTONUP;
        buttons &= ~bit;
    } else {
        return 0;
    }
    // Done before the button event, so that a press names the window it lands in.
    if (window && state == NUV_PRESSED) update_mouse_focus(window, m.x, m.y, true);
    // Drops a press of a button already down, or a release of one already up, on this source. This
    // comes before count_clicks, so such repeats add no clicks.
    if (buttons == m.sources[source_index].buttons) return 0;
    m.sources[source_index].buttons = buttons;

    if (clicks < 0) clicks = count_clicks(state, button);

    int queued = 0;
    if (events::enabled(type)) {
        NUV_Event event = {};
        event.button.type = type;
        event.button.windowid = window_id(m.focus);
        event.button.which = mouse_id;
        event.button.state = state;
        event.button.button = button;
        event.button.clicks = static_cast<uint8_t>(std::min(clicks, 255));
        event.button.x = m.x;
        event.button.y = m.y;
        queued = events::push(event);
    }
    // Done after the event, so the release still names the window that had focus even when the
    // pointer is now outside it.
    if (window && state == NUV_RELEASED) update_mouse_focus(window, m.x, m.y, true);
    if (m.auto_capture) update_mouse_capture(false);
    return queued;
}

int send_mouse_wheel(NUV_Window* window, uint32_t mouse_id, float x, float y,
                     NUV_MouseWheelDirection direction) {
    Mouse& m = g_mouse;
    if (window) set_mouse_focus(window);
    if (x == 0.0f && y == 0.0f) return 0;
    // Runs even when wheel events are disabled, so the stored fractions keep pace. A movement
    // below one step still queues an event, with 0 steps and the precise values.
    const int steps_x = wheel_steps(x, &m.wheel_x);
    const int steps_y = wheel_steps(y, &m.wheel_y);
    if (!events::enabled(NUV_MOUSEWHEEL)) return 0;
    NUV_Event event = {};
    event.wheel.type = NUV_MOUSEWHEEL;
    event.wheel.windowid = window_id(m.focus);
    event.wheel.which = mouse_id;
    event.wheel.x = steps_x;
    event.wheel.y = steps_y;
    event.wheel.preciseX = x;
    event.wheel.preciseY = y;
    event.wheel.direction = static_cast<uint32_t>(direction);
    event.wheel.mouseX = m.x;
    event.wheel.mouseY = m.y;
    return events::push(event);
}

int update_mouse_capture(bool force_release) {
    Mouse& m = g_mouse;
    if (!m.driver.capture_mouse) return 0;
    NUV_Window* wanted = nullptr;
    if (!force_release && !message_box_showing() && !m.relative_mode &&
        (m.capture_desired || (m.auto_capture && non_touch_button_down())))
        wanted = keyboard::focus();
    if (wanted == m.capture_window) return 0;

    NUV_Window* old = m.capture_window;
    if (old) set_window_flags(old, window_flags(old) & ~kWindowMouseCapture);
    if (wanted) set_window_flags(wanted, window_flags(wanted) | kWindowMouseCapture);
    m.capture_window = wanted;
    // The flags and capture_window are already switched when the driver runs; if it fails, they
    // are put back to match the earlier capture.
    if (m.driver.capture_mouse(wanted) < 0) {
        if (wanted) set_window_flags(wanted, window_flags(wanted) & ~kWindowMouseCapture);
        if (old) set_window_flags(old, window_flags(old) | kWindowMouseCapture);
        m.capture_window = old;
        return -1;
    }
    return 0;
}

void release_capture_of(NUV_Window* window) {
    (void)window;  // the capture window is the only one that can hold it
    // Cleared as well, or the next unforced update could capture again for the old request.
    g_mouse.capture_desired = false;
    update_mouse_capture(true);
}

}  // namespace nuv::mouse
