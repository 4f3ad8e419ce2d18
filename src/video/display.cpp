// Displays and their modes: the list drivers fill, the mode order with its
// de-duplication, the closest-mode search and mode switching.
#include <algorithm>
#include <cstring>

#include "events/events_internal.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// From an empty list, the 1st and the 33rd mode allocate and those between fit.
constexpr int kModeGrowth = 32;

void copy_index_name(int index, char* out, size_t bytes) { NUV_snprintf(out, bytes, "%d", index); }

// GetClosestDisplayModeForDisplay stops early on the strength of this order, so the list must be
// sorted whenever modes are added.
void sort_modes(VideoDisplay* display) {
    std::stable_sort(display->display_modes, display->display_modes + display->num_display_modes,
                     [](const NUV_DisplayMode& a, const NUV_DisplayMode& b) {
                         return CompareDisplayModes(a, b) < 0;
                     });
}

// A candidate format is as good as the target when it is the target or at
// least as deep and of the same kind.
bool format_fits(uint32_t candidate, uint32_t target) {
    return candidate == target || (NUV_BITSPERPIXEL(candidate) >= NUV_BITSPERPIXEL(target) &&
                                   NUV_PIXELTYPE(candidate) == NUV_PIXELTYPE(target));
}

}  // namespace

// Sets the error itself, so callers just return their own failure value. The pointer leads into
// dev->displays, which AddVideoDisplay may reallocate and DelVideoDisplay shifts, so don't keep it
// across either.
VideoDisplay* checked_display(int index) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        return nullptr;
    }
    if (index < 0 || index >= dev->num_displays) {
        NUV_SetError("displayIndex must be in the range 0 - %d", dev->num_displays - 1);
        return nullptr;
    }
    return &dev->displays[index];
}

// Negative when a sorts before b: 1920 against 1280 wide gives -1. Zero means duplicate to
// AddDisplayMode. Of the format only depth and layout count, and driverdata is ignored.
int CompareDisplayModes(const NUV_DisplayMode& a, const NUV_DisplayMode& b) {
    // Larger first in every key.
    auto order = [](long long x, long long y) { return x > y ? -1 : (x < y ? 1 : 0); };
    if (int c = order(a.w, b.w)) return c;
    if (int c = order(a.h, b.h)) return c;
    if (int c = order(NUV_BITSPERPIXEL(a.format), NUV_BITSPERPIXEL(b.format))) return c;
    if (int c = order(NUV_PIXELLAYOUT(a.format), NUV_PIXELLAYOUT(b.format))) return c;
    return order(a.refresh_rate, b.refresh_rate);
}

// The name is duplicated, but the mode array and driverdata pointers are copied as they are and
// DelVideoDisplay frees them later, so the caller must not free them after success.
int AddVideoDisplay(const VideoDisplay* display, bool send_event) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || !display) return -1;
    const int index = dev->num_displays;
    auto* displays = static_cast<VideoDisplay*>(
        NUV_realloc(dev->displays, (size_t(index) + 1) * sizeof(VideoDisplay)));
    if (!displays) return out_of_memory();
    // Stored at once, since a successful realloc may have released the old block.
    dev->displays = displays;
    VideoDisplay* added = &displays[index];
    *added = *display;
    added->device = dev;
    if (display->name) {
        added->name = NUV_strdup(display->name);
    } else {
        char number[16];
        copy_index_name(index, number, sizeof number);
        added->name = NUV_strdup(number);
    }
    if (!added->name) return out_of_memory();
    // Counted only once the name exists, so a failed copy leaves the new slot outside the list.
    dev->num_displays = index + 1;
    if (send_event) events::send_display_event(uint32_t(index), NUV_DISPLAYEVENT_CONNECTED, 0);
    return index;
}

void DelVideoDisplay(int index) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || index < 0 || index >= dev->num_displays) return;
    // Sent while the index still refers to this display. ResetDisplayModes also needs the index in
    // range, so the count drops last.
    events::send_display_event(uint32_t(index), NUV_DISPLAYEVENT_DISCONNECTED, 0);
    VideoDisplay* display = &dev->displays[index];
    ResetDisplayModes(index);
    NUV_free(display->driverdata);
    NUV_free(display->name);
    // Removing index 1 of 3 moves one entry down; displays above the removed one change both index
    // and address.
    std::memmove(display, display + 1, size_t(dev->num_displays - index - 1) * sizeof(*display));
    --dev->num_displays;
}

