// The window surface: a surface over a framebuffer that the driver, or a
// renderer texture standing in for one, shows on screen.
#include "NUV_hints.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Gives each window a surface whose pixels come from a framebuffer, and pushes changed rectangles
// to the screen. The first surface request on a device decides whether the driver's framebuffer
// functions stay or those of this process-wide provider replace them. The surface is then cached
// until a resize clears surface_valid, after which callers must fetch it again before they can
// update. The window owns the surface, so callers do not free it.
const TextureFramebufferProvider* g_texture_provider = nullptr;

// "0...", "false" and "software" keep the driver's own framebuffer.
bool acceleration_refused() {
    const char* hint = NUV_GetHint("NUV_FRAMEBUFFER_ACCELERATION");
    return hint && (hint[0] == '0' || NUV_strcasecmp(hint, "false") == 0 ||
                    NUV_strcasecmp(hint, "software") == 0);
}

// Chosen once per device: a renderer texture replaces the driver's
// framebuffer when one can be made.
void choose_framebuffer_provider(VideoDevice* dev, NUV_Window* window) {
    if (dev->checked_texture_framebuffer) return;
    // Set before the attempt, so a refusal or failure is final for this device and is not tried
    // again for every window.
    dev->checked_texture_framebuffer = true;
    if (acceleration_refused() || dev->is_dummy || !g_texture_provider) return;
    uint32_t format;
    void* pixels;
    int pitch;
    // This first create is a trial whose outputs are dropped. create_window_framebuffer calls
    // create again for the same window, so a provider has to accept that.
    if (g_texture_provider->create(dev, window, &format, &pixels, &pitch) < 0) return;
    // The three functions are replaced together, so a framebuffer is updated and destroyed by the
    // side that created it.
    dev->CreateWindowFramebuffer = g_texture_provider->create;
    dev->UpdateWindowFramebuffer = g_texture_provider->update;
    dev->DestroyWindowFramebuffer = g_texture_provider->destroy;
}

NUV_Surface* create_window_framebuffer(VideoDevice* dev, NUV_Window* window) {
    int w = 0;
    int h = 0;
    NUV_GetWindowSizeInPixels(window, &w, &h);
    choose_framebuffer_provider(dev, window);
    // Tested after the choice, which may have filled in these pointers. Requiring the update
    // function here lets NUV_UpdateWindowSurfaceRects call it without a null check.
    if (!dev->CreateWindowFramebuffer || !dev->UpdateWindowFramebuffer) {
        unsupported();
        return nullptr;
    }
    uint32_t format = 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (dev->CreateWindowFramebuffer(dev, window, &format, &pixels, &pitch) < 0) return nullptr;
    int bpp;
    uint32_t rmask, gmask, bmask, amask;
    if (!NUV_PixelFormatEnumToMasks(format, &bpp, &rmask, &gmask, &bmask, &amask)) return nullptr;
    return NUV_CreateRGBSurfaceFrom(pixels, w, h, bpp, pitch, rmask, gmask, bmask, amask);
}

}  // namespace

void set_texture_framebuffer_provider(const TextureFramebufferProvider* provider) {
    g_texture_provider = provider;
}

void destroy_window_surface(VideoDevice* dev, NUV_Window* window) {
    if (window->surface) {
        // NUV_GetWindowSurface set this flag to keep callers from freeing the surface, so it has
        // to come off before the window frees it.
        window->surface->flags &= ~uint32_t(NUV_DONTFREE);
        NUV_FreeSurface(window->surface);
        window->surface = nullptr;
        window->surface_valid = false;
    }
    // Runs after the surface that uses the pixels is gone, and also without a surface, since a
    // framebuffer can exist when making the surface failed.
    if (dev->DestroyWindowFramebuffer) dev->DestroyWindowFramebuffer(dev, window);
}

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC NUV_bool NUV_HasWindowSurface(NUV_Window* window) {
    // Tells whether a surface exists, not whether it is current: after a resize this stays true.
    return checked_device(window) && window->surface;
}

NUV_DECLSPEC NUV_Surface* NUV_GetWindowSurface(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return nullptr;
    // The same pointer is returned until a resize. The next call then frees the old surface, so
    // callers must not hold on to it.
    if (window->surface_valid) return window->surface;
    if (window->surface) {
        window->surface->flags &= ~uint32_t(NUV_DONTFREE);
        NUV_FreeSurface(window->surface);
        window->surface = nullptr;
    }
    window->surface = create_window_framebuffer(dev, window);
    if (window->surface) {
        // Set only on success, so after a failure the next call tries again.
        window->surface_valid = true;
        window->surface->flags |= NUV_DONTFREE;
    }
    return window->surface;
}

NUV_DECLSPEC int NUV_UpdateWindowSurfaceRects(NUV_Window* window, const NUV_Rect* rects,
                                              int numrects) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (!window->surface_valid)
        return NUV_SetError(
            "Window surface is invalid, please call NUV_GetWindowSurface() to get a new surface");
    if (numrects < 0) return invalid_param("numrects");
    // A null list is accepted as long as the count is 0.
    if (numrects > 0 && !rects) return invalid_param("rects");
    return dev->UpdateWindowFramebuffer(dev, window, rects, numrects);
}

NUV_DECLSPEC int NUV_UpdateWindowSurface(NUV_Window* window) {
    if (!checked_device(window)) return -1;
    // The surface is measured in pixels and can be larger than the window: 800 x 600 units may
    // need a 1600 x 1200 rectangle. The window size only fills in when there is no surface, and
    // the call below then reports the error.
    const NUV_Rect full = {0, 0, window->surface ? window->surface->w : window->w,
                           window->surface ? window->surface->h : window->h};
    return NUV_UpdateWindowSurfaceRects(window, &full, 1);
}

NUV_DECLSPEC int NUV_DestroyWindowSurface(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    destroy_window_surface(dev, window);
    return 0;
}

}  // extern "C"
