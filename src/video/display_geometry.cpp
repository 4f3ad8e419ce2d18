// Where displays are and which display a point, rectangle or window is on;
// the fullscreen mode a window asks for.
#include <cstdio>
#include <initializer_list>

#include "NUV_hints.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Displays laid out in a row, each at its current size, when the driver
// has no placement of its own.
void default_bounds(VideoDevice* dev, int index, NUV_Rect* rect) {
    // Recurses through NUV_GetDisplayBounds down to index 0, so a neighbour placed by the driver
    // is respected. With widths 1920, 1280 and 1024 and no driver placement, x becomes 0, 1920 and
    // 3200.
    int x = 0;
    int y = 0;
    if (index > 0) {
        NUV_Rect prev;
        NUV_GetDisplayBounds(index - 1, &prev);
        x = prev.x + prev.w;
        y = prev.y;
    }
    const NUV_DisplayMode& mode = dev->displays[index].current_mode;
    *rect = {x, y, mode.w, mode.h};
}

long long clamp_ll(long long v, long long lo, long long hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Picks the display holding the rectangle's centre, else the one nearest to it. The sums use long
// long so that coordinates near the int limits don't overflow.
int rect_display_index(int x, int y, int w, int h) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return not_initialized();
    if (dev->num_displays <= 0) return NUV_SetError("Couldn't find any displays");
    const long long cx = (long long)x + w / 2;
    const long long cy = (long long)y + h / 2;
    int best = -1;
    // Compared with squared distances, so a display counts as near up to 46340 pixels away along
    // one axis.
    long long best_distance = 0x7FFFFFFF;
    for (int i = 0; i < dev->num_displays; ++i) {
        NUV_Rect b;
        NUV_GetDisplayBounds(i, &b);
        // The last pixel inside: x 0 and width 1920 give 1919, so 1920 already belongs to the
        // neighbour.
        const long long right = (long long)b.x + b.w - 1;
        const long long bottom = (long long)b.y + b.h - 1;
        // Where displays overlap, as when mirrored, the lowest index wins.
        if (cx >= b.x && cx <= right && cy >= b.y && cy <= bottom) return i;
        // Distance to the closest edge, zero on an axis where the centre lies within the display.
        // A centre at x 2000 beside a right edge of 1919 gives 81, squared 6561.
        const long long dx = cx - clamp_ll(cx, b.x, right);
        const long long dy = cy - clamp_ll(cy, b.y, bottom);
        const long long distance = dx * dx + dy * dy;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    if (best < 0) best = 0;  // every display farther than the marker distance
    return best;
}

int encoded_display(int value, int num_displays) {
    // The low 16 bits of a centered or undefined position carry the display number; one that is
    // out of range falls back to display 0.
    const int n = value & 0xFFFF;
    return n < num_displays ? n : 0;
}

}  // namespace

// Asks the driver first, then the display number encoded in the position, then the geometry. The
// last way can also move the window's fullscreen_window claim between displays, so this is not a
// pure query.
int window_display_index(VideoDevice* dev, NUV_Window* window) {
    if (dev->GetWindowDisplayIndex) {
        const int index = dev->GetWindowDisplayIndex(dev, window);
        if (index >= 0) return index;
    }
    for (int coordinate : {window->x, window->y}) {
        // Such values are markers, not coordinates, and must not reach the distance search. x is
        // looked at before y.
        if (NUV_WINDOWPOS_ISCENTERED(coordinate) || NUV_WINDOWPOS_ISUNDEFINED(coordinate))
            return encoded_display(coordinate, dev->num_displays);
    }
    const int d = rect_display_index(window->x, window->y, window->w, window->h);
    for (int i = 0; i < dev->num_displays; ++i) {
        VideoDisplay* display = &dev->displays[i];
        if (display->fullscreen_window != window || i == d) continue;
        if (d < 0) return i;
        // The window was moved onto another display while fullscreen.
        if (!dev->displays[d].fullscreen_window) dev->displays[d].fullscreen_window = window;
        // The old display gives up its claim, even when display d keeps a fullscreen window it
        // already had.
        display->fullscreen_window = nullptr;
        break;
    }
    return d;
}

VideoDisplay* GetDisplayForWindow(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return nullptr;
    const int index = window_display_index(dev, window);
    // The driver's index comes through without an upper check, so it is tested here before it is
    // used on the array.
    return index >= 0 && index < dev->num_displays ? &dev->displays[index] : nullptr;
}

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC int NUV_GetDisplayBounds(int displayIndex, NUV_Rect* rect) {
    VideoDisplay* display = checked_display(displayIndex);
    if (!display) return -1;
    if (!rect) return invalid_param("rect");
    VideoDevice* dev = GetVideoDevice();
    // A nonzero result from the driver means it has no answer, and the row layout takes over.
    if (dev->GetDisplayBounds && dev->GetDisplayBounds(dev, display, rect) == 0) return 0;
    default_bounds(dev, displayIndex, rect);
    return 0;
}

