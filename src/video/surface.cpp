// Surface records: creation around own or caller pixels, reference counts,
// freeing, and the aligned pixel allocator they use.
#include <climits>
#include <cstring>

#include "internal.h"
#include "video/pixels_internal.h"
#include "video/surface_internal.h"

namespace nuv::video {

namespace {
// Must be a power of two, because simd_alloc turns it into an address mask.
constexpr size_t kSimdAlignment = 16;
}

// The block start sits in the pointer-sized slot just before the result.
void* simd_alloc(size_t bytes) {
    // Rounds the usable size up to a multiple of 16, so 20 bytes get 12 more and 32 get none.
    // Whole 16-byte accesses from the start of the result therefore stay inside the block, even at
    // the end.
    const size_t padding = (kSimdAlignment - bytes % kSimdAlignment) % kSimdAlignment;
    if (bytes > SIZE_MAX - kSimdAlignment - padding - sizeof(void*)) return nullptr;
    auto* block =
        static_cast<uint8_t*>(NUV_malloc(bytes + kSimdAlignment + padding + sizeof(void*)));
    if (!block) return nullptr;
    uintptr_t aligned = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
    // Moves forward by 1 to 16 bytes, which the request above has room for. With 8-byte pointers a
    // block at 0x1000 gives 0x1018, masked to 0x1010, and the block address is kept at 0x1008.
    aligned = (aligned + kSimdAlignment) & ~uintptr_t(kSimdAlignment - 1);
    void* result = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<uint8_t*>(result) - sizeof(void*), &block, sizeof(void*));
    return result;
}

// Takes only pointers returned by simd_alloc, as it reads the block address from the bytes before
// them. Null is ignored.
void simd_free(void* mem) {
    if (!mem) return;
    void* block;
    std::memcpy(&block, static_cast<uint8_t*>(mem) - sizeof(void*), sizeof(void*));
    NUV_free(block);
}

// Works in 64 bits and returns 0xFFFFFFFF when the row does not fit. Formats below 8 bits round up
// to whole bytes: 10 pixels of 1 bit take 2 bytes, or 4 once rounded to a multiple of four. With
// minimal set that last rounding is left out, giving the least pitch a caller's own pixels may
// have.
uint32_t SurfacePitch(uint32_t format, int width, bool minimal) {
    constexpr uint64_t kOverflow = 0xFFFFFFFFu;
    const uint64_t w = uint32_t(width);
    const uint64_t bits = NUV_BITSPERPIXEL(format);
    uint64_t pitch;
    if (bits < 8) {
        const uint64_t product = w * bits;
        if (product > kOverflow || product + 7 > kOverflow) return uint32_t(kOverflow);
        pitch = (product + 7) / 8;
    } else {
        pitch = w * uint64_t(NUV_BYTESPERPIXEL(format));
        if (pitch > kOverflow) return uint32_t(kOverflow);
    }
    if (!minimal) {
        if (pitch + 3 > kOverflow) return uint32_t(kOverflow);
        pitch = (pitch + 3) & ~uint64_t(3);
    }
    return uint32_t(pitch);
}

namespace {

// Undoes a partly built surface; the record came zeroed, so every step
// checks what it owns.
void destroy_surface(NUV_Surface* surface) {
    // The palette is detached while the format still exists, and only then is the format freed.
    if (surface->format) {
        if (surface->format->palette) NUV_SetPixelFormatPalette(surface->format, nullptr);
        NUV_FreeFormat(surface->format);
    }
    // The flags tell who owns the pixels: a caller's buffer is left alone, simd_alloc memory needs
    // simd_free, and the rest goes to NUV_free. A wrong flag would hand the wrong address to the
    // allocator.
    if (!(surface->flags & NUV_SURFACE_PREALLOCATED)) {
        if (surface->flags & NUV_SURFACE_SIMD_ALIGNED) {
            simd_free(surface->pixels);
        } else {
            NUV_free(surface->pixels);
        }
    }
    FreeBlitMapping(surface->map);
    NUV_free(surface);
}

// The palette has one entry per possible index, 16 for 4 bits. Two-colour surfaces get white at 0
// and black at 1; larger palettes keep what NUV_AllocPalette put there. The local reference is
// dropped on success and failure alike, so the surface must hold its own.
int give_default_palette(NUV_Surface* surface) {
    NUV_Palette* palette = NUV_AllocPalette(1 << surface->format->bits_per_pixel);
    if (!palette) return -1;
    if (palette->ncolors == 2) {
        palette->colors[0] = NUV_Color{255, 255, 255, 255};
        palette->colors[1] = NUV_Color{0, 0, 0, 255};
    }
    const int status = NUV_SetSurfacePalette(surface, palette);
    NUV_FreePalette(palette);
    return status;
}

}  // namespace

