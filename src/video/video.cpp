// The video device: driver choice, start-up and shut-down, the screen
// saver and the YUV conversion mode.
#include <atomic>
#include <cstring>

#include "NUV_hints.h"
#include "NUV_init.h"
#include "NUV_timer.h"
#include "events/keyboard_internal.h"
#include "events/mouse_internal.h"
#include "events/touch_internal.h"
#include "internal.h"
#include "subsystems.h"
#include "timer/timer_internal.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Null means video is not running. It is set before the driver's VideoInit and stays set through
// most of the shutdown, because helpers such as gl_reset_attributes fetch the device through
// GetVideoDevice.
VideoDevice* g_device = nullptr;
const VideoBootStrap* g_test_bootstrap = nullptr;
// Relaxed loads and stores are enough, since the mode is a single value and no other data is
// published along with it.
std::atomic<int> g_yuv_mode{NUV_YUV_CONVERSION_BT601};

// The order is the order of preference when no driver is named: create_any takes the first row
// that yields a device.
const VideoBootStrap* const kBootstraps[] = {&Android_bootstrap, &OFFSCREEN_bootstrap,
                                             &DUMMY_bootstrap};
// This must equal the number of rows in kBootstraps. It bounds the index in bootstrap_name and
// sizes the candidate array in create_named.
constexpr int kBootstrapCount = 3;

// A failing step undoes the ones that succeeded before it, in reverse order, so on -1 the caller
// has no input part to shut down.
int input_init() {
    keyboard::init();
    if (mouse::init() < 0) {
        keyboard::quit();
        return -1;
    }
    if (touch::init() < 0) {
        mouse::quit();
        keyboard::quit();
        return -1;
    }
    return 0;
}

void input_quit() {
    touch::quit();
    mouse::quit();
    keyboard::quit();
}

// The test driver, when one is set, is tried before the real list so that
// tests run the same choice rules on it.
VideoDevice* try_bootstrap(const VideoBootStrap* boot, const char** chosen) {
    VideoDevice* dev = boot->create();
    // The name is written only on success, so a row that fails cannot leave its name behind for a
    // later one.
    if (dev) *chosen = boot->name;
    return dev;
}

// Walks a comma-separated list and returns the first device that can be made. For "abc,Android",
// the first item has length 3 and matches no row; the second has length 7 and matches the Android
// row, whose create returns null, so the list ends and the result is null. Spaces are not trimmed
// and count as part of a name.
VideoDevice* create_named(const char* names, const char** chosen) {
    const char* item = names;
    while (*item) {
        const char* comma = std::strchr(item, ',');
        const size_t len = comma ? size_t(comma - item) : std::strlen(item);
        const VideoBootStrap* candidates[kBootstrapCount + 1];
        int count = 0;
        if (g_test_bootstrap) candidates[count++] = g_test_bootstrap;
        for (const VideoBootStrap* boot : kBootstraps) candidates[count++] = boot;
        for (int i = 0; i < count; ++i) {
            const VideoBootStrap* boot = candidates[i];
            // The length test comes first because comparing only len characters would let a prefix
            // such as "And" match "Android".
            if (std::strlen(boot->name) == len && NUV_strncasecmp(boot->name, item, len) == 0) {
                if (VideoDevice* dev = try_bootstrap(boot, chosen)) return dev;
                // A matching row that makes no device ends the search for this item, and the next
                // item in the list gets its turn.
                break;
            }
        }
        if (!comma) break;
        item = comma + 1;
    }
    return nullptr;
}

VideoDevice* create_any(const char** chosen) {
    if (g_test_bootstrap) {
        if (VideoDevice* dev = try_bootstrap(g_test_bootstrap, chosen)) return dev;
    }
    for (const VideoBootStrap* boot : kBootstraps) {
        if (VideoDevice* dev = try_bootstrap(boot, chosen)) return dev;
    }
    return nullptr;
}

VideoDevice* choose_device(const char* driver_name, const char** chosen) {
    // The hint is read only when the caller passes null. An empty name skips the hint and goes
    // straight to automatic choice, as does an empty or unset hint.
    if (!driver_name) driver_name = NUV_GetHint("NUV_VIDEODRIVER");
    if (driver_name && *driver_name) {
        VideoDevice* dev = create_named(driver_name, chosen);
        if (!dev) NUV_SetError("%s not available", driver_name);
        return dev;
    }
    VideoDevice* dev = create_any(chosen);
    if (!dev) {
        if (driver_name)
            NUV_SetError("%s not available", driver_name);
        else
            NUV_SetError("No available video device");
    }
    return dev;
}

void free_displays(VideoDevice* dev) {
    for (int i = 0; i < dev->num_displays; ++i) {
        VideoDisplay* display = &dev->displays[i];
        // ResetDisplayModes takes an index, not a record, so the display array and its count must
        // stay in place until this loop is done.
        ResetDisplayModes(i);
        NUV_free(display->desktop_mode.driverdata);
        display->desktop_mode.driverdata = nullptr;
        NUV_free(display->driverdata);
        display->driverdata = nullptr;
    }
    for (int i = 0; i < dev->num_displays; ++i) NUV_free(dev->displays[i].name);
    NUV_free(dev->displays);
    dev->displays = nullptr;
    dev->num_displays = 0;
}

}  // namespace

