// Rotated and flipped copies: the texture (scaled and modulated first when
// needed) is rotated into a temporary that is then blitted to the target.
#include "internal.h"
#include "render/software/sw_internal.h"
#include "video/surface_internal.h"

namespace nuv::render::sw {
namespace {

// Draws a texture rotated and flipped onto a surface by building a chain of temporary surfaces. A
// view of the texture's pixels is scaled, converted or modulated if needed, then rotated, and the
// result is placed under the renderer's scale and origin. Most blend modes finish with one blit,
// while an unblended copy with transparency takes three. Failures before the final blits are
// gathered in rc, so that the source surface is unlocked on every path.
constexpr uint32_t kR = 0x00FF0000, kG = 0x0000FF00, kB = 0x000000FF, kA = 0xFF000000;

// Accepts any channel order as long as each mask is exactly one whole byte. A 32-bit format with
// 10-bit channels, such as a mask of 0x3FF00000, is refused and goes through the scaling pass,
// which converts it.
bool is_8888_with_alpha(const NUV_PixelFormat* f) {
    auto byte_mask = [](uint32_t m) {
        return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u;
    };
    return f->bits_per_pixel == 32 && f->a_mask && byte_mask(f->r_mask) &&
           byte_mask(f->g_mask) && byte_mask(f->b_mask) && byte_mask(f->a_mask);
}

// Surfaces freed when the copy ends, however it ends.
struct Temporaries {
    // There is no bounds check in keep. render_copy_ex stores at most six surfaces, so raise the
    // size if more than two are added.
    NUV_Surface* items[8] = {};
    int n = 0;
    NUV_Surface* keep(NUV_Surface* s) {
        // Null is passed through without being stored, so callers can wrap a creation call and
        // test the result.
        if (s) items[n++] = s;
        return s;
    }
    ~Temporaries() {
        for (int i = 0; i < n; ++i) NUV_FreeSurface(items[i]);
    }
};

// One blit of a finished piece to the target under the renderer scale.
int blit_scaled_to(NUV_Surface* piece, NUV_Surface* target, NUV_Rect rect, float scale_x,
                   float scale_y, NUV_Point origin, int scale_mode) {
    // The rectangle is a by-value copy, so changes made here or by the blit do not affect the next
    // piece.
    if (scale_x == 1.0f && scale_y == 1.0f) {
        rect.x += origin.x;
        rect.y += origin.y;
        return NUV_BlitSurface(piece, nullptr, target, &rect);
    }
    // The origin is added after scaling and is not scaled itself: x 10 at scale 1.5 with origin 5
    // gives 15 + 5 = 20. Sizes are cut down to whole pixels, so a width of 5 becomes 7.
    rect.x = trunc_to_int(rect.x * double(scale_x)) + origin.x;
    rect.y = trunc_to_int(rect.y * double(scale_y)) + origin.y;
    rect.w = trunc_to_int(rect.w * double(scale_x));
    rect.h = trunc_to_int(rect.h * double(scale_y));
    return video::UpperBlitScaledWithMode(piece, nullptr, target, &rect, scale_mode);
}

}  // namespace

int render_copy_ex(NUV_Surface* target, NUV_Texture* texture, const CopyExRecord& copy,
                   NUV_Point origin) {
    NUV_Surface* src = static_cast<NUV_Surface*>(texture->driverdata);
    const NUV_Rect& final_rect = copy.dst;
    NUV_Rect srcrect = copy.src;
    // Nothing to draw counts as success.
    if (!target || final_rect.w <= 0 || final_rect.h <= 0 || srcrect.w <= 0 || srcrect.h <= 0) {
        return 0;
    }
    const int scale_mode = texture->scale_mode == NUV_ScaleModeNearest ? 0 : 1;
    const bool must_lock = NUV_MUSTLOCK(src);
    // Held until the rotation is done, because the clone below reads the source's pixels directly.
    if (must_lock) NUV_LockSurface(src);
    Temporaries temps;
    const NUV_PixelFormat* f = src->format;
    // A second header over the same pixels, so blend mode and modulation can be set on it without
    // changing the texture's own surface.
    NUV_Surface* clone = temps.keep(NUV_CreateRGBSurfaceFrom(
        src->pixels, src->w, src->h, f->bits_per_pixel, src->pitch, f->r_mask, f->g_mask,
        f->b_mask, f->a_mask));
    int rc = clone ? 0 : -1;
    NUV_BlendMode blend = NUV_BLENDMODE_NONE;
    uint8_t alpha = 255, r = 255, g = 255, b = 255;
    NUV_GetSurfaceBlendMode(src, &blend);
    NUV_GetSurfaceAlphaMod(src, &alpha);
    NUV_GetSurfaceColorMod(src, &r, &g, &b);

    // The pass also crops and converts to 8888 with alpha, so it is needed even at equal sizes if
    // the source rectangle is not the whole surface or the format differs.
    const bool needs_scaling = !is_8888_with_alpha(f) || srcrect.x != 0 || srcrect.y != 0 ||
                               srcrect.w != final_rect.w || srcrect.h != final_rect.h ||
                               srcrect.w != src->w || srcrect.h != src->h;
    // For these modes the colour and alpha modulation is applied while making the scaled copy. For
    // the others it waits until the final blit, and the flag makes sure it happens only once.
    const bool modulate_in_pass =
        (blend == NUV_BLENDMODE_NONE || blend == NUV_BLENDMODE_MOD || blend == NUV_BLENDMODE_MUL) &&
        (alpha < 255 || r < 255 || g < 255 || b < 255);
    if (clone && modulate_in_pass) {
        NUV_SetSurfaceAlphaMod(clone, alpha);
        NUV_SetSurfaceColorMod(clone, r, g, b);
    }
    const bool opaque = blend == NUV_BLENDMODE_NONE && !f->a_mask && alpha == 255;
    NUV_Surface* mask = nullptr;
    if (rc == 0 && blend == NUV_BLENDMODE_NONE && !opaque) {
        mask = temps.keep(
            NUV_CreateRGBSurface(0, final_rect.w, final_rect.h, 32, kR, kG, kB, kA));
        if (!mask) {
            rc = -1;
        } else {
            NUV_SetSurfaceBlendMode(mask, NUV_BLENDMODE_MOD);
        }
    }
    if (rc == 0 && (needs_scaling || modulate_in_pass)) {
        NUV_Surface* scaled =
            temps.keep(NUV_CreateRGBSurface(0, final_rect.w, final_rect.h, 32, kR, kG, kB, kA));
        if (!scaled) {
            rc = -1;
        } else {
            // Blending is turned off so that the pixels are copied into the new surface as they
            // are. The real mode is then put on the scaled copy, which takes the clone's place;
            // both stay in temps.
            NUV_SetSurfaceBlendMode(clone, NUV_BLENDMODE_NONE);
            rc = video::UpperBlitScaledWithMode(clone, &srcrect, scaled, nullptr, scale_mode);
            clone = scaled;
            NUV_SetSurfaceBlendMode(clone, blend);
        }
    }
    NUV_Surface* rotated = nullptr;
    NUV_Surface* rotated_mask = nullptr;
    NUV_Rect out{};
    if (rc == 0) {
        double cangle, sangle;
        const double cx = copy.center.x, cy = copy.center.y;
        // Gives the bounding box of the turned picture and the sine and cosine. Picture and mask
        // are rotated with the same values, so that they cover each other exactly.
        compute_rotated_size(clone->w, clone->h, copy.angle, cx, cy, &out, &cangle, &sangle);
        rotated = temps.keep(rotate_surface(clone, copy.angle, scale_mode != 0,
                                            copy.flip & NUV_FLIP_HORIZONTAL,
                                            copy.flip & NUV_FLIP_VERTICAL, &out, cangle, sangle,
                                            cx, cy));
        if (mask) {
            rotated_mask = temps.keep(rotate_surface(mask, copy.angle, false, false, false,
                                                     &out, cangle, sangle, cx, cy));
        }
        if (!rotated || (mask && !rotated_mask)) rc = -1;
    }
    if (must_lock) NUV_UnlockSurface(src);
    if (rc < 0) return -1;

    // The box from the rotation is relative to the unrotated destination, so its offset is added
    // to the destination's corner.
    const NUV_Rect place{final_rect.x + out.x, final_rect.y + out.y, out.w, out.h};
    auto put = [&](NUV_Surface* piece) {
        return blit_scaled_to(piece, target, place, copy.scale_x, copy.scale_y, origin,
                              scale_mode);
    };
    if (blend != NUV_BLENDMODE_NONE || opaque) {
        if (!modulate_in_pass) {
            NUV_SetSurfaceAlphaMod(rotated, alpha);
            NUV_SetSurfaceColorMod(rotated, r, g, b);
        }
        return put(rotated);
    }
    // Copying with transparency but without blending: clear the covered
    // area, copy the alpha onto it, then add the colours.
    NUV_SetSurfaceBlendMode(rotated_mask, NUV_BLENDMODE_NONE);
    rc = put(rotated_mask);
    NUV_SetSurfaceColorMod(rotated, 0, 0, 0);
    if (rc == 0) rc = put(rotated);
    // Shares the pixels of rotated but declares no alpha mask, so this blit adds colours only. The
    // zero colour modulation set on rotated does not carry over to this separate surface.
    NUV_Surface* colours = temps.keep(NUV_CreateRGBSurfaceFrom(
        rotated->pixels, rotated->w, rotated->h, 32, rotated->pitch, rotated->format->r_mask,
        rotated->format->g_mask, rotated->format->b_mask, 0));
    if (!colours) return -1;
    NUV_SetSurfaceBlendMode(colours, NUV_BLENDMODE_ADD);
    // Each blit runs only if the one before it succeeded, so the first failure is the value
    // returned.
    if (rc == 0) rc = put(colours);
    return rc;
}

}  // namespace nuv::render::sw
