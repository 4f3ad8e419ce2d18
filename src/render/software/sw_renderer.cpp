// The software back end: a renderer that draws into a surface with the
// CPU. Textures are surfaces; this file holds creation, the queue
// operations that write vertex records, and the texture operations.
#include <algorithm>

#include "NUV_hints.h"
#include "NUV_stdinc.h"
#include "NUV_video.h"
#include "internal.h"
#include "render/software/sw_internal.h"

namespace nuv::render::sw {
namespace {

// Every record is a whole number of 32-bit fields, so this never pads; it
// lets the queue runner read the integer records in place.
constexpr size_t kRecordAlignment = alignof(int32_t);

RenderData* data_of(NUV_Renderer* renderer) {
    return static_cast<RenderData*>(renderer->driverdata);
}

// After a size change the cached window surface no longer fits the window. Clearing both pointers
// makes current_surface fetch a new one on its next call; other events change nothing.
void window_event(NUV_Renderer* renderer, const NUV_WindowEvent* event) {
    if (event->event == NUV_WINDOWEVENT_SIZE_CHANGED) {
        RenderData* data = data_of(renderer);
        data->surface = nullptr;
        data->window = nullptr;
    }
}

// Reports the current target, which may be a texture's surface. Either of w and h may be null in
// that case.
int get_output_size(NUV_Renderer* renderer, int* w, int* h) {
    RenderData* data = data_of(renderer);
    if (data->surface) {
        if (w) *w = data->surface->w;
        if (h) *h = data->surface->h;
        return 0;
    }
    // No surface is cached after a size change, so the window itself is asked; this does not fetch
    // a new surface.
    if (renderer->window) {
        NUV_GetWindowSizeInPixels(renderer->window, w, h);
        return 0;
    }
    return NUV_SetError("Software renderer doesn't have an output surface");
}

// The surface becomes the texture's driverdata, where the other texture operations find it, and
// destroy_texture frees it. On failure driverdata is left as it was.
int create_texture(NUV_Renderer*, NUV_Texture* texture) {
    int bpp;
    uint32_t rm, gm, bm, am;
    if (!NUV_PixelFormatEnumToMasks(texture->format, &bpp, &rm, &gm, &bm, &am)) {
        return NUV_SetError("Unknown texture format");
    }
    NUV_Surface* surface = NUV_CreateRGBSurface(0, texture->w, texture->h, bpp, rm, gm, bm, am);
    if (!surface) return -1;
    texture->driverdata = surface;
    // The surface starts with the modulation and blend mode the texture already has.
    NUV_SetSurfaceColorMod(surface, texture->color.r, texture->color.g, texture->color.b);
    NUV_SetSurfaceAlphaMod(surface, texture->color.a);
    NUV_SetSurfaceBlendMode(surface, texture->blend_mode);
    // Run-length encoding only pays off for opaque static content.
    if (texture->access == NUV_TEXTUREACCESS_STATIC && !surface->format->a_mask) {
        // update_texture asks NUV_MUSTLOCK before writing pixels, so a surface that needs locking
        // is handled there.
        NUV_SetSurfaceRLE(surface, 1);
    }
    return 0;
}

// Serves viewport and draw colour commands, which need no vertex data.
int queue_nothing(NUV_Renderer*, RenderCommand*) { return 0; }

// Also installed for lines, whose vertices are stored as the same records.
int queue_points(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FPoint* points,
                 int count) {
    // A negative count would turn into a huge size_t in the allocation below.
    if (count < 0) count = 0;
    uint8_t* out = static_cast<uint8_t*>(AllocateRenderVertices(
        renderer, size_t(count) * sizeof(PointRecord), kRecordAlignment, &cmd->data.draw.first));
    if (!out) return -1;
    cmd->data.draw.count = size_t(count);
    for (int i = 0; i < count; ++i, out += sizeof(PointRecord)) {
        // Truncation goes towards zero, so 3.9 becomes 3 and -0.5 becomes 0; NaN becomes 0 as
        // well.
        const PointRecord p{trunc_to_int(points[i].x), trunc_to_int(points[i].y)};
        std::memcpy(out, &p, sizeof p);
    }
    return 0;
}

// Writes NUV_Rect values directly as records, with position and size truncated separately.
int queue_fill_rects(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FRect* rects,
                     int count) {
    if (count < 0) count = 0;
    uint8_t* out = static_cast<uint8_t*>(AllocateRenderVertices(
        renderer, size_t(count) * sizeof(NUV_Rect), kRecordAlignment, &cmd->data.draw.first));
    if (!out) return -1;
    cmd->data.draw.count = size_t(count);
    for (int i = 0; i < count; ++i, out += sizeof(NUV_Rect)) {
        // A sliver thinner than a pixel still covers one.
        const NUV_Rect r{trunc_to_int(rects[i].x), trunc_to_int(rects[i].y),
                         std::max(1, trunc_to_int(rects[i].w)),
                         std::max(1, trunc_to_int(rects[i].h))};
        std::memcpy(out, &r, sizeof r);
    }
    return 0;
}

// Truncates each field by itself and has no lower limit of 1, unlike queue_fill_rects: a width of
// 0.5 becomes 0. With x 1.6 and w 2.6 the result spans 1 to 3.
NUV_Rect trunc_rect(const NUV_FRect* r) {
    return {trunc_to_int(r->x), trunc_to_int(r->y), trunc_to_int(r->w), trunc_to_int(r->h)};
}

int queue_copy(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture*, const NUV_Rect* srcrect,
               const NUV_FRect* dstrect) {
    // An alignment of 0 asks for no particular placement, so the record has to be copied in and
    // out as bytes.
    void* out = AllocateRenderVertices(renderer, sizeof(CopyRecord), 0, &cmd->data.draw.first);
    if (!out) return -1;
    cmd->data.draw.count = 1;
    const CopyRecord rec{*srcrect, trunc_rect(dstrect)};
    std::memcpy(out, &rec, sizeof rec);
    return 0;
}

int queue_copy_ex(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture*,
                  const NUV_Rect* srcquad, const NUV_FRect* dstrect, double angle,
                  const NUV_FPoint* center, NUV_RendererFlip flip, float scale_x,
                  float scale_y) {
    // The record holds a double yet gets no aligned slot, so a reader must copy it out, as
    // read_record does, and not point into the buffer.
    void* out = AllocateRenderVertices(renderer, sizeof(CopyExRecord), 0, &cmd->data.draw.first);
    if (!out) return -1;
    cmd->data.draw.count = 1;
    CopyExRecord rec;
    // Clears any padding too, so that the memcpy below puts no undefined bytes into the vertex
    // buffer.
    std::memset(&rec, 0, sizeof rec);
    rec.src = *srcquad;
    // The destination is stored without the scale; the scale travels in the record and is applied
    // when the copy is drawn.
    rec.dst = trunc_rect(dstrect);
    rec.angle = angle;
    rec.center = *center;
    rec.flip = int32_t(flip);
    rec.scale_x = scale_x;
    rec.scale_y = scale_y;
    std::memcpy(out, &rec, sizeof rec);
    return 0;
}

// Any size other than 1 or 2 is read as signed 32-bit, so the result can be negative and the
// caller must check the range.
int read_index(const void* indices, int size_indices, int i) {
    switch (size_indices) {
    case 1: return static_cast<const uint8_t*>(indices)[i];
    case 2: return static_cast<const uint16_t*>(indices)[i];
    default: return static_cast<const int32_t*>(indices)[i];
    }
}

// Destination point scaled, truncated and doubled: one fractional bit.
// Coordinates are bounded (4M pixels) so that the rasterizer's edge values
// times a colour or a texel distance still fit in 64 bits; only a triangle
// reaching that far out changes shape, and it covers any surface it meets.
NUV_Point geometry_point(const float* xy, float scale_x, float scale_y) {
    constexpr int kLimit = 1 << 22;
    // The product is formed in double and clamped after truncation. With scale 1, 10.75 becomes 10
    // and is stored as 20; the largest stored value is 8388608, well within int.
    const int x = std::clamp(trunc_to_int(double(xy[0]) * scale_x), -kLimit, kLimit);
    const int y = std::clamp(trunc_to_int(double(xy[1]) * scale_y), -kLimit, kLimit);
    return {x * 2, y * 2};
}

// Writes one record per drawn vertex with the indices already resolved, so shared vertices are
// repeated in the buffer and no index data is needed later.
int queue_geometry(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture* texture,
                   const float* xy, int xy_stride, const NUV_Color* color, int color_stride,
                   const float* uv, int uv_stride, int num_vertices, const void* indices,
                   int num_indices, int size_indices, float scale_x, float scale_y) {
    const int count = indices ? num_indices : num_vertices;
    // Checked before the allocation, since a negative count would become a huge size.
    if (count < 0 || num_vertices < 0) return invalid_param("num_vertices");
    // The record type depends only on whether there is a texture: 20 bytes with one, 12 without.
    // Whoever reads the records has to make the same choice.
    const size_t record = texture ? sizeof(GeometryTexRecord) : sizeof(GeometryRecord);
    uint8_t* out = static_cast<uint8_t*>(
        AllocateRenderVertices(renderer, size_t(count) * record, kRecordAlignment, &cmd->data.draw.first));
    if (!out) return -1;
    cmd->data.draw.count = size_t(count);
    for (int i = 0; i < count; ++i, out += record) {
        int j = indices ? read_index(indices, size_indices, i) : i;
        if (j < 0 || j >= num_vertices) j = 0;  // the front end rejects these; stay in bounds
        // Strides are in bytes and separate for each array, so positions, colours and texture
        // coordinates may share one vertex struct or lie in arrays of their own.
        const float* p = reinterpret_cast<const float*>(reinterpret_cast<const char*>(xy) +
                                                        ptrdiff_t(j) * xy_stride);
        NUV_Color c;
        std::memcpy(&c, reinterpret_cast<const char*>(color) + ptrdiff_t(j) * color_stride,
                    sizeof c);
        if (texture) {
            const float* t = reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) +
                                                            ptrdiff_t(j) * uv_stride);
            GeometryTexRecord rec;
            // Texture coordinates are fractions of the texture size: 0.5 on a width of 64 gives
            // 32, and 1.0 gives 64, one past the last texel. They carry no fractional bit, unlike
            // the destination points.
            rec.src = {trunc_to_int(double(t[0]) * texture->w),
                       trunc_to_int(double(t[1]) * texture->h)};
            rec.dst = geometry_point(p, scale_x, scale_y);
            rec.color = c;
            std::memcpy(out, &rec, sizeof rec);
        } else {
            const GeometryRecord rec{geometry_point(p, scale_x, scale_y), c};
            std::memcpy(out, &rec, sizeof rec);
        }
    }
    return 0;
}

