// Offscreen windows: each owns a record in its driver-data slot that will
// carry its EGL pbuffer surface.
#ifndef NUV_SRC_VIDEO_OFFSCREEN_OFFSCREEN_WINDOW_H_
#define NUV_SRC_VIDEO_OFFSCREEN_OFFSCREEN_WINDOW_H_

#include "video/video_internal.h"

namespace nuv::video::offscreen {

struct OffscreenWindow {
    NUV_Window* owner;
    void* egl_surface;  // EGLSurface; null for windows without NUV_WINDOW_OPENGL
};

int create_window(VideoDevice* dev, NUV_Window* window);
void destroy_window(VideoDevice* dev, NUV_Window* window);

}  // namespace nuv::video::offscreen

#endif
