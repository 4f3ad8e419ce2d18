#include "video/offscreen/offscreen_window.h"

#include "internal.h"

namespace nuv::video::offscreen {

int create_window(VideoDevice* dev, NUV_Window* window) {
    auto* data = static_cast<OffscreenWindow*>(NUV_calloc(1, sizeof(OffscreenWindow)));
    if (!data) return out_of_memory();
    data->owner = window;
    window->driverdata = data;
    // There is no screen to place a window on, so "anywhere" is the origin.
    if (window->x == int(NUV_WINDOWPOS_UNDEFINED)) window->x = 0;
    if (window->y == int(NUV_WINDOWPOS_UNDEFINED)) window->y = 0;
    if (!(window->flags & NUV_WINDOW_OPENGL)) return 0;
    // A GL window needs a loaded EGL layer for its pbuffer surface.
    if (!dev->egl_data) return NUV_SetError("Cannot create an OPENGL window invalid egl_data");
    return NUV_SetError("Failed to created an offscreen surface (EGL display: %p)", nullptr);
}

void destroy_window(VideoDevice*, NUV_Window* window) {
    auto* data = static_cast<OffscreenWindow*>(window->driverdata);
    // The pbuffer surface, once there is one, is destroyed here through the
    // EGL layer.
    NUV_free(data);
    window->driverdata = nullptr;
}

}  // namespace nuv::video::offscreen
