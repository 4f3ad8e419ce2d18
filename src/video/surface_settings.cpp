// Blit settings of a surface (kept in its mapping), the clip rectangle, the
// palette and locking. A setter that changes the blit flags drops the
// cached blitter so that the next blit chooses again.
#include "internal.h"
#include "video/surface_internal.h"

namespace nuv::video {
namespace {

// Runs change on the flags and invalidates the mapping when they moved.
template <class Change>
void update_blit_flags(NUV_Surface* surface, Change&& change) {
    // The flags before and after the change are compared, so a setter that repeats the current
    // setting keeps the mapping and the next blit needs no rebuild. Values stored beside the
    // flags, such as the modulation factors, take no part in the comparison.
    const uint32_t before = surface->map->info.flags;
    change(surface->map->info.flags);
    if (surface->map->info.flags != before) InvalidateBlitMapping(surface->map);
}

}  // namespace
}  // namespace nuv::video

using namespace nuv::video;
using nuv::invalid_param;

extern "C" {

// The mapping is dropped even when the palette is the one already set, because only the flags have
// an unchanged check. A palette the format refuses returns before that and leaves the mapping as
// it was.
int NUV_SetSurfacePalette(NUV_Surface* surface, NUV_Palette* palette) {
    if (!surface) return invalid_param("NUV_SetSurfacePalette(): surface");
    if (NUV_SetPixelFormatPalette(surface->format, palette) < 0) return -1;
    InvalidateBlitMapping(surface->map);
    return 0;
}

// Null restores the full surface. Any other rectangle is cut to the surface bounds, so the stored
// clip does not reach outside the pixels: on a 100x80 surface, {90, 70, 20, 20} is stored as {90,
// 70, 10, 10}. The result is false when nothing overlaps.
NUV_bool NUV_SetClipRect(NUV_Surface* surface, const NUV_Rect* rect) {
    if (!surface) return NUV_FALSE;
    const NUV_Rect whole{0, 0, surface->w, surface->h};
    if (!rect) {
        surface->clip_rect = whole;
        return NUV_TRUE;
    }
    return NUV_IntersectRect(rect, &whole, &surface->clip_rect);
}

void NUV_GetClipRect(NUV_Surface* surface, NUV_Rect* rect) {
    if (surface && rect) *rect = surface->clip_rect;
}

int NUV_SetColorKey(NUV_Surface* surface, int flag, uint32_t key) {
    if (!surface) return invalid_param("surface");
    const NUV_Palette* palette = surface->format->palette;
    // With a palette the key is a colour index, so 256 colours allow 0 to 255. Without one the key
    // is taken unchecked as a pixel value.
    if (palette && key >= uint32_t(palette->ncolors)) return invalid_param("key");
    update_blit_flags(surface, [&](uint32_t& flags) {
        // The flag argument does two jobs: any nonzero value turns the key on, and the
        // NUV_SURFACE_RLE bit also asks for run-length encoding. Turning the key off leaves an
        // earlier encoding request in place.
        if (flag & NUV_SURFACE_RLE) flags |= BLIT_RLE_WANTED;
        if (flag) {
            flags |= BLIT_COLORKEY;
            surface->map->info.colorkey = key;
        } else {
            flags &= ~uint32_t(BLIT_COLORKEY);
        }
    });
    return 0;
}

NUV_bool NUV_HasColorKey(NUV_Surface* surface) {
    return surface && (surface->map->info.flags & BLIT_COLORKEY) ? NUV_TRUE : NUV_FALSE;
}

int NUV_GetColorKey(NUV_Surface* surface, uint32_t* key) {
    if (!surface) return invalid_param("surface");
    if (!(surface->map->info.flags & BLIT_COLORKEY)) {
        return NUV_SetError("Surface doesn't have a colorkey");
    }
    // A null key lets the caller ask only whether a key is set, through the return value.
    if (key) *key = surface->map->info.colorkey;
    return 0;
}

int NUV_SetSurfaceColorMod(NUV_Surface* surface, uint8_t r, uint8_t g, uint8_t b) {
    if (!surface) return -1;
    BlitParams& info = surface->map->info;
    // The factors are stored whether or not the flag moves. Going from 200 to 100 keeps
    // BLIT_MODULATE_COLOR set and so keeps the mapping, while going to 255 in all three channels
    // clears the flag and invalidates it.
    info.r = r, info.g = g, info.b = b;
    update_blit_flags(surface, [&](uint32_t& flags) {
        if (r != 255 || g != 255 || b != 255) {
            flags |= BLIT_MODULATE_COLOR;
        } else {
            flags &= ~uint32_t(BLIT_MODULATE_COLOR);
        }
    });
    return 0;
}

int NUV_GetSurfaceColorMod(NUV_Surface* surface, uint8_t* r, uint8_t* g, uint8_t* b) {
    if (!surface) return -1;
    const BlitParams& info = surface->map->info;
    if (r) *r = info.r;
    if (g) *g = info.g;
    if (b) *b = info.b;
    return 0;
}

int NUV_SetSurfaceAlphaMod(NUV_Surface* surface, uint8_t alpha) {
    if (!surface) return -1;
    surface->map->info.a = alpha;
    update_blit_flags(surface, [&](uint32_t& flags) {
        // 255 is the neutral factor, so it clears the flag and lets the blit count as unmodulated
        // again.
        if (alpha != 255) {
            flags |= BLIT_MODULATE_ALPHA;
        } else {
            flags &= ~uint32_t(BLIT_MODULATE_ALPHA);
        }
    });
    return 0;
}

int NUV_GetSurfaceAlphaMod(NUV_Surface* surface, uint8_t* alpha) {
    if (!surface) return -1;
    if (alpha) *alpha = surface->map->info.a;
    return 0;
}

int NUV_SetSurfaceBlendMode(NUV_Surface* surface, NUV_BlendMode mode) {
    if (!surface) return -1;
    int status = 0;
    update_blit_flags(surface, [&](uint32_t& flags) {
        // Clearing the whole mask first keeps at most one blend bit set, which the getter's switch
        // relies on. An unsupported mode therefore returns an error with the surface left at no
        // blending, not at its former mode.
        flags &= ~kBlitBlendMask;
        switch (mode) {
        case NUV_BLENDMODE_NONE: break;
        case NUV_BLENDMODE_BLEND: flags |= BLIT_BLEND; break;
        case NUV_BLENDMODE_ADD: flags |= BLIT_ADD; break;
        case NUV_BLENDMODE_MOD: flags |= BLIT_MOD; break;
        case NUV_BLENDMODE_MUL: flags |= BLIT_MUL; break;
        default: status = nuv::unsupported(); break;
        }
    });
    return status;
}

int NUV_GetSurfaceBlendMode(NUV_Surface* surface, NUV_BlendMode* mode) {
    if (!surface) return -1;
    if (!mode) return 0;
    switch (surface->map->info.flags & kBlitBlendMask) {
    case BLIT_BLEND: *mode = NUV_BLENDMODE_BLEND; break;
    case BLIT_ADD: *mode = NUV_BLENDMODE_ADD; break;
    case BLIT_MOD: *mode = NUV_BLENDMODE_MOD; break;
    case BLIT_MUL: *mode = NUV_BLENDMODE_MUL; break;
    default: *mode = NUV_BLENDMODE_NONE; break;
    }
    return 0;
}

// This records only the wish to encode, in the mapping's flags. Whether the pixels are encoded now
// is tracked apart from it, by NUV_SURFACE_RLE in surface->flags.
int NUV_SetSurfaceRLE(NUV_Surface* surface, int flag) {
    if (!surface) return -1;
    update_blit_flags(surface, [&](uint32_t& flags) {
        if (flag) {
            flags |= BLIT_RLE_WANTED;
        } else {
            flags &= ~uint32_t(BLIT_RLE_WANTED);
        }
    });
    return 0;
}

NUV_bool NUV_HasSurfaceRLE(NUV_Surface* surface) {
    return surface && (surface->map->info.flags & BLIT_RLE_WANTED) ? NUV_TRUE : NUV_FALSE;
}

// Locks nest, and only the first one decodes. With two locks the count goes 0, 1, 2; the first
// unlock brings it to 1 and does nothing more, and the second reaches 0 and encodes again.
int NUV_LockSurface(NUV_Surface* surface) {
    if (!surface) return invalid_param("surface");
    if (!surface->locked && (surface->flags & NUV_SURFACE_RLE)) {
        DecodeSurfaceRLE(surface, true);
        // A reminder that the last unlock must encode the pixels again.
        surface->flags |= NUV_SURFACE_RLE;
    }
    ++surface->locked;
    return 0;
}

void NUV_UnlockSurface(NUV_Surface* surface) {
    if (!surface || !surface->locked) return;
    if (--surface->locked == 0 && (surface->flags & NUV_SURFACE_RLE)) {
        // While locked the bit was only a reminder and the pixels are plain, so it is cleared
        // before the encoder runs.
        surface->flags &= ~NUV_SURFACE_RLE;
        EncodeSurfaceRLE(surface);
    }
}

}  // extern "C"