// Once the record exists, every failure goes through destroy_surface, which relies on the zeroed
// fields to see what was built. A width or height of 0 succeeds with null pixels, and
// create_surface_from depends on that.
NUV_Surface* create_surface(int width, int height, uint32_t format) {
    if (width < 0) return invalid_param("width"), nullptr;
    if (height < 0) return invalid_param("height"), nullptr;
    if (NUV_ISPIXELFORMAT_FOURCC(format)) return NUV_SetError("invalid format"), nullptr;
    // An indexed code wider than 8 bits names no palette that could exist.
    if (NUV_ISPIXELFORMAT_INDEXED(format) && NUV_BITSPERPIXEL(format) > 8) {
        return NUV_SetError("Unknown pixel format"), nullptr;
    }
    const uint32_t pitch = SurfacePitch(format, width, false);
    // The overflow value of SurfacePitch is above INT_MAX too, so this one test covers it along
    // with pitches that do not fit the int field.
    if (pitch > uint32_t(INT_MAX)) return out_of_memory(), nullptr;

    auto* surface = static_cast<NUV_Surface*>(NUV_calloc(1, sizeof(NUV_Surface)));
    if (!surface) return out_of_memory(), nullptr;
    surface->format = NUV_AllocFormat(format);
    if (!surface->format) {
        destroy_surface(surface);
        return nullptr;
    }
    surface->w = width;
    surface->h = height;
    surface->pitch = int(pitch);
    surface->clip_rect = NUV_Rect{0, 0, width, height};
    // The palette setter invalidates the mapping, so the mapping comes first.
    surface->map = AllocBlitMapping();
    if (!surface->map) {
        destroy_surface(surface);
        return nullptr;
    }
    if (NUV_ISPIXELFORMAT_INDEXED(format) && give_default_palette(surface) < 0) {
        destroy_surface(surface);
        return nullptr;
    }
    if (width && height) {
        // Multiplied in 64 bits, because 65536 rows of 262144 bytes would wrap to 0 in 32 and pass
        // as a tiny request.
        const uint64_t bytes = uint64_t(height) * pitch;
        if (bytes > 0xFFFFFFFFu || bytes > SIZE_MAX) {
            destroy_surface(surface);
            return out_of_memory(), nullptr;
        }
        surface->pixels = simd_alloc(size_t(bytes));
        if (!surface->pixels) {
            destroy_surface(surface);
            return out_of_memory(), nullptr;
        }
        // Set only after the allocation succeeded, so that destroy_surface pairs these pixels with
        // simd_free.
        surface->flags |= NUV_SURFACE_SIMD_ALIGNED;
        std::memset(surface->pixels, 0, size_t(bytes));
    }
    if (surface->format->a_mask) NUV_SetSurfaceBlendMode(surface, NUV_BLENDMODE_BLEND);
    surface->refcount = 1;
    return surface;
}

