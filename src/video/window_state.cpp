// Showing, hiding, minimizing, maximizing and restoring windows, the
// fullscreen switch with its display mode changes, and the reactions the
// window-event path runs.
#include "events/mouse_internal.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Puts the pointer back where it is so that the platform re-confines it to
// the window's new place.
void rewarp_mouse(NUV_Window* window) {
    mouse::Mouse& m = mouse::state();
    // Warping is limited to the window that has the mouse focus; otherwise the pointer would jump
    // into a window it is not in.
    if (m.focus == window) mouse::perform_warp(window, m.x, m.y, false);
}

int leave_fullscreen(VideoDevice* dev, NUV_Window* window, VideoDisplay* display) {
    // A null mode is the same request that a desktop-fullscreen window makes.
    SetDisplayModeForDisplay(display, nullptr);
    if (dev->SetWindowFullscreen) dev->SetWindowFullscreen(dev, window, display, false);
    // The display is given up before OnWindowResized sends its event, so code reacting to that
    // event finds no owner.
    display->fullscreen_window = nullptr;
    OnWindowResized(window);
    rewarp_mouse(window);
    window->last_fullscreen_flags = window->flags;
    return 0;
}

}  // namespace

// Brings the display in line with the window's fullscreen flags, which the caller must have set
// already. Returns -1 only when the mode switch fails; a missing device, window or display counts
// as nothing to do.
int UpdateFullscreenMode(NUV_Window* window, bool fullscreen) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || !IsValidWindow(window)) return 0;
    // NUV_HideWindow leaves fullscreen while is_hiding is set. Refusing here keeps a nested
    // request from taking the display back halfway through.
    if (fullscreen && window->is_hiding) return 0;
    VideoDisplay* display = GetDisplayForWindow(window);
    if (!display) return 0;

    if (fullscreen) {
        NUV_Window* other = display->fullscreen_window;
        // A display has one fullscreen owner, so the previous one is minimized before this window
        // takes over.
        if (other && other != window && (other->flags & NUV_WINDOW_FULLSCREEN))
            NUV_MinimizeWindow(other);
    }
    const bool holds_display = display->fullscreen_window == window;
    // Nothing to do if ownership and the last applied flags both match. The flags matter too:
    // changing between desktop and mode-switching fullscreen keeps the owner but still needs a new
    // mode.
    if (fullscreen == holds_display &&
        (window->flags & kFullscreenMask) == (window->last_fullscreen_flags & kFullscreenMask)) {
        // The driver is still told to leave, even though the window did not own the display.
        if (!fullscreen && dev->SetWindowFullscreen)
            dev->SetWindowFullscreen(dev, window, display, false);
        window->last_fullscreen_flags = window->flags;
        return 0;
    }

    // The display goes to this window, or to another visible fullscreen
    // window on it when this one leaves.
    for (NUV_Window* other = dev->windows; other; other = other->next) {
        bool owner = false;
        if (other == window)
            owner = fullscreen;
        else if (is_fullscreen_visible(other) && GetDisplayForWindow(other) == display)
            owner = true;
        if (!owner) continue;
        NUV_DisplayMode mode{};
        // A window without a usable mode is passed over, and the search goes on with the next one.
        if (NUV_GetWindowDisplayMode(other, &mode) != 0) continue;
        const int switched = is_desktop_fullscreen(other) ? SetDisplayModeForDisplay(display, nullptr)
                                                          : SetDisplayModeForDisplay(display, &mode);
        // Failing here leaves the owner and last_fullscreen_flags untouched, so
        // NUV_SetWindowFullscreen only has to put its flags back.
        if (switched < 0) return -1;
        if (dev->SetWindowFullscreen) dev->SetWindowFullscreen(dev, other, display, true);
        display->fullscreen_window = other;
        if (mode.w == other->w && mode.h == other->h) OnWindowResized(other);
        rewarp_mouse(other);
        // The flags are recorded for the window that was asked about, even if another one received
        // the display.
        window->last_fullscreen_flags = window->flags;
        return 0;
    }
    // No window claimed the display, so it is released.
    return leave_fullscreen(dev, window, display);
}

void OnWindowShown(NUV_Window* window) {
    if (is_fullscreen_visible(window)) UpdateFullscreenMode(window, true);
}

// Only the display is given up. The fullscreen flag stays in window->flags, which lets
// OnWindowShown enter fullscreen again.
void OnWindowHidden(NUV_Window* window) { UpdateFullscreenMode(window, false); }