// The rectangle must lie inside the texture and the pixels must already be in its format, as rows
// are copied byte for byte without a check.
int update_texture(NUV_Renderer*, NUV_Texture* texture, const NUV_Rect* rect, const void* pixels,
                   int pitch) {
    NUV_Surface* surface = static_cast<NUV_Surface*>(texture->driverdata);
    const bool must_lock = NUV_MUSTLOCK(surface);
    if (must_lock) NUV_LockSurface(surface);
    const int bpp = surface->format->bytes_per_pixel;
    const size_t row_bytes = size_t(rect->w) * bpp;
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(rect->y) * surface->pitch +
                   ptrdiff_t(rect->x) * bpp;
    // Each side advances by its own pitch, so the two may pad their rows differently, and only
    // row_bytes of each row are written.
    for (int row = 0; row < rect->h; ++row, src += pitch, dst += surface->pitch) {
        std::memcpy(dst, src, row_bytes);
    }
    if (must_lock) NUV_UnlockSurface(surface);
    return 0;
}

// Hands out a pointer straight into the texture's surface, with the surface's own pitch. Writes
// take effect directly, and the old contents can be read.
int lock_texture(NUV_Renderer*, NUV_Texture* texture, const NUV_Rect* rect, void** pixels,
                 int* pitch) {
    NUV_Surface* surface = static_cast<NUV_Surface*>(texture->driverdata);
    *pixels = static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(rect->y) * surface->pitch +
              ptrdiff_t(rect->x) * surface->format->bytes_per_pixel;
    *pitch = surface->pitch;
    return 0;
}