// On false, for a duplicate or a failed allocation, the mode is not stored and its driverdata
// stays with the caller. On true the list holds that pointer and ResetDisplayModes frees it. The
// sort moves entries, so mode indexes don't survive an add.
bool AddDisplayMode(VideoDisplay* display, const NUV_DisplayMode* mode) {
    if (!display || !mode) return false;
    for (int i = 0; i < display->num_display_modes; ++i) {
        if (CompareDisplayModes(display->display_modes[i], *mode) == 0) return false;
    }
    if (display->num_display_modes == display->max_display_modes) {
        const int capacity = display->max_display_modes + kModeGrowth;
        auto* modes = static_cast<NUV_DisplayMode*>(
            NUV_realloc(display->display_modes, size_t(capacity) * sizeof(NUV_DisplayMode)));
        if (!modes) return false;
        display->display_modes = modes;
        display->max_display_modes = capacity;
    }
    display->display_modes[display->num_display_modes++] = *mode;
    sort_modes(display);
    return true;
}

// Zeroing the count makes display_mode_count ask the driver again. Copies of a mode share its
// driverdata pointer and must not use it after this.
void ResetDisplayModes(int display_index) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || display_index < 0 || display_index >= dev->num_displays) return;
    VideoDisplay* display = &dev->displays[display_index];
    for (int i = display->num_display_modes; i--;) {
        NUV_free(display->display_modes[i].driverdata);
        display->display_modes[i].driverdata = nullptr;
    }
    NUV_free(display->display_modes);
    display->display_modes = nullptr;
    display->num_display_modes = 0;
    display->max_display_modes = 0;
}

// Matches by address, not content. An unknown display also gives 0, the same as the first one.
int GetIndexOfDisplay(const VideoDisplay* display) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || !display) return 0;
    for (int i = 0; i < dev->num_displays; ++i) {
        if (&dev->displays[i] == display) return i;
    }
    return 0;
}

// The count is filled on first need: drivers enumerate modes lazily.
int display_mode_count(VideoDisplay* display) {
    VideoDevice* dev = display->device;
    // Zero also stands for not yet filled, so a driver that reports no modes is asked again on the
    // next call.
    if (display->num_display_modes == 0 && dev && dev->GetDisplayModes) {
        dev->GetDisplayModes(dev, display);
        sort_modes(display);
    }
    return display->num_display_modes;
}

// Walks from the largest mode down, keeping the last that still fits. For 1280x720 among
// 1920x1080, 1280x1024, 1280x720 and 1024x768, the match moves through the first three and the
// loop stops at 1024. Returns closest, or null when no mode is large enough.
NUV_DisplayMode* GetClosestDisplayModeForDisplay(VideoDisplay* display,
                                                 const NUV_DisplayMode* mode,
                                                 NUV_DisplayMode* closest) {
    if (!mode || !closest) {
        invalid_param("mode/closest");
        return nullptr;
    }
    // A zero format or refresh rate means no preference, and the desktop's value becomes the
    // target.
    const uint32_t target_format = mode->format ? mode->format : display->desktop_mode.format;
    const int target_refresh =
        mode->refresh_rate ? mode->refresh_rate : display->desktop_mode.refresh_rate;
    const NUV_DisplayMode* match = nullptr;
    const int count = display_mode_count(display);
    for (int i = 0; i < count; ++i) {
        const NUV_DisplayMode* current = &display->display_modes[i];
        if (current->w && current->w < mode->w) break;  // modes only get smaller
        if (current->h && current->h < mode->h) {
            // At equal width the remaining heights only shrink, so nothing later fits. A wider
            // mode that is too low, such as 1600x900 for 1280x1024, is merely skipped.
            if (current->w == mode->w) break;
            continue;
        }
        // The first mode of a smaller size is taken whatever its format and rate; later ones of
        // that size may replace it below.
        if (!match || current->w < match->w || current->h < match->h) {
            match = current;
            continue;
        }
        if (current->format != match->format) {
            if (format_fits(current->format, target_format)) match = current;
            continue;
        }
        if (current->refresh_rate != match->refresh_rate) {
            // Rates fall along the list: from 144, 75, 60 and 50 with a target of 60 the match
            // ends at 60. If none reaches the target, the highest stays.
            if (current->refresh_rate >= target_refresh) match = current;
        }
    }
    if (!match) return nullptr;
    closest->format = match->format ? match->format : mode->format;
    if (match->w && match->h) {
        closest->w = match->w;
        closest->h = match->h;
    } else {
        closest->w = mode->w;
        closest->h = mode->h;
    }
    closest->refresh_rate = match->refresh_rate ? match->refresh_rate : mode->refresh_rate;
    // Borrowed from the list entry, so the caller must not free it.
    closest->driverdata = match->driverdata;
    if (!closest->format) closest->format = NUV_PIXELFORMAT_RGB888;
    if (!closest->w) closest->w = 640;
    if (!closest->h) closest->h = 480;
    return closest;
}

