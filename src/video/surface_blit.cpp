// Blit entry points: the upper level clips (in integers, or in doubles for
// scaled blits), the lower level revalidates the mapping and runs it.
#include <cmath>

#include "NUV_surface.h"
#include "internal.h"
#include "video/stretch.h"
#include "video/surface_internal.h"

namespace nuv::video {
namespace {

// The same limit as in soft_stretch, where the 16.16 step needs it.
constexpr int kMaxScaledSize = 65535;

// A surface without a palette reports 0, so lower_blit checks that a palette exists before it
// compares versions.
uint32_t palette_version(const NUV_Surface* s) {
    return s->format->palette ? s->format->palette->version : 0;
}

// Gates the direct stretch, which copies or averages bytes and applies no blit settings. The
// scaled path sets BLIT_NEAREST before asking, so the mask must not contain that flag or the
// direct route would never be taken.
bool is_plain(const NUV_Surface* s) { return (s->map->info.flags & kBlitNotPlainMask) == 0; }

// The cached mapping was chosen for the old flags, so it is dropped when the flag really changes.
// Repeated blits of the same kind keep their mapping.
void set_blit_nearest(NUV_Surface* s, bool on) {
    const uint32_t before = s->map->info.flags;
    if (on) {
        s->map->info.flags |= BLIT_NEAREST;
    } else {
        s->map->info.flags &= ~uint32_t(BLIT_NEAREST);
    }
    if (s->map->info.flags != before) InvalidateBlitMapping(s->map);
}

// Mirrors the format test in soft_stretch; if the two drift apart, direct linear blits fail there
// with an error.
bool is_linear_capable(const NUV_PixelFormat* f) {
    return f->bytes_per_pixel == 4 && f->format != NUV_PIXELFORMAT_ARGB2101010;
}

// Keeps the source's modulation and blend settings across temporaries.
struct BlitLook {
    uint8_t r, g, b, a;
    NUV_BlendMode mode;
    void save(NUV_Surface* s) {
        NUV_GetSurfaceColorMod(s, &r, &g, &b);
        NUV_GetSurfaceAlphaMod(s, &a);
        NUV_GetSurfaceBlendMode(s, &mode);
    }
    void apply(NUV_Surface* s) const {
        NUV_SetSurfaceColorMod(s, r, g, b);
        NUV_SetSurfaceAlphaMod(s, a);
        NUV_SetSurfaceBlendMode(s, mode);
    }
};

// Linear scaling of anything that the stretcher cannot take directly: the
// source is first made 4 bytes per pixel, then stretched into a temporary of
// the destination size when settings or formats still stand in the way.
int blit_scaled_linear_indirect(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst,
                                NUV_Rect* dstrect) {
    BlitLook look;
    look.save(src);
    // Taken from the caller's surface before src may be pointed at the converted copy, because it
    // is the original settings that decide whether a second temporary is needed.
    const bool plain = is_plain(src);
    NUV_Surface* converted = nullptr;
    NUV_Surface* stretched = nullptr;
    NUV_Rect rect = *srcrect;
    int status = 0;
    if (!is_linear_capable(src->format)) {
        // Converting straight to the destination's format, where the stretcher can handle it, lets
        // a plain source be stretched into dst without a second temporary. Otherwise ARGB8888
        // serves as the working format.
        const uint32_t format = is_linear_capable(dst->format) ? dst->format->format
                                                               : uint32_t(NUV_PIXELFORMAT_ARGB8888);
        converted = NUV_CreateRGBSurfaceWithFormat(0, src->w, src->h, 0, format);
        if (!converted) return -1;
        NUV_Rect at{0, 0, rect.w, rect.h};
        status = NUV_LowerBlit(src, &rect, converted, &at);
        look.apply(converted);
        src = converted;
        // Only the wanted part was copied, and to the origin, so the rectangle now starts at 0, 0
        // with its size unchanged.
        rect = NUV_Rect{0, 0, rect.w, rect.h};
    }
    // NUV_SoftStretchLinear neither converts nor applies settings. When either is needed, the
    // pixels are scaled into a temporary first and the final NUV_LowerBlit does the rest at equal
    // size.
    if (status == 0 && (!plain || src->format->format != dst->format->format)) {
        stretched =
            NUV_CreateRGBSurfaceWithFormat(0, dstrect->w, dstrect->h, 0, src->format->format);
        if (!stretched) {
            status = -1;
        } else {
            status = NUV_SoftStretchLinear(src, &rect, stretched, nullptr);
            look.apply(stretched);
            if (status == 0) status = NUV_LowerBlit(stretched, nullptr, dst, dstrect);
        }
    } else if (status == 0) {
        status = NUV_SoftStretchLinear(src, &rect, dst, dstrect);
    }
    // Either pointer may be null here, which free_surface ignores. The caller's src is not
    // released, even though the parameter may have been redirected.
    NUV_FreeSurface(stretched);
    NUV_FreeSurface(converted);
    return status;
}

}  // namespace

// Caller pixels may be null; an encoded surface has none until it is locked.
bool lacks_pixels(const NUV_Surface* s) {
    // A surface with no width or height does not count as lacking pixels, since null is its normal
    // state.
    return !s->pixels && !(s->flags & NUV_SURFACE_RLE) && s->w > 0 && s->h > 0;
}

// Reuses the mapping kept in src while the destination and both palette versions are unchanged,
// and rebuilds it otherwise. The map pointer is read before the rebuild and used after it, so
// BuildBlitMapping has to fill that same object.
int lower_blit(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect) {
    if (lacks_pixels(src) || lacks_pixels(dst)) return NUV_SetError("Surface has no pixels");
    BlitMapping* map = src->map;
    if (map->dst != dst || (dst->format->palette && map->dst_palette_version != palette_version(dst)) ||
        (src->format->palette && map->src_palette_version != palette_version(src))) {
        if (BuildBlitMapping(src, dst) < 0) return -1;
    }
    if (!map->blit) return NUV_SetError("Blit combination not supported");
    return map->blit(src, srcrect, dst, dstrect);
}

int upper_blit(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect) {
    if (!src || !dst) return invalid_param("NUV_UpperBlit(): src/dst");
    if (src->locked || dst->locked) return NUV_SetError("Surfaces must not be locked during blit");
    NUV_Rect whole_dst{0, 0, dst->w, dst->h};
    // Only x and y of the caller's rectangle are read; its size is an output.
    if (!dstrect) dstrect = &whole_dst;

    // 64-bit so that rectangles near the ends of the int range clip safely.
    int64_t srcx = 0, srcy = 0, w = src->w, h = src->h;
    int64_t dx_pos = dstrect->x, dy_pos = dstrect->y;
    if (srcrect) {
        srcx = srcrect->x;
        w = srcrect->w;
        // What is cut from the left of the source moves the destination right by as much: x = -5
        // with w = 20 placed at 10 becomes 15 pixels from source 0 placed at 15.
        if (srcx < 0) {
            w += srcx;
            dx_pos -= srcx;
            srcx = 0;
        }
        if (w > src->w - srcx) w = src->w - srcx;
        srcy = srcrect->y;
        h = srcrect->h;
        if (srcy < 0) {
            h += srcy;
            dy_pos -= srcy;
            srcy = 0;
        }
        if (h > src->h - srcy) h = src->h - srcy;
    }
    const NUV_Rect& clip = dst->clip_rect;
    int64_t d = clip.x - dx_pos;
    // Trimming the left edge moves both starts together. With the clip at 10, the destination at 4
    // and w = 20, d is 6, leaving 14 pixels from source column 6 placed at 10.
    if (d > 0) {
        w -= d;
        dx_pos += d;
        srcx += d;
    }
    d = dx_pos + w - clip.x - clip.w;
    // An overhang on the right only shortens the width. In that example a clip width of 10 gives d
    // = 10 + 14 - 10 - 10 = 4, so w becomes 10.
    if (d > 0) w -= d;
    d = clip.y - dy_pos;
    if (d > 0) {
        h -= d;
        dy_pos += d;
        srcy += d;
    }
    d = dy_pos + h - clip.y - clip.h;
    if (d > 0) h -= d;

    // An earlier scaled blit may have left the flag set on this source, and an unscaled blit must
    // not run with a mapping chosen for it.
    set_blit_nearest(src, false);
    if (w > 0 && h > 0) {
        // A non-empty result lies inside the clip rectangle, so it fits in int.
        dstrect->x = int(dx_pos);
        dstrect->y = int(dy_pos);
        dstrect->w = int(w);
        dstrect->h = int(h);
        NUV_Rect src_clipped{int(srcx), int(srcy), int(w), int(h)};
        return lower_blit(src, &src_clipped, dst, dstrect);
    }
    // A blit that is clipped away succeeds; the caller sees a zero size while x and y keep their
    // old values.
    dstrect->w = dstrect->h = 0;
    return 0;
}

// Mode 0 means nearest and any other value linear. Plain blits between equal, non-indexed formats
// go straight to the stretchers. Indexed sources go through the mapping, because the same index
// can mean different colours in the two palettes.
int LowerBlitScaledWithMode(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst,
                            NUV_Rect* dstrect, int scale_mode) {
    if (srcrect->w > kMaxScaledSize || srcrect->h > kMaxScaledSize ||
        dstrect->w > kMaxScaledSize || dstrect->h > kMaxScaledSize) {
        return NUV_SetError("Size too large for scaling");
    }
    set_blit_nearest(src, true);
    const bool same_format = src->format->format == dst->format->format;
    const bool indexed = NUV_ISPIXELFORMAT_INDEXED(src->format->format);
    if (scale_mode == 0) {
        if (is_plain(src) && same_format && !indexed) {
            return NUV_SoftStretch(src, srcrect, dst, dstrect);
        }
        return lower_blit(src, srcrect, dst, dstrect);
    }
    if (is_plain(src) && same_format && !indexed && is_linear_capable(src->format)) {
        return NUV_SoftStretchLinear(src, srcrect, dst, dstrect);
    }
    return blit_scaled_linear_indirect(src, srcrect, dst, dstrect);
}

int UpperBlitScaledWithMode(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst,
                            NUV_Rect* dstrect, int scale_mode) {
    if (!src || !dst) return invalid_param("NUV_UpperBlitScaled(): src/dst");
    if (src->locked || dst->locked) return NUV_SetError("Surfaces must not be locked during blit");
    const int src_w = srcrect ? srcrect->w : src->w, src_h = srcrect ? srcrect->h : src->h;
    const int dst_w = dstrect ? dstrect->w : dst->w, dst_h = dstrect ? dstrect->h : dst->h;
    // Equal sizes need no scaling, so the integer path handles them, rounding nothing and clearing
    // the nearest flag.
    if (src_w == dst_w && src_h == dst_h) return upper_blit(src, srcrect, dst, dstrect);
    // Nothing to scale from or to (this also keeps the scale factors finite).
    if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) {
        if (dstrect) dstrect->w = dstrect->h = 0;
        return 0;
    }

