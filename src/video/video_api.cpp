// Exported calls about the driver list, start-up, the screen saver and the
// YUV conversion mode.
#include "video/video_core.h"

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC int NUV_GetNumVideoDrivers(void) { return bootstrap_count(); }

NUV_DECLSPEC const char* NUV_GetVideoDriver(int index) { return bootstrap_name(index); }

NUV_DECLSPEC int NUV_VideoInit(const char* driver_name) {
    return guarded(-1, [&] { return video_init_named(driver_name); });
}

NUV_DECLSPEC void NUV_VideoQuit(void) {
    guarded_void([] { video_quit_device(); });
}

NUV_DECLSPEC const char* NUV_GetCurrentVideoDriver(void) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        return nullptr;
    }
    // This is the name from the driver row that made the device, not the text asked for, so its
    // letter case may differ from the request.
    return dev->name;
}

NUV_DECLSPEC NUV_bool NUV_IsScreenSaverEnabled(void) {
    VideoDevice* dev = GetVideoDevice();
    // Without a device nothing is holding the screen saver back, so the answer is true.
    return !dev || !dev->suspend_screensaver;
}

NUV_DECLSPEC void NUV_EnableScreenSaver(void) {
    VideoDevice* dev = GetVideoDevice();
    // Returning when nothing would change means the driver hook runs only on a real switch. The
    // flag is kept even if the driver has no hook.
    if (!dev || !dev->suspend_screensaver) return;
    dev->suspend_screensaver = false;
    if (dev->SuspendScreenSaver) dev->SuspendScreenSaver(dev);
}

NUV_DECLSPEC void NUV_DisableScreenSaver(void) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev || dev->suspend_screensaver) return;
    dev->suspend_screensaver = true;
    // The same hook serves both directions and reads the wish from suspend_screensaver, which is
    // why the flag is set first.
    if (dev->SuspendScreenSaver) dev->SuspendScreenSaver(dev);
}

NUV_DECLSPEC void NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_MODE mode) { set_yuv_mode(mode); }

NUV_DECLSPEC NUV_YUV_CONVERSION_MODE NUV_GetYUVConversionMode(void) {
    return NUV_YUV_CONVERSION_MODE(get_yuv_mode());
}

NUV_DECLSPEC NUV_YUV_CONVERSION_MODE NUV_GetYUVConversionModeForResolution(int width, int height) {
    (void)width;
    const int mode = get_yuv_mode();
    if (mode != NUV_YUV_CONVERSION_AUTOMATIC) return NUV_YUV_CONVERSION_MODE(mode);
    // Automatic mode decides by height alone: 576 rows still give BT.601, and 577 or more give
    // BT.709.
    return height <= 576 ? NUV_YUV_CONVERSION_BT601 : NUV_YUV_CONVERSION_BT709;
}

}  // extern "C"