VideoDevice* GetVideoDevice() { return g_device; }

bool OnVideoThread() { return g_device && NUV_ThreadID() == g_device->thread; }

void set_test_bootstrap(const VideoBootStrap* bootstrap) { g_test_bootstrap = bootstrap; }

int video_init_named(const char* driver_name) {
    // Starting again while video runs shuts the old device down first, including its windows.
    if (g_device) video_quit_device();
    timer::ticks_init();
    if (NUV_InitSubSystem(NUV_INIT_EVENTS) < 0) return -1;
    if (input_init() < 0) {
        NUV_QuitSubSystem(NUV_INIT_EVENTS);
        return -1;
    }
    const char* chosen = nullptr;
    VideoDevice* dev = choose_device(driver_name, &chosen);
    if (!dev) {
        input_quit();
        NUV_QuitSubSystem(NUV_INIT_EVENTS);
        return -1;
    }
    // The device becomes current here because gl_reset_attributes looks it up through
    // GetVideoDevice and would return without setting any defaults if it were still null.
    g_device = dev;
    dev->name = chosen;
    dev->next_object_id = 1;
    dev->thread = NUV_ThreadID();
    gl_reset_attributes();
    dev->current_glwin_tls = NUV_TLSCreate();
    dev->current_glctx_tls = NUV_TLSCreate();
    install_window_link();
    // From here on a failure goes through video_quit_device, which undoes input, events and the
    // device together. The earlier failures unwind by hand because no device was current yet.
    if (dev->VideoInit(dev) < 0) {
        video_quit_device();
        return -1;
    }
    if (dev->num_displays == 0) {
        video_quit_device();
        // The error is set after the teardown, so nothing that runs during shutdown can replace
        // the message.
        return NUV_SetError("The video driver did not add any displays");
    }
    if (!NUV_GetHintBoolean("NUV_VIDEO_ALLOW_SCREENSAVER", NUV_FALSE)) NUV_DisableScreenSaver();
    // A driver without the query counts as having no screen keyboard, so text input starts at
    // once. With a screen keyboard it is left for a later request.
    if (!dev->HasScreenKeyboardSupport || !dev->HasScreenKeyboardSupport(dev)) start_text_input();
    return 0;
}

// Does nothing when no device is current, so a repeated call is harmless. Windows go before
// VideoQuit, while the driver still has its state, and the display records are freed after it.
void video_quit_device() {
    VideoDevice* dev = g_device;
    if (!dev) return;
    input_quit();
    NUV_QuitSubSystem(NUV_INIT_EVENTS);
    if (dev->suspend_screensaver) {
        // The hook receives only the device, so the flag must hold the new state before the call.
        dev->suspend_screensaver = false;
        if (dev->SuspendScreenSaver) dev->SuspendScreenSaver(dev);
    }
    while (dev->windows) NUV_DestroyWindow(dev->windows);
    if (dev->VideoQuit) dev->VideoQuit(dev);
    free_displays(dev);
    NUV_free(dev->clipboard_text);
    dev->clipboard_text = nullptr;
    NUV_free(dev->primary_selection_text);
    dev->primary_selection_text = nullptr;
    uninstall_window_link();
    // Cleared before the driver frees the record, so GetVideoDevice does not hand out a device
    // that is being released.
    g_device = nullptr;
    if (dev->free) dev->free(dev);
}

// What video start does for text input: the events become deliverable and
// the driver starts its input method.
void start_text_input() {
    NUV_EventState(NUV_TEXTINPUT, NUV_ENABLE);
    NUV_EventState(NUV_TEXTEDITING, NUV_ENABLE);
    if (g_device && g_device->StartTextInput) g_device->StartTextInput(g_device);
}

int get_yuv_mode() { return g_yuv_mode.load(std::memory_order_relaxed); }
void set_yuv_mode(int mode) { g_yuv_mode.store(mode, std::memory_order_relaxed); }

int bootstrap_count() { return kBootstrapCount; }
const char* bootstrap_name(int index) {
    // Only the built-in list is indexed, so a test driver does not show up here, and an index out
    // of range gives null.
    return index >= 0 && index < kBootstrapCount ? kBootstraps[index]->name : nullptr;
}

}  // namespace nuv::video

namespace nuv {

// Null leaves the choice to the NUV_VIDEODRIVER hint, then to the built-in order.
int video_init() { return video::video_init_named(nullptr); }
void video_quit() { video::video_quit_device(); }

void video_pump_events() {
    VideoDevice* dev = video::GetVideoDevice();
    if (dev && dev->PumpEvents) dev->PumpEvents(dev);
}

}  // namespace nuv
