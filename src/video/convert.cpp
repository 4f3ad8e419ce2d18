// Whole-surface conversion, raw pixel-buffer conversion and alpha
// premultiplication. Surface conversion borrows the source for one blit and
// always hands it back with its own settings and palette alphas.
#include <cstring>
#include <vector>

#include "NUV_surface.h"
#include "internal.h"
#include "video/pixels_internal.h"
#include "video/surface_internal.h"
#include "video/yuv.h"

namespace nuv::video {

// Every conversion with a FourCC format on either side goes to the YUV
// converters (yuv*.cpp).
int convert_pixels_yuv(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch) {
    // The last return takes the destination to be FourCC without checking, so callers must make
    // sure that at least one side is, as convert_pixels does.
    const bool src_yuv = NUV_ISPIXELFORMAT_FOURCC(src_format);
    const bool dst_yuv = NUV_ISPIXELFORMAT_FOURCC(dst_format);
    if (src_yuv && dst_yuv) {
        return convert_yuv_to_yuv(width, height, src_format, src, src_pitch, dst_format, dst,
                                  dst_pitch);
    }
    if (src_yuv) {
        return convert_yuv_to_rgb(width, height, src_format, src, src_pitch, dst_format, dst,
                                  dst_pitch);
    }
    return convert_rgb_to_yuv(width, height, src_format, src, src_pitch, dst_format, dst,
                              dst_pitch);
}

namespace {

// A palette counts as blank when it has no entries or all of them are white; alpha is not looked
// at. Matching colours against one would turn everything white.
bool palette_is_blank(const NUV_Palette* palette) {
    if (palette->ncolors <= 0) return true;
    for (int i = 0; i < palette->ncolors; ++i) {
        const NUV_Color& c = palette->colors[i];
        if (c.r != 255 || c.g != 255 || c.b != 255) return false;
    }
    return true;
}

// Every pixel whose bits outside the alpha mask match the key's becomes
// transparent; then the key is dropped in favour of blending.
void key_to_alpha(NUV_Surface* surface) {
    const uint32_t a_mask = surface->format->a_mask;
    // Without alpha bits there is nothing to clear, and the colour key stays set. convert_surface
    // relies on this for targets without alpha.
    if (!a_mask) return;
    const int bpp = surface->format->bytes_per_pixel;
    // Alpha is left out on both sides of the comparison. In ARGB8888 a key of 0xFFFF00FF becomes
    // 0x00FF00FF, so pixel 0x80FF00FF matches and is stored as 0x00FF00FF.
    const uint32_t key = surface->map->info.colorkey & ~a_mask;
    NUV_LockSurface(surface);
    for (int y = 0; y < surface->h && (bpp == 2 || bpp == 4); ++y) {
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            if (bpp == 2) {
                uint16_t p;
                // Copying through memcpy avoids any alignment demand on the row.
                std::memcpy(&p, row + x * 2, 2);
                if ((p & ~a_mask) == key) {
                    p = uint16_t(p & ~a_mask);
                    std::memcpy(row + x * 2, &p, 2);
                }
            } else {
                uint32_t p;
                std::memcpy(&p, row + x * 4, 4);
                if ((p & ~a_mask) == key) {
                    p &= ~a_mask;
                    std::memcpy(row + x * 4, &p, 4);
                }
            }
        }
    }
    NUV_UnlockSurface(surface);
    NUV_SetColorKey(surface, 0, 0);
    NUV_SetSurfaceBlendMode(surface, NUV_BLENDMODE_BLEND);
}

// Declared early because convert_key and convert_surface call each other.
NUV_Surface* convert_surface(NUV_Surface* surface, const NUV_PixelFormat* format,
                             uint32_t flags);

// The colour key expressed in the target format, found by converting a
// one-pixel surface of the key colour.
bool convert_key(NUV_Surface* surface, const NUV_PixelFormat* format, uint32_t* key) {
    NUV_Surface* one = NUV_CreateRGBSurfaceWithFormat(0, 1, 1, 0, surface->format->format);
    if (!one) return false;
    if (surface->format->palette) NUV_SetSurfacePalette(one, surface->format->palette);
    NUV_FillRect(one, nullptr, surface->map->info.colorkey);
    // Keeps the nested convert_surface out of its colour-key part, which would call convert_key
    // again.
    one->map->info.flags &= ~uint32_t(BLIT_COLORKEY);
    NUV_Surface* converted = convert_surface(one, format, 0);
    bool ok = false;
    if (converted) {
        *key = 0;
        // Copies only as many bytes as a target pixel has, at most 4. The rest stay zero from the
        // assignment above, as the fourth byte does for a 24-bit format.
        std::memcpy(key, converted->pixels, format->bytes_per_pixel > 4 ? 4 : format->bytes_per_pixel);
        ok = true;
    }
    NUV_FreeSurface(converted);
    NUV_FreeSurface(one);
    return ok;
}

// Returns a new surface that the caller must free, or null. During the blit the source's
// modulation, flags and sometimes its palette alphas are changed in place, so nothing else may use
// the source or its palette meanwhile. Once they are changed, do not return before the restoring
// lines below the blit.
NUV_Surface* convert_surface(NUV_Surface* surface, const NUV_PixelFormat* format,
                             uint32_t flags) {
    if (!surface) return invalid_param("surface"), nullptr;
    if (!format) return invalid_param("format"), nullptr;
    if (format->palette && palette_is_blank(format->palette)) {
        return NUV_SetError("Empty destination palette"), nullptr;
    }
    NUV_Surface* converted =
        NUV_CreateRGBSurface(flags, surface->w, surface->h, format->bits_per_pixel, format->r_mask,
                             format->g_mask, format->b_mask, format->a_mask);
    if (!converted) return nullptr;
    NUV_Palette* target_palette = converted->format->palette;
    if (format->palette && target_palette) {
        // Copies no more entries than both palettes hold and shrinks the target to that count.
        const int n = format->palette->ncolors < target_palette->ncolors
                          ? format->palette->ncolors
                          : target_palette->ncolors;
        std::memcpy(target_palette->colors, format->palette->colors, sizeof(NUV_Color) * size_t(n));
        target_palette->ncolors = n;
    }

    // A reference into the source's live mapping, so each assignment below changes the surface
    // itself; hence the saved copies.
    BlitParams& info = surface->map->info;
    const uint32_t saved_flags = info.flags;
    const uint8_t saved_r = info.r, saved_g = info.g, saved_b = info.b, saved_a = info.a;
    // 255 is the neutral factor, as c * 255 / 255 is c. The real factors are handed to the result
    // as settings after the blit; applying them to the pixels too would count them twice.
    info.r = info.g = info.b = info.a = 255;
    // Turns off blending, modulation and keying so that the blit transfers plain pixels, including
    // those that match the key.
    info.flags &= BLIT_RLE_COLORKEY | BLIT_RLE_ALPHAKEY;
    InvalidateBlitMapping(surface->map);

    NUV_Palette* src_palette = surface->format->palette;
    std::vector<uint8_t> saved_alphas;
    bool palette_alpha = false;
    if (src_palette && format->a_mask) {
        bool opaque = false, has_alpha = false;
        NUV_ClassifyPaletteAlpha(src_palette, &opaque, &has_alpha);
        // When the palette is classified as opaque without alpha, its entries are raised to 255
        // for the blit, so that the stored alphas do not end up in the target's alpha channel.
        if (opaque && !has_alpha) {
            saved_alphas.resize(size_t(src_palette->ncolors));
            for (int i = 0; i < src_palette->ncolors; ++i) {
                saved_alphas[i] = src_palette->colors[i].a;
                src_palette->colors[i].a = 255;
            }
        }
        if (!opaque) palette_alpha = true;
    }
    int key_index = -1;
    uint8_t key_alpha = 0;
    // Gives the key's palette entry alpha 0, so that a target with alpha receives those pixels as
    // transparent straight from the blit. The range test protects the index. This has to follow
    // the loop above, which would set the entry back to 255.
    if ((saved_flags & BLIT_COLORKEY) && src_palette && !format->palette &&
        info.colorkey < uint32_t(src_palette->ncolors)) {
        key_index = int(info.colorkey);
        key_alpha = src_palette->colors[key_index].a;
        src_palette->colors[key_index].a = 0;
        palette_alpha = true;
    }

    NUV_Rect bounds{0, 0, surface->w, surface->h};
    NUV_Rect dst_bounds = bounds;
    // An empty surface skips the blit and counts as success.
    const int status = (bounds.w && bounds.h) ? NUV_LowerBlit(surface, &bounds, converted, &dst_bounds) : 0;

    // Undone in reverse order. If the key entry had alpha 0, the loop saved 0 and raised it to
    // 255, and key_alpha then saved 255; restoring the key first and the list second ends at 0
    // again, while the other order would leave 255.
    if (key_index >= 0) src_palette->colors[key_index].a = key_alpha;
    for (size_t i = 0; i < saved_alphas.size(); ++i) src_palette->colors[i].a = saved_alphas[i];

    converted->map->info.r = saved_r, converted->map->info.g = saved_g;
    converted->map->info.b = saved_b, converted->map->info.a = saved_a;
    // Key, blending and run-length state are left out here because the code below sets them anew
    // where they apply. Other modes and the modulation flags carry over.
    converted->map->info.flags =
        saved_flags & ~uint32_t(BLIT_COLORKEY | BLIT_BLEND | kBlitRleMask);
    InvalidateBlitMapping(converted->map);
    info.r = saved_r, info.g = saved_g, info.b = saved_b, info.a = saved_a;
    info.flags = saved_flags;
    InvalidateBlitMapping(surface->map);
    // Tested only now so that a failed blit also leaves the source restored.
    if (status < 0) {
        NUV_FreeSurface(converted);
        return nullptr;
    }

    if (saved_flags & BLIT_COLORKEY) {
        const NUV_Palette* out_palette = converted->format->palette;
        // With the same colours at the same indices, the key index stays valid and needs no
        // conversion.
        if (src_palette && out_palette && out_palette->ncolors >= src_palette->ncolors &&
            std::memcmp(out_palette->colors, src_palette->colors,
                        sizeof(NUV_Color) * size_t(src_palette->ncolors)) == 0) {
            NUV_SetColorKey(converted, 1, info.colorkey);
        } else if (src_palette && !out_palette) {
            uint32_t key = 0;
            // Only a target without alpha needs a key here. With alpha, the blit has already
            // written the key's pixels as transparent through the changed palette entry.
            if (!format->a_mask && convert_key(surface, converted->format, &key)) {
                NUV_SetColorKey(converted, 1, key);
            }
        } else {
            uint32_t key = 0;
            if (convert_key(surface, converted->format, &key)) {
                NUV_SetColorKey(converted, 1, key);
                // Must follow NUV_SetColorKey, since it reads the key back from the surface's
                // mapping.
                key_to_alpha(converted);
            }
        }
    }
    NUV_Rect clip = surface->clip_rect;
    NUV_SetClipRect(converted, &clip);
    // Blending is turned on where the result can carry transparency: alpha in both formats,
    // palette alpha (including a transparent key entry) going into an alpha channel, or an alpha
    // factor on the source.
    if ((surface->format->a_mask && format->a_mask) || (palette_alpha && format->a_mask) ||
        (saved_flags & BLIT_MODULATE_ALPHA)) {
        NUV_SetSurfaceBlendMode(converted, NUV_BLENDMODE_BLEND);
    }
    // Uses the saved flags because the result's own had their run-length bits removed above.
    if ((flags & NUV_SURFACE_RLE) || (saved_flags & BLIT_RLE_WANTED)) {
        NUV_SetSurfaceRLE(converted, 1);
    }
    return converted;
}

// A surface record around caller memory that lives on the stack for one
// blit; its mapping comes from the mapping allocator so that invalidation
// and rebuilding behave as for any surface.
struct BorrowedSurface {
    NUV_PixelFormat format;
    NUV_Surface surface;
    bool ok = false;

