// The rarer window calls: gamma and brightness, opacity, modality, hit
// testing, flashing, platform handles, shaped windows and the application
// life-cycle entry points.
#include <cstring>

#include "events/events_internal.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Carries out the less common window requests, mostly by validating the window, checking that the
// driver offers the hook and forwarding the call. Settings such as gamma, opacity and hit testing
// are also kept in the window record, so getters can answer from it. Shaped windows are ordinary
// hidden windows with a shaper attached, and need a successful NUV_SetWindowShape before they
// count as having a shape. The life-cycle functions turn platform notices into window and
// application events.
constexpr int kRampEntries = 256;
// Three channels of 256 two-byte entries, 1536 bytes, stored as all red, then all green, then all
// blue.
constexpr size_t kRampBytes = 3 * kRampEntries * sizeof(uint16_t);

void identity_ramp(uint16_t* ramp) {
    for (int channel = 0; channel < 3; ++channel) {
        // Multiplying by 257 spreads 0 to 255 over the full 16-bit range: 0 stays 0, 128 becomes
        // 32896 and 255 becomes 65535.
        for (int i = 0; i < kRampEntries; ++i) ramp[channel * kRampEntries + i] = uint16_t(i * 257);
    }
}

// The ramp the display had before the window first changed it.
void read_current_ramp(VideoDevice* dev, NUV_Window* window, uint16_t* ramp) {
    // If the driver cannot report a ramp, or fails to, the identity ramp stands in, so the caller
    // always gets a filled buffer.
    if (!dev->GetWindowGammaRamp || dev->GetWindowGammaRamp(dev, window, ramp) < 0)
        identity_ramp(ramp);
}

template <class Fn>
void for_each_window(Fn fn) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return;
    // The next pointer is read after fn returns, so fn must not destroy the window it is given.
    for (NUV_Window* window = dev->windows; window; window = window->next) fn(window);
}

}  // namespace

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC int NUV_SetWindowGammaRamp(NUV_Window* window, const uint16_t* red,
                                        const uint16_t* green, const uint16_t* blue) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!dev->SetWindowGammaRamp) return unsupported();
    // The first change allocates both tables and keeps the current ramp as saved_gamma. They are
    // stored only once both exist, so a window has either both or neither, and testing gamma alone
    // is enough.
    if (!window->gamma) {
        auto* gamma = static_cast<uint16_t*>(NUV_malloc(kRampBytes));
        auto* saved = static_cast<uint16_t*>(NUV_malloc(kRampBytes));
        if (!gamma || !saved) {
            NUV_free(gamma);
            NUV_free(saved);
            return out_of_memory();
        }
        read_current_ramp(dev, window, saved);
        // Starting from the current ramp gives sensible values to channels the caller leaves null.
        std::memcpy(gamma, saved, kRampBytes);
        window->gamma = gamma;
        window->saved_gamma = saved;
    }
    const uint16_t* channels[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        if (channels[c])
            std::memcpy(window->gamma + c * kRampEntries, channels[c], kRampEntries * sizeof(uint16_t));
    }
    // The ramp goes to the driver only while the window has input focus. Otherwise it is just
    // stored, and the call still reports success.
    if (window->flags & NUV_WINDOW_INPUT_FOCUS) return dev->SetWindowGammaRamp(dev, window, window->gamma);
    return 0;
}

NUV_DECLSPEC int NUV_GetWindowGammaRamp(NUV_Window* window, uint16_t* red, uint16_t* green,
                                        uint16_t* blue) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    uint16_t current[3 * kRampEntries];
    // A ramp set on this window is returned even if it has not been sent to the driver; without
    // one, the driver is asked.
    if (window->gamma)
        std::memcpy(current, window->gamma, kRampBytes);
    else
        read_current_ramp(dev, window, current);
    uint16_t* outputs[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        if (outputs[c])
            std::memcpy(outputs[c], current + c * kRampEntries, kRampEntries * sizeof(uint16_t));
    }
    return 0;
}

