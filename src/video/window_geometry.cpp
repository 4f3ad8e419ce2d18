// Window position and size with their minimum and maximum, and the
// decoration switches.
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Keeps a window's position and size with their limits and passes changes on to the driver. Two
// sets of geometry are in play: x, y, w and h describe the window as it is now, while windowed
// holds the values for use outside fullscreen. During fullscreen the setters record new values and
// mostly leave the driver alone. Size requests and newly set limits both end in set_size, which
// clamps, stores, calls the driver and reports a resize. A limit of zero means no limit.
int centred(int value, int display_count, bool horizontal, const NUV_Rect& windowed) {
    // The low 16 bits carry the display index; an index past the last display falls back to
    // display 0.
    int index = value & 0xFFFF;
    if (index >= display_count) index = 0;
    NUV_Rect bounds{};
    NUV_GetDisplayBounds(index, &bounds);
    // Half of the free space goes in front of the window: bounds.x 1920, bounds.w 1920 and a
    // windowed width of 800 give 1920 + 560 = 2480. The windowed size is used, so centring during
    // fullscreen is not based on the fullscreen size.
    return horizontal ? bounds.x + (bounds.w - windowed.w) / 2
                      : bounds.y + (bounds.h - windowed.h) / 2;
}

// The minimum is applied before the maximum. The limit setters refuse a minimum above the maximum,
// so the order cannot change the result.
void set_size(VideoDevice* dev, NUV_Window* window, int w, int h) {
    if (window->min_w && w < window->min_w) w = window->min_w;
    if (window->max_w && w > window->max_w) w = window->max_w;
    if (window->min_h && h < window->min_h) h = window->min_h;
    if (window->max_h && h > window->max_h) h = window->max_h;
    // Stored in both states, so a size requested during fullscreen is not lost.
    window->windowed.w = w;
    window->windowed.h = h;
    if (window->flags & NUV_WINDOW_FULLSCREEN) {
        if (is_fullscreen_visible(window) && !is_desktop_fullscreen(window)) {
            // Zeroing the last applied flags makes them differ from the current ones, so
            // UpdateFullscreenMode does not take its early return and picks the display mode again
            // for the new size.
            window->last_fullscreen_flags = 0;
            UpdateFullscreenMode(window, true);
        }
        return;
    }
    const int old_w = window->w;
    const int old_h = window->h;
    window->w = w;
    window->h = h;
    if (dev->SetWindowSize) dev->SetWindowSize(dev, window);
    // Compared after the driver call, because the driver receives the window and may settle on
    // another size. If 800 x 600 is requested and the window ends up at its old size, no resize is
    // reported.
    if (window->w != old_w || window->h != old_h) OnWindowResized(window);
}

// The bordered, resizable and always-on-top switches share one shape:
// skip when unchanged or fullscreen, tell the driver, flip the flag.
template <class Op>
void toggle_flag(NUV_Window* window, uint32_t flag, bool on, Op op) {
    VideoDevice* dev = checked_device(window);
    // During fullscreen the request is dropped, not remembered for later.
    if (!dev || (window->flags & NUV_WINDOW_FULLSCREEN)) return;
    if (bool(window->flags & flag) == on) return;
    if (window->flags & flag)
        window->flags &= ~flag;
    else
        window->flags |= flag;
    // The flag already has its new value here, so a driver function that reads window->flags sees
    // the new state.
    op(dev);
}

void get_pair(NUV_Window* window, int NUV_Window::*a, int NUV_Window::*b, int* out_a, int* out_b) {
    const bool ok = checked_device(window) != nullptr;
    // Outputs are written even for an invalid window, as zeros, and either pointer may be null.
    if (out_a) *out_a = ok ? window->*a : 0;
    if (out_b) *out_b = ok ? window->*b : 0;
}

}  // namespace

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC void NUV_SetWindowPosition(NUV_Window* window, int x, int y) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return;
    if (NUV_WINDOWPOS_ISCENTERED(x)) x = centred(x, dev->num_displays, true, window->windowed);
    if (NUV_WINDOWPOS_ISCENTERED(y)) y = centred(y, dev->num_displays, false, window->windowed);
    // An undefined coordinate means "keep this one", so one axis can be moved without the other.
    const bool keep_x = NUV_WINDOWPOS_ISUNDEFINED(x);
    const bool keep_y = NUV_WINDOWPOS_ISUNDEFINED(y);
    if (window->flags & NUV_WINDOW_FULLSCREEN) {
        // The driver is not called in fullscreen; only the windowed position changes.
        if (!keep_x) window->windowed.x = x;
        if (!keep_y) window->windowed.y = y;
        return;
    }
    if (!keep_x) window->x = x;
    if (!keep_y) window->y = y;
    if (dev->SetWindowPosition) dev->SetWindowPosition(dev, window);
}

NUV_DECLSPEC void NUV_GetWindowPosition(NUV_Window* window, int* x, int* y) {
    get_pair(window, &NUV_Window::x, &NUV_Window::y, x, y);
}

NUV_DECLSPEC void NUV_SetWindowSize(NUV_Window* window, int w, int h) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return;
    if (w < 1) {
        invalid_param("w");
        return;
    }
    if (h <= 0) {
        invalid_param("h");
        return;
    }
    set_size(dev, window, w, h);
}