    BorrowedSurface(uint32_t code, const void* pixels, int width, int height, int pitch) {
        // Zeroing first leaves map null, so the destructor can run after either early return.
        // Users must test ok before touching the surface.
        std::memset(&surface, 0, sizeof(surface));
        if (NUV_FillPixelFormat(&format, code) < 0) return;
        surface.map = AllocBlitMapping();
        if (!surface.map) return;
        surface.flags = NUV_SURFACE_PREALLOCATED;
        surface.format = &format;
        // The cast lets one record type serve both sides; the source buffer is only meant to be
        // read by the blit.
        surface.pixels = const_cast<void*>(pixels);
        surface.w = width;
        surface.h = height;
        surface.pitch = pitch;
        surface.clip_rect = NUV_Rect{0, 0, width, height};
        surface.refcount = 1;
        ok = true;
    }
    ~BorrowedSurface() {
        // The mapping is released last, after links from and to this surface are dropped, because
        // its address is about to become invalid.
        if (surface.map) {
            InvalidateBlitMapping(surface.map);
            InvalidateMappingsTo(&surface);
            FreeBlitMapping(surface.map);
        }
    }
    // surface.format points into this very object, and the destructor frees the map. A copy would
    // point at the other object's format and free the map twice.
    BorrowedSurface(const BorrowedSurface&) = delete;
    BorrowedSurface& operator=(const BorrowedSurface&) = delete;
};

// Only a pitch of zero is refused; a negative one passes. convert_pixels calls this before looking
// at the size, so null buffers are an error even for an empty area.
int check_buffers(const void* src, int src_pitch, const void* dst, int dst_pitch) {
    if (!src) return invalid_param("src");
    if (!src_pitch) return invalid_param("src_pitch");
    if (!dst) return invalid_param("dst");
    if (!dst_pitch) return invalid_param("dst_pitch");
    return 0;
}

int convert_pixels(int width, int height, uint32_t src_format, const void* src, int src_pitch,
                   uint32_t dst_format, void* dst, int dst_pitch) {
    if (check_buffers(src, src_pitch, dst, dst_pitch) < 0) return -1;
    // Negative sizes convert nothing rather than walking backwards.
    if (width <= 0 || height <= 0) return 0;
    // Tested before the equal-format case so that a copy between two equal FourCC formats also
    // goes to the YUV converters.
    if (NUV_ISPIXELFORMAT_FOURCC(src_format) || NUV_ISPIXELFORMAT_FOURCC(dst_format)) {
        return convert_pixels_yuv(width, height, src_format, src, src_pitch, dst_format, dst,
                                  dst_pitch);
    }
    if (src_format == dst_format) {
        // Only the pixel bytes of each row are copied, so whatever lies between the row's end and
        // dst_pitch is left alone. Being memcpy, it needs rows that do not overlap.
        const size_t row_bytes = SurfacePitch(src_format, width, true);
        const auto* s = static_cast<const uint8_t*>(src);
        auto* d = static_cast<uint8_t*>(dst);
        for (int y = 0; y < height; ++y, s += src_pitch, d += dst_pitch) std::memcpy(d, s, row_bytes);
        return 0;
    }
    // Coming after the equal-format copy, this refuses only conversions that would need a palette,
    // which raw buffers do not bring along.
    if (NUV_ISPIXELFORMAT_INDEXED(src_format) || NUV_ISPIXELFORMAT_INDEXED(dst_format)) {
        return NUV_SetError("Indexed pixel formats not supported");
    }
    BorrowedSurface from(src_format, src, width, height, src_pitch);
    if (!from.ok) return -1;
    BorrowedSurface to(dst_format, dst, width, height, dst_pitch);
    if (!to.ok) return -1;
    NUV_Rect rect{0, 0, width, height};
    NUV_Rect dst_rect = rect;
    const int status = NUV_LowerBlit(&from.surface, &rect, &to.surface, &dst_rect);
    // Drops the link to the target while both records exist; `to` is destroyed before `from`.
    InvalidateBlitMapping(from.surface.map);
    return status;
}

// Premultiplication of one row of ARGB8888; source and destination may be
// the same memory.
void premultiply_row(const uint8_t* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, src + x * 4, 4);
        // The whole pixel is loaded before anything is stored, which is what makes working in
        // place possible. For 0x80FF4000, alpha is 128, red 255 becomes 128 and green 64 becomes
        // 32, giving 0x80802000.
        const uint32_t a = p >> 24;
        const uint32_t r = ((p >> 16) & 0xFF) * a / 255;
        const uint32_t g = ((p >> 8) & 0xFF) * a / 255;
        const uint32_t b = (p & 0xFF) * a / 255;
        p = a << 24 | r << 16 | g << 8 | b;
        std::memcpy(dst + x * 4, &p, 4);
    }
}

