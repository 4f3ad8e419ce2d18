#include "video/dummy/headless_framebuffer.h"

#include <unistd.h>

#include "internal.h"
#include "NUV_surface.h"

namespace nuv::video::headless {

namespace {

// Frames land in the current directory. A relative name given to
// NUV_RWFromFile would be looked up in the app's internal storage and then
// among its read-only assets instead.
NUV_RWops* open_in_current_dir(const char* name) {
    char dir[4096];
    if (!getcwd(dir, sizeof dir)) return nullptr;
    char path[4096 + 128];
    NUV_snprintf(path, sizeof path, "%s/%s", dir, name);
    return NUV_RWFromFile(path, "wb");
}

}  // namespace

void destroy_framebuffer(NUV_Window* window) {
    auto* surface = static_cast<NUV_Surface*>(NUV_SetWindowData(window, kSurfaceName, nullptr));
    NUV_FreeSurface(surface);
}

int create_framebuffer(NUV_Window* window, uint32_t* format, void** pixels, int* pitch) {
    // A resize re-creates the framebuffer; the old surface goes first.
    destroy_framebuffer(window);
    int w = 0, h = 0;
    NUV_GetWindowSizeInPixels(window, &w, &h);
    NUV_Surface* surface = NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, NUV_PIXELFORMAT_RGB888);
    if (!surface) return -1;
    NUV_SetWindowData(window, kSurfaceName, surface);
    *format = NUV_PIXELFORMAT_RGB888;
    *pixels = surface->pixels;
    *pitch = surface->pitch;
    return 0;
}

int update_framebuffer(NUV_Window* window, const FrameDump& dump) {
    auto* surface = static_cast<NUV_Surface*>(NUV_GetWindowData(window, kSurfaceName));
    if (!surface) return NUV_SetError("%s", dump.missing_surface_error);
    // An environment switch rather than a hint, so that a test harness can
    // turn dumps on for a program it does not control.
    if (NUV_getenv(dump.save_frames_env)) {
        const int32_t frame = dump.counter->fetch_add(1) + 1;
        char name[128];
        NUV_snprintf(name, sizeof name, "NUV_window%u-%8.8d.bmp", NUV_GetWindowID(window),
                     int(frame));
        // A frame that cannot be written does not fail the presentation.
        NUV_SaveBMP_RW(surface, open_in_current_dir(name), 1);
    }
    return 0;
}

int add_fake_display(const NUV_DisplayMode& listed) {
    VideoDisplay display{};
    display.desktop_mode = kFakeMode;
    display.current_mode = kFakeMode;
    if (AddVideoDisplay(&display, false) < 0) return -1;
    AddDisplayMode(&GetVideoDevice()->displays[0], &listed);
    return 0;
}

}  // namespace nuv::video::headless