NUV_DECLSPEC void NUV_GetWindowSize(NUV_Window* window, int* w, int* h) {
    get_pair(window, &NUV_Window::w, &NUV_Window::h, w, h);
}

NUV_DECLSPEC void NUV_GetWindowSizeInPixels(NUV_Window* window, int* w, int* h) {
    VideoDevice* dev = checked_device(window);
    int local_w = 0;
    int local_h = 0;
    // Null outputs are pointed at locals, so the driver does not have to handle null.
    if (!w) w = &local_w;
    if (!h) h = &local_h;
    if (dev && dev->GetWindowSizeInPixels)
        dev->GetWindowSizeInPixels(dev, window, w, h);
    else
        NUV_GetWindowSize(window, w, h);
}

NUV_DECLSPEC int NUV_GetWindowBordersSize(NUV_Window* window, int* top, int* left, int* bottom,
                                          int* right) {
    int dummy = 0;
    // The outputs a caller skips share one dummy. All four are zeroed before the first check, so a
    // failing call still leaves defined values.
    if (!top) top = &dummy;
    if (!left) left = &dummy;
    if (!bottom) bottom = &dummy;
    if (!right) right = &dummy;
    *top = *left = *bottom = *right = 0;
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!dev->GetWindowBordersSize) return unsupported();
    return dev->GetWindowBordersSize(dev, window, top, left, bottom, right);
}

NUV_DECLSPEC void NUV_SetWindowMinimumSize(NUV_Window* window, int min_w, int min_h) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return;
    if (min_w < 1) {
        invalid_param("min_w");
        return;
    }
    if (min_h < 1) {
        invalid_param("min_h");
        return;
    }
    // A maximum of zero is skipped, since it stands for no limit. With a maximum width of 640, a
    // minimum of 800 is refused and both old minimums stay.
    if ((window->max_w && min_w > window->max_w) || (window->max_h && min_h > window->max_h)) {
        NUV_SetError("NUV_SetWindowMinimumSize(): Tried to set minimum size larger than maximum size");
        return;
    }
    window->min_w = min_w;
    window->min_h = min_h;
    // In fullscreen the limits are only stored; the driver is not told and the size is left alone.
    if (window->flags & NUV_WINDOW_FULLSCREEN) return;
    if (dev->SetWindowMinimumSize) dev->SetWindowMinimumSize(dev, window);
    // A 300 x 200 window given a minimum of 400 x 100 becomes 400 x 200. The driver is asked for a
    // size even if nothing had to grow.
    set_size(dev, window, window->w < min_w ? min_w : window->w, window->h < min_h ? min_h : window->h);
}

NUV_DECLSPEC void NUV_GetWindowMinimumSize(NUV_Window* window, int* w, int* h) {
    get_pair(window, &NUV_Window::min_w, &NUV_Window::min_h, w, h);
}

NUV_DECLSPEC void NUV_SetWindowMaximumSize(NUV_Window* window, int max_w, int max_h) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return;
    if (max_w < 1) {
        invalid_param("max_w");
        return;
    }
    if (max_h < 1) {
        invalid_param("max_h");
        return;
    }
    // No zero test is needed here: an unset minimum is 0, and the maximum is already known to be
    // at least 1.
    if (max_w < window->min_w || max_h < window->min_h) {
        NUV_SetError("NUV_SetWindowMaximumSize(): Tried to set maximum size smaller than minimum size");
        return;
    }
    window->max_w = max_w;
    window->max_h = max_h;
    if (window->flags & NUV_WINDOW_FULLSCREEN) return;
    if (dev->SetWindowMaximumSize) dev->SetWindowMaximumSize(dev, window);
    set_size(dev, window, window->w > max_w ? max_w : window->w, window->h > max_h ? max_h : window->h);
}

NUV_DECLSPEC void NUV_GetWindowMaximumSize(NUV_Window* window, int* w, int* h) {
    get_pair(window, &NUV_Window::max_w, &NUV_Window::max_h, w, h);
}

NUV_DECLSPEC void NUV_SetWindowBordered(NUV_Window* window, NUV_bool bordered) {
    // The flag is "borderless", the opposite of the argument.
    toggle_flag(window, NUV_WINDOW_BORDERLESS, !bordered, [&](VideoDevice* dev) {
        if (dev->SetWindowBordered) dev->SetWindowBordered(dev, window, bordered != NUV_FALSE);
    });
}

NUV_DECLSPEC void NUV_SetWindowResizable(NUV_Window* window, NUV_bool resizable) {
    toggle_flag(window, NUV_WINDOW_RESIZABLE, resizable != NUV_FALSE, [&](VideoDevice* dev) {
        if (dev->SetWindowResizable) dev->SetWindowResizable(dev, window, resizable != NUV_FALSE);
    });
}

NUV_DECLSPEC void NUV_SetWindowAlwaysOnTop(NUV_Window* window, NUV_bool on_top) {
    toggle_flag(window, NUV_WINDOW_ALWAYS_ON_TOP, on_top != NUV_FALSE, [&](VideoDevice* dev) {
        if (dev->SetWindowAlwaysOnTop) dev->SetWindowAlwaysOnTop(dev, window, on_top != NUV_FALSE);
    });
}

}  // extern "C"