    const double scale_w = double(dst_w) / src_w, scale_h = double(dst_h) / src_h;
    // Rectangles are held as two edges per axis in doubles, so that clipping one side can be
    // carried to the other side's edge without losing fractions.
    double dst_x0 = dstrect ? dstrect->x : 0, dst_y0 = dstrect ? dstrect->y : 0;
    double dst_x1 = dst_x0 + dst_w, dst_y1 = dst_y0 + dst_h;
    double src_x0 = srcrect ? srcrect->x : 0, src_y0 = srcrect ? srcrect->y : 0;
    double src_x1 = src_x0 + src_w, src_y1 = src_y0 + src_h;
    // Source trims are multiplied by the scale to move the destination edge. With x = -10, w = 20
    // and a 40 wide destination at 0, the scale is 2, so the destination starts at 20 and the
    // source at 0. Without srcrect the whole surface is used and nothing sticks out.
    if (srcrect) {
        if (src_x0 < 0) {
            dst_x0 -= src_x0 * scale_w;
            src_x0 = 0;
        }
        if (src_x1 > src->w) {
            dst_x1 -= (src_x1 - src->w) * scale_w;
            src_x1 = src->w;
        }
        if (src_y0 < 0) {
            dst_y0 -= src_y0 * scale_h;
            src_y0 = 0;
        }
        if (src_y1 > src->h) {
            dst_y1 -= (src_y1 - src->h) * scale_h;
            src_y1 = src->h;
        }
    }
    const NUV_Rect& clip = dst->clip_rect;
    // Shifted to be relative to the clip rectangle, so its edges are 0 and clip.w or clip.h. The
    // shift is undone after the four tests.
    dst_x0 -= clip.x, dst_x1 -= clip.x, dst_y0 -= clip.y, dst_y1 -= clip.y;
    if (dst_x0 < 0) {
        // Destination trims are divided by the scale to get source pixels: 20 cut off at scale 2
        // moves the source start by 10.
        src_x0 -= dst_x0 / scale_w;
        dst_x0 = 0;
    }
    if (dst_x1 > clip.w) {
        src_x1 -= (dst_x1 - clip.w) / scale_w;
        dst_x1 = clip.w;
    }
    if (dst_y0 < 0) {
        src_y0 -= dst_y0 / scale_h;
        dst_y0 = 0;
    }
    if (dst_y1 > clip.h) {
        src_y1 -= (dst_y1 - clip.h) / scale_h;
        dst_y1 = clip.h;
    }
    dst_x0 += clip.x, dst_x1 += clip.x, dst_y0 += clip.y, dst_y1 += clip.y;

