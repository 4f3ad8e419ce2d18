// Mouse and keyboard grabs and what a window does when it gains or loses
// input focus.
#include <cstring>

#include "NUV_hints.h"
#include "core/android/android_bridge.h"
#include "events/mouse_internal.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Applies mouse and keyboard grabs, gamma ramps and minimizing as windows gain and lose input
// focus. The grab setters record a wish in window->flags; UpdateWindowGrab then turns flags, focus
// and relative mouse mode into driver calls and into dev->grabbed_window, the one holder the
// getters compare against. Focus changes run the same function again, so a wish made without focus
// takes effect later. The focus bit in window->flags must therefore be current before the focus
// handlers run.
bool should_minimize_on_focus_loss(VideoDevice* dev, NUV_Window* window) {
    if (!(window->flags & NUV_WINDOW_FULLSCREEN) || window->is_destroying) return false;
    // The activity decides first: an embedded view must not drop out of
    // fullscreen just because a dialog took focus.
    if (!android::should_minimize_on_focus_loss()) return false;
    return minimize_on_focus_loss_allowed(dev, window);
}

// A null ramp means no change, so callers can pass window->gamma without checking it.
void apply_gamma(VideoDevice* dev, NUV_Window* window, const uint16_t* ramp) {
    if (ramp && dev->SetWindowGammaRamp) dev->SetWindowGammaRamp(dev, window, ramp);
}

}  // namespace

bool minimize_on_focus_loss_allowed(VideoDevice* dev, NUV_Window* window) {
    const char* hint = NUV_GetHint("NUV_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
    // With no hint or "auto", a desktop-fullscreen window stays up, and so does any window on a
    // device whose quirk disables mode switching. Other values are read as a boolean that falls
    // back to false.
    if (!hint || !*hint || NUV_strcasecmp(hint, "auto") == 0) {
        return !is_desktop_fullscreen(window) &&
               !(dev->quirk_flags & kQuirkDisableDisplayModeSwitching);
    }
    return NUV_GetHintBoolean("NUV_VIDEO_MINIMIZE_ON_FOCUS_LOSS", NUV_FALSE);
}

void UpdateWindowGrab(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || !IsValidWindow(window)) return;
    bool mouse_grab = false;
    bool keyboard_grab = false;
    // Without input focus both grabs stay false. That releases them in the driver but keeps the
    // window's flags for its next focus.
    if (window->flags & NUV_WINDOW_INPUT_FOCUS) {
        // Relative mode grabs the mouse without setting the flag, so a window can be
        // dev->grabbed_window while NUV_GetGrabbedWindow still returns null.
        mouse_grab = mouse::state().relative_mode || (window->flags & NUV_WINDOW_MOUSE_GRABBED);
        keyboard_grab = window->flags & NUV_WINDOW_KEYBOARD_GRABBED;
    }
    if (mouse_grab || keyboard_grab) {
        NUV_Window* old = dev->grabbed_window;
        if (old && old != window) {
            // The former holder loses its flags as well as its driver grabs, so its old request
            // does not come back with its next focus.
            old->flags &= ~uint32_t(NUV_WINDOW_MOUSE_GRABBED | NUV_WINDOW_KEYBOARD_GRABBED);
            if (dev->SetWindowMouseGrab) dev->SetWindowMouseGrab(dev, old, false);
            if (dev->SetWindowKeyboardGrab) dev->SetWindowKeyboardGrab(dev, old, false);
        }
        dev->grabbed_window = window;
    } else if (dev->grabbed_window == window) {
        // Only the holder clears the pointer: an update of unfocused window B must not erase the
        // entry of window A.
        dev->grabbed_window = nullptr;
    }
    if (dev->SetWindowMouseGrab) dev->SetWindowMouseGrab(dev, window, mouse_grab);
    if (dev->SetWindowKeyboardGrab) dev->SetWindowKeyboardGrab(dev, window, keyboard_grab);
}

void OnWindowFocusGained(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return;
    apply_gamma(dev, window, window->gamma);
    mouse::Mouse& m = mouse::state();
    if (m.relative_mode) {
        mouse::set_mouse_focus(window);
        // Warp mode starts from the centre, such as (400, 300) in an 800 x 600 window.
        if (m.relative_mode_warp) mouse::perform_warp(window, window->w / 2, window->h / 2, true);
    }
    UpdateWindowGrab(window);
}