// Nothing to copy back, because lock_texture gave out the surface's own memory.
void unlock_texture(NUV_Renderer*, NUV_Texture*) {}
void set_texture_scale_mode(NUV_Renderer*, NUV_Texture*, NUV_ScaleMode) {}

// A null texture goes back to the cached window surface. If that was cleared by a size change, the
// target stays null until current_surface fetches a new one.
int set_render_target(NUV_Renderer* renderer, NUV_Texture* texture) {
    RenderData* data = data_of(renderer);
    data->surface = texture ? static_cast<NUV_Surface*>(texture->driverdata) : data->window;
    return 0;
}

// Copies a part of the current target out, converting from the surface's format to the one asked
// for.
int read_pixels(NUV_Renderer* renderer, const NUV_Rect* rect, uint32_t format, void* pixels,
                int pitch) {
    NUV_Surface* surface = current_surface(renderer);
    if (!surface) return -1;
    // Negative values are ruled out first, and the sums use 64 bits: x 2147483647 with w 1 would
    // overflow int and could pass the test.
    if (rect->x < 0 || rect->y < 0 || rect->w < 0 || rect->h < 0 ||
        int64_t(rect->x) + rect->w > surface->w || int64_t(rect->y) + rect->h > surface->h) {
        return NUV_SetError("Tried to read outside of surface bounds");
    }
    const uint32_t src_format = surface->format->format;
    const uint8_t* src = static_cast<const uint8_t*>(surface->pixels) +
                         ptrdiff_t(rect->y) * surface->pitch +
                         ptrdiff_t(rect->x) * surface->format->bytes_per_pixel;
    return NUV_ConvertPixels(rect->w, rect->h, src_format, src, surface->pitch, format, pixels,
                             pitch);
}