// Brightness is turned into one ramp used for all three channels, so it replaces any gamma ramp
// set earlier. The value is recorded only if that succeeds.
NUV_DECLSPEC int NUV_SetWindowBrightness(NUV_Window* window, float brightness) {
    if (!checked_device(window)) return -1;
    uint16_t ramp[kRampEntries];
    NUV_CalculateGammaRamp(brightness, ramp);
    const int status = NUV_SetWindowGammaRamp(window, ramp, ramp, ramp);
    if (status == 0) window->brightness = brightness;
    return status;
}

NUV_DECLSPEC float NUV_GetWindowBrightness(NUV_Window* window) {
    return checked_device(window) ? window->brightness : 1.0f;
}

NUV_DECLSPEC int NUV_SetWindowOpacity(NUV_Window* window, float opacity) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!dev->SetWindowOpacity) return unsupported();
    // Out-of-range values are clamped rather than refused: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    // The clamped value is what gets recorded, and only after the driver accepts it.
    if (opacity < 0.0f) opacity = 0.0f;
    if (opacity > 1.0f) opacity = 1.0f;
    const int status = dev->SetWindowOpacity(dev, window, opacity);
    if (status == 0) window->opacity = opacity;
    return status;
}

NUV_DECLSPEC int NUV_GetWindowOpacity(NUV_Window* window, float* out_opacity) {
    if (!checked_device(window)) return -1;
    if (out_opacity) *out_opacity = window->opacity;
    return 0;
}

NUV_DECLSPEC int NUV_SetWindowModalFor(NUV_Window* modal_window, NUV_Window* parent_window) {
    VideoDevice* dev = checked_device(modal_window);
    // Both windows must be valid before the driver sees either.
    if (!dev || !checked_device(parent_window)) return -1;
    if (!dev->SetWindowModalFor) return unsupported();
    return dev->SetWindowModalFor(dev, modal_window, parent_window);
}

NUV_DECLSPEC int NUV_SetWindowHitTest(NUV_Window* window, NUV_HitTest callback,
                                      void* callback_data) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!dev->SetWindowHitTest) return unsupported();
    // The driver learns only whether a callback exists. It is asked first, so a refusal leaves the
    // previous callback and its data in force; once stored, the callback also tells RecreateWindow
    // to switch hit testing on again.
    if (dev->SetWindowHitTest(window, callback != nullptr) == -1) return -1;
    window->hit_test = callback;
    window->hit_test_data = callback_data;
    return 0;
}

NUV_DECLSPEC int NUV_FlashWindow(NUV_Window* window, NUV_FlashOperation operation) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!dev->FlashWindow) return unsupported();
    return dev->FlashWindow(dev, window, operation);
}

NUV_DECLSPEC void* NUV_GetWindowICCProfile(NUV_Window* window, size_t* size) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return nullptr;
    if (!dev->GetWindowICCProfile) {
        unsupported();
        return nullptr;
    }
    return dev->GetWindowICCProfile(dev, window, size);
}

NUV_DECLSPEC uint32_t NUV_GetWindowPixelFormat(NUV_Window* window) {
    if (!checked_device(window)) return uint32_t(NUV_PIXELFORMAT_UNKNOWN);
    VideoDisplay* display = GetDisplayForWindow(window);
    // The format is that of the display's current mode, so it can change when the window moves to
    // another display.
    return display ? display->current_mode.format : uint32_t(NUV_PIXELFORMAT_UNKNOWN);
}

NUV_DECLSPEC NUV_bool NUV_GetWindowWMInfo(NUV_Window* window, NUV_SysWMinfo* info) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return NUV_FALSE;
    if (!info) {
        invalid_param("info");
        return NUV_FALSE;
    }
    // Set before the driver is asked, so a driver without this hook leaves the caller with an
    // unknown subsystem rather than a stale one.
    info->subsystem = NUV_SYSWM_UNKNOWN;
    if (!dev->GetWindowWMInfo) {
        unsupported();
        return NUV_FALSE;
    }
    return dev->GetWindowWMInfo(dev, window, info) ? NUV_TRUE : NUV_FALSE;
}

