// The window surface emulated with a streaming texture of an accelerated
// renderer: the application draws into plain memory, and every surface
// update uploads the touched rows, copies the texture and presents.
#include "NUV_hints.h"
#include "NUV_video.h"
#include "render/render_frontend.h"
#include "video/surface_internal.h"
#include "video/video_internal.h"

namespace nuv::render {

namespace {

// Backs a window's drawing memory with a streaming texture. create_framebuffer finds or builds a
// WindowTextureData stored in the window's data, then replaces its texture and pixel block.
// update_framebuffer depends on that record: it uploads from the block, copies the texture and
// presents. destroy_framebuffer detaches the record and frees it. The renderer survives each
// re-creation, while the texture and pixels do not.
constexpr const char* kWindowTextureData = "_NUV_WindowTextureData";

// Owns the renderer, the texture and the pixel block. It starts zeroed, so a null texture or
// pixels means that piece has not been made yet.
struct WindowTextureData {
    NUV_Renderer* renderer;
    NUV_Texture* texture;
    void* pixels;
    int pitch;
    int bytes_per_pixel;
};

// A hint value that names a driver rather than saying yes or no.
bool names_driver(const char* hint) {
    // Only the first character is compared with 0 and 1. "software" does not count as a driver
    // name either, so it leads to the accelerated search.
    return hint && *hint && hint[0] != '0' && hint[0] != '1' &&
           NUV_strcasecmp(hint, "true") != 0 && NUV_strcasecmp(hint, "false") != 0 &&
           NUV_strcasecmp(hint, "software") != 0;
}

NUV_Renderer* create_requested(NUV_Window* window, const char* name) {
    const NUV_RenderDriver* driver = FindRenderDriver(name);
    NUV_Renderer* renderer = driver ? CreateRendererWithDriver(window, driver, 0) : nullptr;
    if (!renderer) {
        NUV_SetError("Requested renderer for NUV_FRAMEBUFFER_ACCELERATION is not available");
    }
    return renderer;
}

NUV_Renderer* try_accelerated(NUV_Window* window, const NUV_RenderDriver* driver) {
    if (!driver || NUV_strcasecmp(driver->info.name, "software") == 0) return nullptr;
    NUV_Renderer* renderer = CreateRendererWithDriver(window, driver, 0);
    // A driver can create a renderer that lacks the accelerated flag; it is destroyed here so that
    // the caller can try the next driver on the same window.
    if (renderer && !(renderer->info.flags & NUV_RENDERER_ACCELERATED)) {
        NUV_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    return renderer;
}

NUV_Renderer* create_accelerated(NUV_Window* window) {
    NUV_Renderer* renderer = try_accelerated(window, GetTestRenderDriver());
    for (int i = 0; !renderer && i < kNumRenderDrivers; ++i) {
        renderer = try_accelerated(window, GetRenderDriver(i));
    }
    if (!renderer) NUV_SetError("No hardware accelerated renderers available");
    return renderer;
}

// Prefers the first format that is neither FourCC nor alpha, looking at no more than 16 entries.
// If none qualifies, the first listed format is used whatever its kind.
uint32_t framebuffer_format(const NUV_RendererInfo& info) {
    for (uint32_t i = 0; i < info.num_texture_formats && i < 16; ++i) {
        const uint32_t format = info.texture_formats[i];
        if (!NUV_ISPIXELFORMAT_FOURCC(format) && !NUV_ISPIXELFORMAT_ALPHA(format)) return format;
    }
    return info.texture_formats[0];
}

int create_framebuffer(VideoDevice*, NUV_Window* window, uint32_t* format, void** pixels,
                       int* pitch) {
    auto* data = static_cast<WindowTextureData*>(NUV_GetWindowData(window, kWindowTextureData));
    if (!data) {
        const char* hint = NUV_GetHint("NUV_FRAMEBUFFER_ACCELERATION");
        NUV_Renderer* renderer =
            names_driver(hint) ? create_requested(window, hint) : create_accelerated(window);
        if (!renderer) return -1;
        data = static_cast<WindowTextureData*>(NUV_calloc(1, sizeof(WindowTextureData)));
        if (!data) {
            NUV_DestroyRenderer(renderer);
            return out_of_memory();
        }
        data->renderer = renderer;
        // Attached before the texture exists, so if a later step fails the renderer stays
        // reachable for the next call or for destroy_framebuffer.
        NUV_SetWindowData(window, kWindowTextureData, data);
    }
    // Re-creation invalidates the pixel pointer handed out by the previous call. Both fields are
    // cleared so that an early return below leaves nothing to be freed twice.
    if (data->texture) NUV_DestroyTexture(data->texture);
    data->texture = nullptr;
    NUV_free(data->pixels);
    data->pixels = nullptr;

    const uint32_t texture_format = framebuffer_format(data->renderer->info);
    int w = 0, h = 0;
    NUV_GetWindowSizeInPixels(window, &w, &h);
    data->texture =
        NUV_CreateTexture(data->renderer, texture_format, NUV_TEXTUREACCESS_STREAMING, w, h);
    if (!data->texture) return -1;
    data->bytes_per_pixel = NUV_BYTESPERPIXEL(texture_format);
    // Rounds each row up to a multiple of 4 bytes: 101 pixels of 3 bytes give 303, and (303 + 3) &
    // ~3 is 304.
    const int64_t row = (int64_t{w} * data->bytes_per_pixel + 3) & ~int64_t{3};
    // The row is tested first, which keeps row * h within 64 bits; the total must also fit a
    // 32-bit int.
    if (row > INT32_MAX || row * h > int64_t{INT32_MAX}) return out_of_memory();
    data->pitch = static_cast<int>(row);
    data->pixels = NUV_malloc(static_cast<size_t>(row * h));
    if (!data->pixels) return out_of_memory();
    *format = texture_format;
    *pixels = data->pixels;
    *pitch = data->pitch;
    return 0;
}

int update_framebuffer(VideoDevice*, NUV_Window* window, const NUV_Rect* rects, int numrects) {
    auto* data = static_cast<WindowTextureData*>(NUV_GetWindowData(window, kWindowTextureData));
    if (!data || !data->texture) return NUV_SetError("No window texture data");
    NUV_Rect span;
    if (!nuv::video::SpanEnclosingRect(data->texture->w, data->texture->h, numrects, rects,
                                       &span)) {
        return 0;
    }
    // Steps to the span's first pixel: with a pitch of 304 and 3 bytes per pixel, y = 2 and x = 4
    // give 608 + 12 = 620.
    const auto* src = static_cast<const uint8_t*>(data->pixels) +
                      static_cast<ptrdiff_t>(span.y) * data->pitch +
                      static_cast<ptrdiff_t>(span.x) * data->bytes_per_pixel;
    if (NUV_UpdateTexture(data->texture, &span, src, data->pitch) < 0) return -1;
    if (NUV_RenderCopy(data->renderer, data->texture, nullptr, nullptr) < 0) return -1;
    NUV_RenderPresent(data->renderer);
    return 0;
}

void destroy_framebuffer(VideoDevice*, NUV_Window* window) {
    // Clearing the window's entry returns the old record, so a repeated call finds null and stops.
    // The texture goes before the renderer that made it.
    auto* data =
        static_cast<WindowTextureData*>(NUV_SetWindowData(window, kWindowTextureData, nullptr));
    if (!data) return;
    if (data->texture) NUV_DestroyTexture(data->texture);
    if (data->renderer) NUV_DestroyRenderer(data->renderer);
    NUV_free(data->pixels);
    NUV_free(data);
}

constexpr nuv::video::TextureFramebufferProvider kProvider = {
    create_framebuffer, update_framebuffer, destroy_framebuffer};

// The video core looks for the provider when a window surface is first
// made; installing it at load time needs no start-up order.
struct InstallProvider {
    InstallProvider() { nuv::video::set_texture_framebuffer_provider(&kProvider); }
} g_install_provider;

}  // namespace

}  // namespace nuv::render