int render_present(NUV_Renderer* renderer) {
    // A renderer made for a plain surface has no window to present to.
    if (!renderer->window) return -1;
    return NUV_UpdateWindowSurface(renderer->window);
}

void destroy_texture(NUV_Renderer*, NUV_Texture* texture) {
    NUV_FreeSurface(static_cast<NUV_Surface*>(texture->driverdata));
    // Cleared so that the texture does not keep a pointer to the freed surface.
    texture->driverdata = nullptr;
}

// The data goes first, since it is reached through the renderer. The surfaces it points to are not
// freed here.
void destroy_renderer(NUV_Renderer* renderer) {
    NUV_free(renderer->driverdata);
    NUV_free(renderer);
}

// The window's framebuffer, fetched so that the window code sees the vsync
// wish through the hint it reads, when the application has not set one.
NUV_Surface* fetch_window_surface(NUV_Window* window, uint32_t flags) {
    const char* hint = NUV_GetHint("NUV_RENDER_VSYNC");
    if (hint && *hint) return NUV_GetWindowSurface(window);
    // Set before the surface is fetched, because the hint is read during that call.
    NUV_SetHint("NUV_RENDER_VSYNC", (flags & NUV_RENDERER_PRESENTVSYNC) ? "1" : "0");
    NUV_Surface* surface = NUV_GetWindowSurface(window);
    NUV_SetHint("NUV_RENDER_VSYNC", "");
    return surface;
}