NUV_DECLSPEC NUV_Window* NUV_CreateShapedWindow(const char* title, unsigned int x, unsigned int y,
                                                unsigned int w, unsigned int h, uint32_t flags) {
    // Resizing, maximising and fullscreen are removed from the request, and the window starts
    // hidden so that a shape can be set before it is shown.
    flags &= ~uint32_t(NUV_WINDOW_RESIZABLE | NUV_WINDOW_MAXIMIZED | NUV_WINDOW_FULLSCREEN_DESKTOP);
    flags |= NUV_WINDOW_HIDDEN;
    NUV_Window* window = NUV_CreateWindow(title, int(x), int(y), int(w), int(h), flags);
    if (!window) return nullptr;
    VideoDevice* dev = GetVideoDevice();
    // If the driver offers no shaper or fails to make one, the plain window is still returned;
    // NUV_IsShapedWindow tells the two apart.
    if (dev->shape_driver.CreateShaper) {
        window->shaper = dev->shape_driver.CreateShaper(window);
        if (window->shaper) {
            window->shaper->userx = x;
            window->shaper->usery = y;
            window->shaper->mode.mode = NUV_SHAPEMODE_DEFAULT;
            window->shaper->mode.parameters.binarizationCutoff = 1;
            window->shaper->hasshape = false;
        }
    }
    return window;
}

NUV_DECLSPEC NUV_bool NUV_IsShapedWindow(const NUV_Window* window) {
    return window && window->shaper ? NUV_TRUE : NUV_FALSE;
}

NUV_DECLSPEC int NUV_SetWindowShape(NUV_Window* window, NUV_Surface* shape,
                                    NUV_WindowShapeMode* shape_mode) {
    if (!IsValidWindow(window) || !window->shaper) return NUV_NONSHAPEABLE_WINDOW;
    if (!shape) return NUV_INVALID_SHAPE_ARGUMENT;
    VideoDevice* dev = GetVideoDevice();
    // A null mode keeps the one already stored in the shaper.
    if (shape_mode) window->shaper->mode = *shape_mode;
    if (!dev->shape_driver.SetWindowShape) return unsupported();
    const int result = dev->shape_driver.SetWindowShape(window->shaper, shape, shape_mode);
    // Set on the first success and not cleared by a later failure.
    if (result == 0) window->shaper->hasshape = true;
    return result;
}

NUV_DECLSPEC int NUV_GetShapedWindowMode(NUV_Window* window, NUV_WindowShapeMode* shape_mode) {
    if (!IsValidWindow(window) || !window->shaper) return NUV_NONSHAPEABLE_WINDOW;
    // A null output turns the call into a test for whether a shape has been set. With an output,
    // the mode is returned even if no shape was set yet.
    if (!shape_mode) return window->shaper->hasshape ? 0 : NUV_WINDOW_LACKS_SHAPE;
    *shape_mode = window->shaper->mode;
    return 0;
}

NUV_DECLSPEC void NUV_OnApplicationWillTerminate(void) { events::send_app_event(NUV_APP_TERMINATING); }

NUV_DECLSPEC void NUV_OnApplicationDidReceiveMemoryWarning(void) {
    events::send_app_event(NUV_APP_LOWMEMORY);
}

// Windows lose focus and are minimised before the application event is sent;
// NUV_OnApplicationDidBecomeActive uses the reverse order.
NUV_DECLSPEC void NUV_OnApplicationWillResignActive(void) {
    for_each_window([](NUV_Window* window) {
        SendWindowEvent(window, NUV_WINDOWEVENT_FOCUS_LOST, 0, 0);
        SendWindowEvent(window, NUV_WINDOWEVENT_MINIMIZED, 0, 0);
    });
    events::send_app_event(NUV_APP_WILLENTERBACKGROUND);
}

NUV_DECLSPEC void NUV_OnApplicationDidEnterBackground(void) {
    events::send_app_event(NUV_APP_DIDENTERBACKGROUND);
}

NUV_DECLSPEC void NUV_OnApplicationWillEnterForeground(void) {
    events::send_app_event(NUV_APP_WILLENTERFOREGROUND);
}

NUV_DECLSPEC void NUV_OnApplicationDidBecomeActive(void) {
    // The application event goes first, so it is sent before any window reports focus or
    // restoration.
    events::send_app_event(NUV_APP_DIDENTERFOREGROUND);
    for_each_window([](NUV_Window* window) {
        SendWindowEvent(window, NUV_WINDOWEVENT_FOCUS_GAINED, 0, 0);
        SendWindowEvent(window, NUV_WINDOWEVENT_RESTORED, 0, 0);
    });
}

}  // extern "C"