void OnWindowRestored(NUV_Window* window) { OnWindowShown(window); }

void OnWindowMinimized(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    // With this quirk a minimized window keeps its display and mode.
    if (dev && !(dev->quirk_flags & kQuirkDisableUnsetFullscreenOnMinimize))
        UpdateFullscreenMode(window, false);
}

void OnWindowResized(NUV_Window* window) {
    // Marks the surface as stale without freeing it; NUV_GetWindowSurface replaces it on its next
    // call. This comes before the is_destroying test, so it holds during teardown too.
    window->surface_valid = false;
    if (window->is_destroying) return;
    SendWindowEvent(window, NUV_WINDOWEVENT_SIZE_CHANGED, window->w, window->h);
    CheckWindowDisplayChanged(window);
}

void CheckWindowDisplayChanged(NUV_Window* window) {
    if (window->is_destroying) return;
    const int index = NUV_GetWindowDisplayIndex(window);
    // A negative index means the display could not be determined, and the last known one is kept.
    if (index < 0 || index == window->display_index) return;
    // Stored before the event is sent, so a nested check during its handling sees no change and
    // sends no second event.
    window->display_index = index;
    SendWindowEvent(window, NUV_WINDOWEVENT_DISPLAY_CHANGED, index, 0);
}

void OnWindowEnter(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    if (dev && dev->OnWindowEnter) dev->OnWindowEnter(dev, window);
}

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC void NUV_ShowWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev || (window->flags & NUV_WINDOW_SHOWN)) return;
    if (dev->ShowWindow) dev->ShowWindow(dev, window);
    // Sent even if the driver has no ShowWindow function. The shown flag is not set in this
    // function.
    SendWindowEvent(window, NUV_WINDOWEVENT_SHOWN, 0, 0);
}

NUV_DECLSPEC void NUV_HideWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev || !(window->flags & NUV_WINDOW_SHOWN)) return;
    window->is_hiding = true;
    // Fullscreen is left before the driver hides the window, so the display is handed on first.
    // is_hiding is cleared again before the hidden event goes out.
    UpdateFullscreenMode(window, false);
    if (dev->HideWindow) dev->HideWindow(dev, window);
    window->is_hiding = false;
    SendWindowEvent(window, NUV_WINDOWEVENT_HIDDEN, 0, 0);
}

NUV_DECLSPEC void NUV_RaiseWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev || !(window->flags & NUV_WINDOW_SHOWN)) return;
    if (dev->RaiseWindow) dev->RaiseWindow(dev, window);
}

NUV_DECLSPEC void NUV_MaximizeWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev || (window->flags & NUV_WINDOW_MAXIMIZED)) return;
    if (dev->MaximizeWindow) dev->MaximizeWindow(dev, window);
}

NUV_DECLSPEC void NUV_MinimizeWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    // Neither the flag nor an event is handled here; the call only passes the request to the
    // driver.
    if (!dev || (window->flags & NUV_WINDOW_MINIMIZED)) return;
    if (dev->MinimizeWindow) dev->MinimizeWindow(dev, window);
}

NUV_DECLSPEC void NUV_RestoreWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev || !(window->flags & (NUV_WINDOW_MAXIMIZED | NUV_WINDOW_MINIMIZED))) return;
    if (dev->RestoreWindow) dev->RestoreWindow(dev, window);
}

NUV_DECLSPEC int NUV_SetWindowFullscreen(NUV_Window* window, uint32_t flags) {
    if (!checked_device(window)) return -1;
    flags &= kFullscreenMask;
    const uint32_t old = window->flags & kFullscreenMask;
    if (flags == old) return 0;
    // Set before the update, because UpdateFullscreenMode decides from window->flags.
    window->flags = (window->flags & ~kFullscreenMask) | flags;
    const bool visible = (window->flags & NUV_WINDOW_SHOWN) && !(window->flags & NUV_WINDOW_MINIMIZED);
    // A hidden or minimized window keeps the new flags but does not take the display yet;
    // OnWindowShown or OnWindowRestored applies them later.
    if (UpdateFullscreenMode(window, visible && (flags & NUV_WINDOW_FULLSCREEN)) == 0) return 0;
    // Only the fullscreen bits are rolled back, so other flags that changed during the attempt
    // survive.
    window->flags = (window->flags & ~kFullscreenMask) | old;
    return -1;
}

}  // extern "C"