    // Rounded values outside int would be undefined to convert; clamp first.
    auto to_int = [](double v) {
        v = std::round(v);
        return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
    };
    // Position and size are rounded separately, so an edge can land one pixel too far. Edges 0.5
    // and 10 round to x = 1 and w = 10, ending at 11 in a source 10 wide; the intersections below
    // trim that.
    NUV_Rect final_src{to_int(src_x0), to_int(src_y0), to_int(src_x1 - src_x0),
                       to_int(src_y1 - src_y0)};
    NUV_Rect final_dst{to_int(dst_x0), to_int(dst_y0), to_int(dst_x1 - dst_x0),
                       to_int(dst_y1 - dst_y0)};
    const NUV_Rect src_bounds{0, 0, src->w, src->h};
    NUV_IntersectRect(&final_src, &src_bounds, &final_src);
    NUV_IntersectRect(&final_dst, &clip, &final_dst);
    // Written back before the empty test, so the caller gets the clipped rectangle even when
    // nothing is drawn.
    if (dstrect) *dstrect = final_dst;
    if (final_dst.w <= 0 || final_dst.h <= 0 || final_src.w <= 0 || final_src.h <= 0) return 0;
    return LowerBlitScaledWithMode(src, &final_src, dst, &final_dst, scale_mode);
}

}  // namespace nuv::video