// Builds an empty surface to get the format, mapping and palette, then fills in the caller's
// buffer and size. The preallocated flag leaves the buffer with the caller, who must keep it alive
// as long as the surface uses it.
NUV_Surface* create_surface_from(void* pixels, int width, int height, int pitch,
                                 uint32_t format) {
    if (pitch < 0) return invalid_param("pitch"), nullptr;
    // Compared with the unrounded pitch, so 5 pixels of 3 bytes may use 15. A pitch of 0 skips the
    // comparison.
    if (pitch != 0 && uint32_t(pitch) < SurfacePitch(format, width, true)) {
        return invalid_param("pitch"), nullptr;
    }
    NUV_Surface* surface = create_surface(0, 0, format);
    if (!surface) return nullptr;
    surface->flags |= NUV_SURFACE_PREALLOCATED;
    surface->pixels = pixels;
    surface->w = width;
    surface->h = height;
    surface->pitch = pitch;
    // The clip rectangle is still the 0 by 0 one from create_surface, so it is reset after the
    // real size is in place.
    NUV_SetClipRect(surface, nullptr);
    return surface;
}

void free_surface(NUV_Surface* surface) {
    if (!surface || (surface->flags & NUV_SURFACE_DONTFREE)) return;
    // Happens on each release, even if references remain. lower_blit recognises a cached mapping
    // by the destination's address, so one left over from a freed surface could match a new
    // surface at that address.
    InvalidateBlitMapping(surface->map);
    InvalidateMappingsTo(surface);
    if (--surface->refcount > 0) return;
    while (surface->locked > 0) NUV_UnlockSurface(surface);
    if (surface->flags & NUV_SURFACE_RLE) DecodeSurfaceRLE(surface, false);
    destroy_surface(surface);
}

}  // namespace nuv::video

using namespace nuv::video;

extern "C" {

// The flags and depth arguments are not used; the format alone decides the layout.
NUV_Surface* NUV_CreateRGBSurfaceWithFormat(uint32_t flags, int width, int height, int depth,
                                            uint32_t format) {
    return create_surface(width, height, format);
}

NUV_Surface* NUV_CreateRGBSurface(uint32_t flags, int width, int height, int depth,
                                  uint32_t r_mask, uint32_t g_mask, uint32_t b_mask,
                                  uint32_t a_mask) {
    const uint32_t format = NUV_MasksToPixelFormatEnum(depth, r_mask, g_mask, b_mask, a_mask);
    if (format == NUV_PIXELFORMAT_UNKNOWN) return NUV_SetError("Unknown pixel format"), nullptr;
    return create_surface(width, height, format);
}

NUV_Surface* NUV_CreateRGBSurfaceFrom(void* pixels, int width, int height, int depth, int pitch,
                                      uint32_t r_mask, uint32_t g_mask, uint32_t b_mask,
                                      uint32_t a_mask) {
    // Checked here because create_surface_from passes zeros to create_surface, whose own size
    // checks would not see these values.
    if (width < 0) return nuv::invalid_param("width"), nullptr;
    if (height < 0) return nuv::invalid_param("height"), nullptr;
    const uint32_t format = NUV_MasksToPixelFormatEnum(depth, r_mask, g_mask, b_mask, a_mask);
    if (format == NUV_PIXELFORMAT_UNKNOWN) return NUV_SetError("Unknown pixel format"), nullptr;
    return create_surface_from(pixels, width, height, pitch, format);
}

NUV_Surface* NUV_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth,
                                                int pitch, uint32_t format) {
    if (width < 0) return nuv::invalid_param("width"), nullptr;
    if (height < 0) return nuv::invalid_param("height"), nullptr;
    if (NUV_ISPIXELFORMAT_FOURCC(format)) return NUV_SetError("invalid format"), nullptr;
    return create_surface_from(pixels, width, height, pitch, format);
}

void NUV_FreeSurface(NUV_Surface* surface) { free_surface(surface); }

NUV_Surface* NUV_DuplicateSurface(NUV_Surface* surface) {
    if (!surface) return nuv::invalid_param("surface"), nullptr;
    return NUV_ConvertSurface(surface, surface->format, surface->flags);
}

}  // extern "C"