int premultiply_alpha(int width, int height, uint32_t src_format, const void* src,
                      int src_pitch, uint32_t dst_format, void* dst, int dst_pitch) {
    if (check_buffers(src, src_pitch, dst, dst_pitch) < 0) return -1;
    if (src_format != NUV_PIXELFORMAT_ARGB8888) return invalid_param("src_format");
    if (dst_format != NUV_PIXELFORMAT_ARGB8888) return invalid_param("dst_format");
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    // A width or height of zero or less simply runs no loop and returns success.
    for (int y = 0; y < height; ++y, s += src_pitch, d += dst_pitch) premultiply_row(s, d, width);
    return 0;
}

}  // namespace
}  // namespace nuv::video

using namespace nuv::video;

extern "C" {

NUV_Surface* NUV_ConvertSurface(NUV_Surface* src, const NUV_PixelFormat* fmt, uint32_t flags) {
    return nuv::guarded<NUV_Surface*>(nullptr, [&] { return convert_surface(src, fmt, flags); });
}

NUV_Surface* NUV_ConvertSurfaceFormat(NUV_Surface* src, uint32_t pixel_format, uint32_t flags) {
    if (!src) return nuv::invalid_param("surface"), nullptr;
    NUV_PixelFormat* format = NUV_AllocFormat(pixel_format);
    if (!format) return nullptr;
    // The temporary format is needed only during this call, as the result is created from its
    // masks with a format of its own. It is freed whether or not the conversion worked.
    NUV_Surface* converted = NUV_ConvertSurface(src, format, flags);
    NUV_FreeFormat(format);
    return converted;
}

int NUV_ConvertPixels(int width, int height, uint32_t src_format, const void* src, int src_pitch,
                      uint32_t dst_format, void* dst, int dst_pitch) {
    return nuv::guarded(-1, [&] {
        return convert_pixels(width, height, src_format, src, src_pitch, dst_format, dst,
                              dst_pitch);
    });
}

int NUV_PremultiplyAlpha(int width, int height, uint32_t src_format, const void* src,
                         int src_pitch, uint32_t dst_format, void* dst, int dst_pitch) {
    return premultiply_alpha(width, height, src_format, src, src_pitch, dst_format, dst,
                             dst_pitch);
}

}  // extern "C"