using namespace nuv::video;

extern "C" {

int NUV_UpperBlit(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect) {
    return upper_blit(src, srcrect, dst, dstrect);
}

int NUV_LowerBlit(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect) {
    // Null rectangles mean whole surfaces; the public entry trusts the rest.
    if (!src || !dst) return nuv::invalid_param("NUV_LowerBlit(): src/dst");
    NUV_Rect whole_src{0, 0, src->w, src->h}, whole_dst{0, 0, dst->w, dst->h};
    return lower_blit(src, srcrect ? srcrect : &whole_src, dst, dstrect ? dstrect : &whole_dst);
}

int NUV_UpperBlitScaled(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst,
                        NUV_Rect* dstrect) {
    return UpperBlitScaledWithMode(src, srcrect, dst, dstrect, 0);
}

// Nothing is clipped here, so the rectangles must already lie inside their surfaces: the route
// through lower_blit passes them on unchecked, while NUV_SoftStretch tests them. The scale mode is
// fixed to nearest.
int NUV_LowerBlitScaled(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst,
                        NUV_Rect* dstrect) {
    if (!src || !dst) return nuv::invalid_param("NUV_LowerBlitScaled(): src/dst");
    NUV_Rect whole_src{0, 0, src->w, src->h}, whole_dst{0, 0, dst->w, dst->h};
    return LowerBlitScaledWithMode(src, srcrect ? srcrect : &whole_src, dst,
                                   dstrect ? dstrect : &whole_dst, 0);
}

}  // extern "C"