int SetDisplayModeForDisplay(VideoDisplay* display, const NUV_DisplayMode* mode) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return not_initialized();
    // Reports success without touching current_mode, so callers carry on as if the switch had
    // worked.
    if (dev->quirk_flags & kQuirkDisableDisplayModeSwitching) return 0;
    NUV_DisplayMode chosen;
    if (mode) {
        // Open fields are filled from the current mode first; a zero size passed to the search
        // would let it run down to the smallest mode.
        NUV_DisplayMode wanted = *mode;
        const NUV_DisplayMode& cur = display->current_mode;
        if (!wanted.format) wanted.format = cur.format;
        if (!wanted.w) wanted.w = cur.w;
        if (!wanted.h) wanted.h = cur.h;
        if (!wanted.refresh_rate) wanted.refresh_rate = cur.refresh_rate;
        if (!GetClosestDisplayModeForDisplay(display, &wanted, &chosen))
            return NUV_SetError("No video mode large enough for %dx%d", wanted.w, wanted.h);
    } else {
        chosen = display->desktop_mode;
    }
    const NUV_DisplayMode& cur = display->current_mode;
    // Checked before the driver hook, so asking for the mode already set succeeds even with a
    // driver that can't switch.
    if (chosen.format == cur.format && chosen.w == cur.w && chosen.h == cur.h &&
        chosen.refresh_rate == cur.refresh_rate && chosen.driverdata == cur.driverdata)
        return 0;
    if (!dev->SetDisplayMode)
        return NUV_SetError("NUV video driver doesn't support changing display mode");
    // The flag is up only during the driver call, and is cleared before the result is looked at so
    // that a failure can't leave it set.
    dev->setting_display_mode = true;
    const int result = dev->SetDisplayMode(dev, display, &chosen);
    dev->setting_display_mode = false;
    if (result < 0) return -1;
    display->current_mode = chosen;
    return 0;
}

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC int NUV_GetNumVideoDisplays(void) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        // The error is set here, which tells this 0 apart from a running driver without displays.
        return 0;
    }
    return dev->num_displays;
}

NUV_DECLSPEC const char* NUV_GetDisplayName(int displayIndex) {
    VideoDisplay* display = checked_display(displayIndex);
    // The string belongs to the display and is freed when the display is removed.
    return display ? display->name : nullptr;
}

NUV_DECLSPEC int NUV_GetNumDisplayModes(int displayIndex) {
    VideoDisplay* display = checked_display(displayIndex);
    return display ? display_mode_count(display) : -1;
}

NUV_DECLSPEC int NUV_GetDisplayMode(int displayIndex, int modeIndex, NUV_DisplayMode* mode) {
    VideoDisplay* display = checked_display(displayIndex);
    if (!display) return -1;
    // Must come before the range check, as it may be what fills the list.
    const int count = display_mode_count(display);
    if (modeIndex < 0 || modeIndex >= count)
        return NUV_SetError("index must be in the range of 0 - %d", count - 1);
    if (mode) *mode = display->display_modes[modeIndex];
    return 0;
}

NUV_DECLSPEC int NUV_GetDesktopDisplayMode(int displayIndex, NUV_DisplayMode* mode) {
    VideoDisplay* display = checked_display(displayIndex);
    if (!display) return -1;
    if (mode) *mode = display->desktop_mode;
    return 0;
}

NUV_DECLSPEC int NUV_GetCurrentDisplayMode(int displayIndex, NUV_DisplayMode* mode) {
    VideoDisplay* display = checked_display(displayIndex);
    if (!display) return -1;
    if (mode) *mode = display->current_mode;
    return 0;
}

NUV_DECLSPEC NUV_DisplayMode* NUV_GetClosestDisplayMode(int displayIndex,
                                                        const NUV_DisplayMode* mode,
                                                        NUV_DisplayMode* closest) {
    VideoDisplay* display = checked_display(displayIndex);
    // The result is the caller's own closest, not an allocation.
    return display ? GetClosestDisplayModeForDisplay(display, mode, closest) : nullptr;
}

}  // extern "C"