// Returns null when the window gives no surface or the renderer cannot be allocated.
NUV_Renderer* create_for_window(NUV_Window* window, uint32_t flags) {
    NUV_Surface* surface = fetch_window_surface(window, flags);
    if (!surface) return nullptr;
    return SW_CreateRendererForSurface(surface);
}

}  // namespace

// Gives the surface to draw into: the current target, then the cached window surface, then a newly
// fetched one. The result is null when there is no window or the fetch fails, so callers must test
// it.
NUV_Surface* current_surface(NUV_Renderer* renderer) {
    RenderData* data = data_of(renderer);
    if (data->surface) return data->surface;
    if (data->window) {
        data->surface = data->window;
        return data->surface;
    }
    if (!renderer->window) return nullptr;
    NUV_Surface* surface = NUV_GetWindowSurface(renderer->window);
    // Filling both fields keeps the window surface available when a texture target is later unset.
    // After a failed fetch both stay null, and the next call tries again.
    data->surface = data->window = surface;
    return surface;
}

}  // namespace nuv::render::sw

using namespace nuv::render::sw;

// The number before the format list must equal its length, here 8. SW_CreateRendererForSurface
// copies the info part into each renderer.
const NUV_RenderDriver SW_RenderDriver = {
    create_for_window,
    {"software",
     NUV_RENDERER_SOFTWARE | NUV_RENDERER_PRESENTVSYNC | NUV_RENDERER_TARGETTEXTURE,
     8,
     {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_ABGR8888, NUV_PIXELFORMAT_RGBA8888,
      NUV_PIXELFORMAT_BGRA8888, NUV_PIXELFORMAT_RGB888, NUV_PIXELFORMAT_BGR888,
      NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB555},
     0,
     0}};

// Draws into the given surface without taking ownership, so the surface must outlive the renderer
// or be replaced as its target. Returns null with the error set on failure.
NUV_Renderer* SW_CreateRendererForSurface(NUV_Surface* surface) {
    if (!surface) {
        nuv::invalid_param("surface");
        return nullptr;
    }
    // Zeroed memory leaves every field not set below at zero or null.
    auto* renderer = static_cast<NUV_Renderer*>(NUV_calloc(1, sizeof(NUV_Renderer)));
    auto* data = static_cast<RenderData*>(NUV_calloc(1, sizeof(RenderData)));
    // One allocation may succeed while the other fails, so both pointers are released.
    if (!renderer || !data) {
        NUV_free(renderer);
        NUV_free(data);
        nuv::out_of_memory();
        return nullptr;
    }
    // The same surface goes into both fields, so that unsetting a texture target returns to it.
    data->surface = data->window = surface;
    renderer->WindowEvent = window_event;
    renderer->GetOutputSize = get_output_size;
    renderer->CreateTexture = create_texture;
    renderer->QueueSetViewport = queue_nothing;
    renderer->QueueSetDrawColor = queue_nothing;
    renderer->QueueDrawPoints = queue_points;
    renderer->QueueDrawLines = queue_points;
    renderer->QueueFillRects = queue_fill_rects;
    renderer->QueueCopy = queue_copy;
    renderer->QueueCopyEx = queue_copy_ex;
    renderer->QueueGeometry = queue_geometry;
    renderer->RunCommandQueue = run_command_queue;
    renderer->UpdateTexture = update_texture;
    renderer->LockTexture = lock_texture;
    renderer->UnlockTexture = unlock_texture;
    renderer->SetTextureScaleMode = set_texture_scale_mode;
    renderer->SetRenderTarget = set_render_target;
    renderer->RenderReadPixels = read_pixels;
    renderer->RenderPresent = render_present;
    renderer->DestroyTexture = destroy_texture;
    renderer->DestroyRenderer = destroy_renderer;
    renderer->info = SW_RenderDriver.info;
    // From here on the data belongs to the renderer and is freed by destroy_renderer.
    renderer->driverdata = data;
    return renderer;
}