NUV_DECLSPEC int NUV_GetDisplayUsableBounds(int displayIndex, NUV_Rect* rect) {
    VideoDisplay* display = checked_display(displayIndex);
    if (!display) return -1;
    if (!rect) return invalid_param("rect");
    // The hint overrides the first display only. It needs four integers, such as "0,0,1920,1040";
    // parsing into a local keeps a partial match from spoiling rect.
    if (displayIndex == 0) {
        const char* hint = NUV_GetHint("NUV_DISPLAY_USABLE_BOUNDS");
        NUV_Rect parsed;
        if (hint && std::sscanf(hint, "%d,%d,%d,%d", &parsed.x, &parsed.y, &parsed.w,
                                &parsed.h) == 4) {
            *rect = parsed;
            return 0;
        }
    }
    VideoDevice* dev = GetVideoDevice();
    if (dev->GetDisplayUsableBounds && dev->GetDisplayUsableBounds(dev, display, rect) == 0)
        return 0;
    // Without a usable area from the driver, the full bounds stand in for it.
    return NUV_GetDisplayBounds(displayIndex, rect);
}

NUV_DECLSPEC int NUV_GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi) {
    VideoDisplay* display = checked_display(displayIndex);
    if (!display) return -1;
    VideoDevice* dev = GetVideoDevice();
    if (!dev->GetDisplayDPI) return unsupported();
    // Any nonzero driver result becomes -1, the failure value callers expect.
    return dev->GetDisplayDPI(dev, display, ddpi, hdpi, vdpi) == 0 ? 0 : -1;
}

NUV_DECLSPEC NUV_DisplayOrientation NUV_GetDisplayOrientation(int displayIndex) {
    VideoDisplay* display = checked_display(displayIndex);
    return display ? NUV_DisplayOrientation(display->orientation) : NUV_ORIENTATION_UNKNOWN;
}

NUV_DECLSPEC int NUV_GetPointDisplayIndex(const NUV_Point* point) {
    if (!point) return invalid_param("point");
    // With size 1 the halves round to 0, so the centre is the point itself.
    return rect_display_index(point->x, point->y, 1, 1);
}

NUV_DECLSPEC int NUV_GetRectDisplayIndex(const NUV_Rect* rect) {
    if (!rect) return invalid_param("rect");
    return rect_display_index(rect->x, rect->y, rect->w, rect->h);
}

NUV_DECLSPEC int NUV_GetWindowDisplayIndex(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    return dev ? window_display_index(dev, window) : -1;
}

// Stores a copy of the request; null clears it to zeros, which NUV_GetWindowDisplayMode reads as
// open fields. The display is switched at once only if the window is visibly fullscreen in a mode
// of its own.
NUV_DECLSPEC int NUV_SetWindowDisplayMode(NUV_Window* window, const NUV_DisplayMode* mode) {
    if (!checked_device(window)) return -1;
    if (mode)
        window->fullscreen_mode = *mode;
    else
        window->fullscreen_mode = NUV_DisplayMode{};
    if (is_fullscreen_visible(window) && !is_desktop_fullscreen(window)) {
        NUV_DisplayMode fullscreen_mode;
        // Resolves the request to a mode the display has, so open fields are settled before the
        // switch.
        if (NUV_GetWindowDisplayMode(window, &fullscreen_mode) == 0) {
            if (VideoDisplay* display = GetDisplayForWindow(window))
                SetDisplayModeForDisplay(display, &fullscreen_mode);
        }
    }
    return 0;
}

NUV_DECLSPEC int NUV_GetWindowDisplayMode(NUV_Window* window, NUV_DisplayMode* mode) {
    if (!checked_device(window)) return -1;
    if (!mode) return invalid_param("mode");
    NUV_DisplayMode wanted = window->fullscreen_mode;
    // With no size requested, the search aims for the window's windowed size.
    if (!wanted.w) wanted.w = window->windowed.w;
    if (!wanted.h) wanted.h = window->windowed.h;
    VideoDisplay* display = GetDisplayForWindow(window);
    if (!display) {
        *mode = NUV_DisplayMode{};
        return NUV_SetError("Couldn't find display mode match");
    }
    // Desktop fullscreen keeps the desktop mode, so the stored request is ignored.
    if (is_desktop_fullscreen(window)) {
        *mode = display->desktop_mode;
        return 0;
    }
    // On failure the output is zeroed, so the caller doesn't read a stale mode.
    if (!GetClosestDisplayModeForDisplay(display, &wanted, mode)) {
        *mode = NUV_DisplayMode{};
        return NUV_SetError("Couldn't find display mode match");
    }
    return 0;
}

}  // extern "C"
