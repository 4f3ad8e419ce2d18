// The triangle rasterizer behind geometry: edge functions on a grid with
// one fractional bit, evaluated at pixel centres, with the top-left rule so
// that triangles sharing an edge never draw a pixel twice.
#include <algorithm>

#include "internal.h"
#include "render/software/sw_internal.h"
#include "video/blit_slow.h"

namespace nuv::render::sw {
namespace {

// Rasterizes triangles given in half-pixel units, either filled with colour or textured from
// another surface. setup_raster cuts the bounding box to the drawable area and computes three edge
// values, which rasterize then updates by addition alone while handing covered pixels to a
// callback. The same edge values serve as weights for mixing vertex colours and texture
// coordinates. fill_triangle sends blended output through a temporary surface, while blit_triangle
// blends straight into the target. rasterize advances the row values inside the Raster, so each
// setup is good for one pass.
struct Raster {
    NUV_Rect rect;   // pixels to visit, inside the surface and its clip
    // Twice the triangle's area in grid units. The three edge values at any point add up to it,
    // which makes it the divisor for interpolation.
    int64_t area;    // positive after normalization
    int64_t w_row[3];  // edge values at the first pixel of the current row
    // Change of each edge value for one pixel to the right or down, which is two grid units.
    int64_t step_x[3], step_y[3];
    // 0 for an edge that owns the points lying exactly on it, otherwise -1, which turns the
    // integer test w >= 0 into w > 0.
    int bias[3];
};

// With y pointing down, a clockwise triangle runs rightwards along its top edge and upwards along
// its left edges. In (0,0), (8,0), (0,8), the edge between the first two is top, the one from the
// last back to the first is left, and the diagonal is neither.
bool is_top_left(NUV_Point a, NUV_Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && a.x > b.x) || b.y > a.y;
}

// Sets up the edge functions; false when nothing is to be drawn.
bool setup_raster(const NUV_Point d[3], const NUV_Surface* dst, Raster* r) {
    // Positive when the vertices run clockwise on screen: (0,0), (8,0), (0,8) gives 8 * 8 - 0 * 0
    // = 64.
    const int64_t area = int64_t(d[1].x - d[0].x) * (d[2].y - d[0].y) -
                         int64_t(d[1].y - d[0].y) * (d[2].x - d[0].x);
    // Vertices on one line cover nothing, and a zero area would later be a divisor.
    if (area == 0) return false;
    // The shift rounds down for negative positions too: -1 falls in pixel -1, whereas -1 / 2 would
    // give 0.
    const int min_x = std::min({d[0].x, d[1].x, d[2].x}) >> 1;
    const int max_x = std::max({d[0].x, d[1].x, d[2].x}) >> 1;
    const int min_y = std::min({d[0].y, d[1].y, d[2].y}) >> 1;
    const int max_y = std::max({d[0].y, d[1].y, d[2].y}) >> 1;
    // The last pixel is included, hence the + 1: grid positions 0 to 8 span pixels 0 to 4, a width
    // of 5.
    const NUV_Rect box{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
    const NUV_Rect whole{0, 0, dst->w, dst->h};
    NUV_Rect rect;
    if (!NUV_IntersectRect(&box, &whole, &rect)) return false;
    // The per-pixel loop has no bounds check of its own and relies on this rectangle.
    if (!NUV_IntersectRect(&rect, &dst->clip_rect, &rect)) return false;
    r->rect = rect;
    const bool clockwise = area > 0;
    // Flips the counter-clockwise case, so that inside means positive for both windings.
    const int64_t sign = clockwise ? 1 : -1;
    r->area = area * sign;
    // Edge i is the one opposite vertex i.
    const int from[3] = {1, 2, 0}, to[3] = {2, 0, 1};
    // The centre of pixel x lies at 2x + 1 on the grid, so pixel 3 is sampled at 7.
    const int64_t px = int64_t(rect.x) * 2 + 1, py = int64_t(rect.y) * 2 + 1;
    for (int i = 0; i < 3; ++i) {
        const NUV_Point a = d[from[i]], b = d[to[i]];
        const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
        // For the triangle (0,0), (8,0), (0,8), pixel (0, 0) is sampled at (1, 1) and gets edge
        // values 48, 8 and 8, which add up to the area of 64.
        r->w_row[i] = sign * (ex * (py - a.y) - ey * (px - a.x));
        r->step_x[i] = sign * (-ey * 2);
        r->step_y[i] = sign * (ex * 2);
        r->bias[i] = is_top_left(a, b, clockwise) ? 0 : -1;
    }
    return true;
}

// Calls pixel(x, y, w) for every covered pixel, w the three edge values.
template <class Pixel>
void rasterize(Raster& r, Pixel&& pixel) {
    for (int y = 0; y < r.rect.h; ++y) {
        int64_t w[3] = {r.w_row[0], r.w_row[1], r.w_row[2]};
        for (int x = 0; x < r.rect.w; ++x) {
            // The bias enters the test only, so the weights passed on still add up to the area. In
            // the same triangle, pixel (3, 0) has its centre on the diagonal: its first value is
            // 0, the bias makes it -1, and the pixel is left to a neighbour sharing that edge.
            if (w[0] + r.bias[0] >= 0 && w[1] + r.bias[1] >= 0 && w[2] + r.bias[2] >= 0) {
                pixel(r.rect.x + x, r.rect.y + y, w);
            }
            for (int i = 0; i < 3; ++i) w[i] += r.step_x[i];
        }
        for (int i = 0; i < 3; ++i) r.w_row[i] += r.step_y[i];
    }
}

// Weights of a covered pixel are not negative and add up to area, so the result stays between the
// smallest and largest input. Weights 48, 8, 8 with colours 255, 0, 0 give 12240 / 64 = 191.
uint8_t interpolate(const int64_t w[3], uint8_t c0, uint8_t c1, uint8_t c2, int64_t area) {
    return uint8_t((w[0] * c0 + w[1] * c1 + w[2] * c2) / area);
}

bool same_colors(const NUV_Color c[3]) {
    auto eq = [](NUV_Color a, NUV_Color b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    return eq(c[0], c[1]) && eq(c[1], c[2]);
}

uint8_t* address(NUV_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch +
           ptrdiff_t(x) * s->format->bytes_per_pixel;
}

// Writes the (interpolated) colour of every covered pixel into out, whose
// pixel (0, 0) lies at (ox, oy) of the raster grid.
void fill_into(NUV_Surface* out, int ox, int oy, Raster& r, const NUV_Color c[3]) {
    const int bpp = out->format->bytes_per_pixel;
    // One colour for all vertices needs a single mapping instead of four divisions per pixel.
    if (same_colors(c)) {
        const uint32_t pixel = NUV_MapRGBA(out->format, c[0].r, c[0].g, c[0].b, c[0].a);
        rasterize(r, [&](int x, int y, const int64_t*) {
            video::write_pixel(address(out, x - ox, y - oy), bpp, pixel);
        });
        return;
    }
    rasterize(r, [&](int x, int y, const int64_t* w) {
        const uint32_t pixel = NUV_MapRGBA(out->format, interpolate(w, c[0].r, c[1].r, c[2].r, r.area),
                                           interpolate(w, c[0].g, c[1].g, c[2].g, r.area),
                                           interpolate(w, c[0].b, c[1].b, c[2].b, r.area),
                                           interpolate(w, c[0].a, c[1].a, c[2].a, r.area));
        video::write_pixel(address(out, x - ox, y - oy), bpp, pixel);
    });
}

// Modes not listed give no flag, which leaves the source unblended.
uint32_t blit_flags_of(NUV_BlendMode mode) {
    switch (mode) {
    case NUV_BLENDMODE_BLEND: return video::BLIT_BLEND;
    case NUV_BLENDMODE_ADD: return video::BLIT_ADD;
    case NUV_BLENDMODE_MOD: return video::BLIT_MOD;
    case NUV_BLENDMODE_MUL: return video::BLIT_MUL;
    default: return 0;
    }
}

// Holds the lock for a scope, so that every return releases it; a surface that needs no locking is
// stored as null and skipped at both ends.
struct TargetLock {
    explicit TargetLock(NUV_Surface* s) : s_(NUV_MUSTLOCK(s) ? s : nullptr) {
        if (s_) NUV_LockSurface(s_);
    }
    ~TargetLock() {
        if (s_) NUV_UnlockSurface(s_);
    }
    NUV_Surface* s_;
};

}  // namespace

int fill_triangle(NUV_Surface* dst, const GeometryRecord v[3], NUV_BlendMode blend) {
    const NUV_Point d[3] = {v[0].dst, v[1].dst, v[2].dst};
    const NUV_Color c[3] = {v[0].color, v[1].color, v[2].color};
    Raster r;
    if (!setup_raster(d, dst, &r)) return 0;
    if (blend == NUV_BLENDMODE_NONE) {
        TargetLock lock(dst);
        fill_into(dst, 0, 0, r, c);
        return 0;
    }
    // Blended triangles are drawn opaque into a temporary, then blended
    // over the target in one blit.
    const uint32_t format =
        dst->format->a_mask ? dst->format->format : uint32_t(NUV_PIXELFORMAT_ARGB8888);
    // Only as large as the visible part of the triangle, not its full bounding box.
    NUV_Surface* tmp = NUV_CreateRGBSurfaceWithFormat(0, r.rect.w, r.rect.h, 0, format);
    if (!tmp) return -1;
    // This mode multiplies the target by the source, so pixels outside the triangle must be white
    // to leave the target unchanged.
    if (blend == NUV_BLENDMODE_MOD) {
        NUV_FillRect(tmp, nullptr, NUV_MapRGBA(tmp->format, 255, 255, 255, 255));
    }
    // The offset moves raster positions into the temporary: with the rectangle at (40, 30), pixel
    // (42, 31) is written at (2, 1).
    fill_into(tmp, r.rect.x, r.rect.y, r, c);
    NUV_SetSurfaceBlendMode(tmp, blend);
    NUV_Rect at = r.rect;
    const int rc = NUV_BlitSurface(tmp, nullptr, dst, &at);
    NUV_FreeSurface(tmp);
    return rc;
}

int blit_triangle(NUV_Surface* src, const GeometryTexRecord v[3], NUV_Surface* dst,
                  NUV_ScaleMode) {
    const NUV_Point d[3] = {v[0].dst, v[1].dst, v[2].dst};
    const NUV_Color c[3] = {v[0].color, v[1].color, v[2].color};
    Raster r;
    // An empty texture has no texel to clamp to: the upper limit would be -1, below the lower one.
    if (!setup_raster(d, dst, &r) || src->w <= 0 || src->h <= 0) return 0;
    NUV_BlendMode blend = NUV_BLENDMODE_NONE;
    // The blend mode is read from the source surface, where prepare_texture has put it, while the
    // tint comes from the vertices.
    NUV_GetSurfaceBlendMode(src, &blend);
    NUV_Point s[3] = {v[0].src, v[1].src, v[2].src};
    if (blend != NUV_BLENDMODE_NONE) {
        // Texture coordinates reach their maximum inclusively.
        const int max_x = std::max({s[0].x, s[1].x, s[2].x});
        const int max_y = std::max({s[0].y, s[1].y, s[2].y});
        for (NUV_Point& p : s) {
            // Coordinates 0, 64, 0 become 0, 63, 0, so the far edge reads the last texel instead
            // of one past it.
            if (p.x == max_x) --p.x;
            if (p.y == max_y) --p.y;
        }
    }
    const bool src_lock = NUV_MUSTLOCK(src);
    if (src_lock) NUV_LockSurface(src);
    TargetLock lock(dst);
    const int64_t area = r.area;
    // Texel of the covered pixel with edge values w, kept inside the texture.
    auto texel = [&](const int64_t* w, int* tx, int* ty) {
        // The third weight is area - w[0] - w[1], folded into the formula. With weights 48 and 8,
        // area 64 and x coordinates 0, 64, 0, this gives 512 / 64 = texel 8.
        const int64_t x = (w[0] * (s[0].x - s[2].x) + w[1] * (s[1].x - s[2].x) + area * s[2].x) / area;
        const int64_t y = (w[0] * (s[0].y - s[2].y) + w[1] * (s[1].y - s[2].y) + area * s[2].y) / area;
        *tx = int(std::clamp<int64_t>(x, 0, src->w - 1));
        *ty = int(std::clamp<int64_t>(y, 0, src->h - 1));
    };
    const bool uniform = same_colors(c);
    const bool white = uniform && c[0].r == 255 && c[0].g == 255 && c[0].b == 255 && c[0].a == 255;
    const int sbpp = src->format->bytes_per_pixel, dbpp = dst->format->bytes_per_pixel;
    // With equal formats, no blending and no tint, a pixel's bytes can be copied as they are.
    if (blend == NUV_BLENDMODE_NONE && white && src->format->format == dst->format->format) {
        rasterize(r, [&](int x, int y, const int64_t* w) {
            int tx, ty;
            texel(w, &tx, &ty);
            std::memcpy(address(dst, x, y), address(src, tx, ty), size_t(sbpp));
        });
    } else {
        video::BlitParams info{};
        info.flags = blit_flags_of(blend);
        for (const NUV_Color& col : c) {
            // One vertex below 255 is enough to need modulation, since the pixels between are
            // mixed from all three.
            if (col.r < 255 || col.g < 255 || col.b < 255) info.flags |= video::BLIT_MODULATE_COLOR;
            if (col.a < 255) info.flags |= video::BLIT_MODULATE_ALPHA;
        }
        uint32_t key = 0;
        const bool keyed = NUV_HasColorKey(src) && NUV_GetColorKey(src, &key) == 0;
        // Leaves alpha out of the key comparison, so a texel matches by its colour bits alone.
        const uint32_t key_mask = ~src->format->a_mask;
        info.r = c[0].r, info.g = c[0].g, info.b = c[0].b, info.a = c[0].a;
        const video::RuntimeLayout sl(src->format), dl(dst->format);
        rasterize(r, [&](int x, int y, const int64_t* w) {
            int tx, ty;
            texel(w, &tx, &ty);
            const uint32_t sp = sl.read(address(src, tx, ty));
            // Leaves the callback for this pixel only; the target keeps its old value there.
            if (keyed && ((sp ^ key) & key_mask) == 0) return;
            // A uniform triangle keeps the values set once before the loop.
            if (!uniform) {
                info.r = interpolate(w, c[0].r, c[1].r, c[2].r, area);
                info.g = interpolate(w, c[0].g, c[1].g, c[2].g, area);
                info.b = interpolate(w, c[0].b, c[1].b, c[2].b, area);
                info.a = interpolate(w, c[0].a, c[1].a, c[2].a, area);
            }
            uint8_t* dp = address(dst, x, y);
            video::Rgba dc = dl.unpack(dl.read(dp));
            video::modulate_and_blend(info.flags, &info, sl.unpack(sp), dc);
            dl.write(dp, dl.pack(dc.r, dc.g, dc.b, dc.a));
        });
    }
    (void)dbpp;
    // Unlocked by hand, unlike the target, so any return added after the lock must do this as
    // well.
    if (src_lock) NUV_UnlockSurface(src);
    return 0;
}

}  // namespace nuv::render::sw