void OnWindowFocusLost(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return;
    // The saved ramp goes back only if the window had set one of its own.
    if (window->gamma) apply_gamma(dev, window, window->saved_gamma);
    UpdateWindowGrab(window);
    if (should_minimize_on_focus_loss(dev, window)) NUV_MinimizeWindow(window);
}

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC void NUV_SetWindowMouseGrab(NUV_Window* window, NUV_bool grabbed) {
    if (!checked_device(window)) return;
    // Both sides are reduced to bool because the flag test yields the bit's own value, not 1.
    if (bool(grabbed) == bool(window->flags & NUV_WINDOW_MOUSE_GRABBED)) return;
    if (grabbed)
        window->flags |= NUV_WINDOW_MOUSE_GRABBED;
    else
        window->flags &= ~uint32_t(NUV_WINDOW_MOUSE_GRABBED);
    UpdateWindowGrab(window);
}

NUV_DECLSPEC void NUV_SetWindowKeyboardGrab(NUV_Window* window, NUV_bool grabbed) {
    if (!checked_device(window)) return;
    if (bool(grabbed) == bool(window->flags & NUV_WINDOW_KEYBOARD_GRABBED)) return;
    if (grabbed)
        window->flags |= NUV_WINDOW_KEYBOARD_GRABBED;
    else
        window->flags &= ~uint32_t(NUV_WINDOW_KEYBOARD_GRABBED);
    UpdateWindowGrab(window);
}

NUV_DECLSPEC void NUV_SetWindowGrab(NUV_Window* window, NUV_bool grabbed) {
    if (!checked_device(window)) return;
    NUV_SetWindowMouseGrab(window, grabbed);
    if (NUV_GetHintBoolean("NUV_GRAB_KEYBOARD", NUV_FALSE)) NUV_SetWindowKeyboardGrab(window, grabbed);
}

NUV_DECLSPEC NUV_bool NUV_GetWindowMouseGrab(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    // The flag alone is not enough: a window that asked without having focus reports false until
    // it becomes the holder.
    return dev && window == dev->grabbed_window && (window->flags & NUV_WINDOW_MOUSE_GRABBED);
}

NUV_DECLSPEC NUV_bool NUV_GetWindowKeyboardGrab(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    return dev && window == dev->grabbed_window && (window->flags & NUV_WINDOW_KEYBOARD_GRABBED);
}

NUV_DECLSPEC NUV_bool NUV_GetWindowGrab(NUV_Window* window) {
    return NUV_GetWindowMouseGrab(window) || NUV_GetWindowKeyboardGrab(window);
}

NUV_DECLSPEC NUV_Window* NUV_GetGrabbedWindow(void) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return nullptr;
    NUV_Window* window = dev->grabbed_window;
    const uint32_t grabs = NUV_WINDOW_MOUSE_GRABBED | NUV_WINDOW_KEYBOARD_GRABBED;
    return window && (window->flags & grabs) ? window : nullptr;
}

NUV_DECLSPEC int NUV_SetWindowMouseRect(NUV_Window* window, const NUV_Rect* rect) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (rect)
        window->mouse_rect = *rect;
    else
        window->mouse_rect = NUV_Rect{};
    // The driver is handed only the window, so the rectangle must be stored before this call.
    if (dev->SetWindowMouseRect) dev->SetWindowMouseRect(dev, window);
    return 0;
}

NUV_DECLSPEC const NUV_Rect* NUV_GetWindowMouseRect(NUV_Window* window) {
    if (!checked_device(window)) return nullptr;
    const NUV_Rect& r = window->mouse_rect;
    // An empty rectangle, including the zeros stored for a null argument, reads back as null.
    // Otherwise the pointer leads into the window itself, so a later NUV_SetWindowMouseRect
    // changes what the caller sees.
    return r.w > 0 && r.h > 0 ? &window->mouse_rect : nullptr;
}

NUV_DECLSPEC int NUV_SetWindowInputFocus(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!dev->SetWindowInputFocus) return unsupported();
    return dev->SetWindowInputFocus(dev, window);
}

}  // extern "C"
