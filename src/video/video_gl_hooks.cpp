// GL bookkeeping that windows need before the GL front end exists: the
// attribute defaults and the load count of the GL library.
#include "video/video_core.h"

namespace nuv::video {

int gl_load_library(const char* path) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return not_initialized();
    // Later loads only raise the count and ignore path, since the library is already there. Two
    // loads therefore need two unloads before the driver releases it.
    if (dev->gl_config.driver_loaded) {
        ++dev->gl_config.driver_loaded;
        return 0;
    }
    if (!dev->GL_LoadLibrary) return unsupported();
    if (dev->GL_LoadLibrary(dev, path) < 0) return -1;
    // The count is set only after the driver succeeds, so a failed load leaves it at 0 and the
    // next call tries again.
    dev->gl_config.driver_loaded = 1;
    return 0;
}

void gl_unload_library() {
    VideoDevice* dev = GetVideoDevice();
    // Surplus unloads stop here, so the count cannot fall below zero.
    if (!dev || dev->gl_config.driver_loaded <= 0) return;
    if (--dev->gl_config.driver_loaded == 0 && dev->GL_UnloadLibrary) dev->GL_UnloadLibrary(dev);
}

// Needs a current device. The load count is left alone, so resetting the attributes does not
// affect a loaded library.
void gl_reset_attributes() {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) return;
    GLConfig& c = dev->gl_config;
    c.red_size = 3;
    c.green_size = 3;
    c.blue_size = 2;
    c.alpha_size = 0;
    c.buffer_size = 0;
    c.double_buffer = 1;
    c.depth_size = 16;
    c.stencil_size = 0;
    c.accum_red_size = c.accum_green_size = c.accum_blue_size = c.accum_alpha_size = 0;
    c.stereo = 0;
    c.multisamplebuffers = 0;
    c.multisamplesamples = 0;
    c.accelerated = -1;
    c.retained_backing = 1;
    c.major_version = 2;
    c.minor_version = 0;
    c.flags = 0;
    c.profile_mask = 4;  // ES
    c.share_with_current_context = 0;
    c.framebuffer_srgb_capable = 0;
    c.release_behavior = 1;
    c.reset_notification = 0;
    c.no_error = 0;
    c.floatbuffers = 0;
    // This runs last so that the driver can replace the ES 2.0 profile and version set above.
    if (dev->GL_DefaultProfileConfig)
        dev->GL_DefaultProfileConfig(dev, &c.profile_mask, &c.major_version, &c.minor_version);
}

}  // namespace nuv::video
