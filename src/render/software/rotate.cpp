// Surface rotation for rotated copies: quarter turns copy pixels straight,
// other angles walk the source in 16.16 fixed point, nearest or smoothed
// over a 2 x 2 neighbourhood.
#include <cmath>

#include "render/software/blend_pixel.h"
#include "render/software/sw_internal.h"

namespace nuv::render::sw {

// Works out the rectangle a rotated image covers and builds the rotated image as a new surface.
// compute_rotated_size turns the corner pixels and gives the output rectangle with the cosine and
// negated sine; rotate_surface takes these back together with the same angle and centre.
// make_result then creates a surface filled so that uncovered pixels do not show, and one of three
// loops goes over the output and looks up the source pixel for each position. Output pixels that
// fall outside the source are skipped and keep that fill.
void compute_rotated_size(int w, int h, double angle, double center_x, double center_y,
                          NUV_Rect* out, double* cangle, double* sangle) {
    const double quarters = angle / 90.0;
    double c, s;  // cosine and sine
    // Whole quarter turns take exact values from the tables. cos of 90 degrees computed from
    // radians is a tiny non-zero number, which could push a corner past a whole pixel and enlarge
    // the box. For -90 degrees fmod gives -1, so q becomes 3.
    if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e15) {
        int q = int(std::fmod(quarters, 4.0));
        if (q < 0) q += 4;
        static constexpr double kCos[4] = {1, 0, -1, 0};
        static constexpr double kSin[4] = {0, 1, 0, -1};
        c = kCos[q];
        s = kSin[q];
    } else {
        const double radians = angle * M_PI / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // The corners are pixel centres. A 4 x 2 image turned by 90 degrees about (2, 1) has centres
    // from 1.5 to 2.5 across and -0.5 to 2.5 down, which gives x 1, y -1, w 2, h 4.
    const double xs[4] = {0.5, w - 0.5, 0.5, w - 0.5};
    const double ys[4] = {0.5, 0.5, h - 0.5, h - 0.5};
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = c * (xs[i] - center_x) - s * (ys[i] - center_y) + center_x;
        const double y = s * (xs[i] - center_x) + c * (ys[i] - center_y) + center_y;
        if (i == 0 || x < min_x) min_x = x;
        if (i == 0 || x > max_x) max_x = x;
        if (i == 0 || y < min_y) min_y = y;
        if (i == 0 || y > max_y) max_y = y;
    }
    // Rounding goes outwards on both sides so that every turned corner stays inside the box.
    out->x = trunc_to_int(std::floor(min_x));
    out->y = trunc_to_int(std::floor(min_y));
    out->w = trunc_to_int(std::ceil(max_x)) - out->x;
    out->h = trunc_to_int(std::ceil(max_y)) - out->y;
    *cangle = c;
    *sangle = -s;
}

namespace {

bool is_quarter_turn(double angle) { return angle / 90.0 == std::floor(angle / 90.0); }

// fmod keeps the sign of the angle, hence the correction: 450 gives 1 and -90 gives 3. Meant for
// angles that is_quarter_turn accepts.
int quarter_of(double angle) {
    int q = int(std::fmod(angle / 90.0, 4.0));
    return q < 0 ? q + 4 : q;
}

// Does no range check, so callers test x and y first. The offsets are widened before multiplying
// so that large surfaces do not overflow int.
template <class Cell>
Cell cell_at(const NUV_Surface* s, int x, int y) {
    return load_cell<Cell>(static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch +
                           ptrdiff_t(x) * int(sizeof(Cell)));
}

// Source pixel of output pixel (x, y) for a quarter turn of the whole
// image; the output origin is placed by the caller.
template <class Cell>
void rotate_quarter(const NUV_Surface* src, NUV_Surface* dst, int q, bool flip_h, bool flip_v) {
    const int w = src->w, h = src->h;
    for (int y = 0; y < dst->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(dst->pixels) + ptrdiff_t(y) * dst->pitch;
        for (int x = 0; x < dst->w; ++x) {
            int sx, sy;
            switch (q) {
            case 0: sx = x, sy = y; break;
            // A clockwise turn: output (0, 0) takes the bottom left source pixel (0, h - 1).
            case 1: sx = y, sy = h - 1 - x; break;
            case 2: sx = w - 1 - x, sy = h - 1 - y; break;
            default: sx = w - 1 - y, sy = x; break;
            }
            // Flips act on source coordinates, so the image is mirrored first and then turned.
            if (flip_h) sx = w - 1 - sx;
            if (flip_v) sy = h - 1 - sy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            store_cell<Cell>(row + ptrdiff_t(x) * int(sizeof(Cell)), cell_at<Cell>(src, sx, sy));
        }
    }
}

// Mixes each of the four bytes on its own, first along x by ex, then along y by ey, both in
// 1/65536 steps. Between 0 and 255 with ex 0x8000, t1 is 255 * 32768 >> 16 = 127.
uint32_t lerp_pixel(uint32_t c00, uint32_t c01, uint32_t c10, uint32_t c11, int ex, int ey) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(c00 >> shift & 0xFF), b = int(c01 >> shift & 0xFF);
        const int c = int(c10 >> shift & 0xFF), d = int(c11 >> shift & 0xFF);
        const int t1 = (a + ((b - a) * ex >> 16)) & 0xFF;
        const int t2 = (c + ((d - c) * ex >> 16)) & 0xFF;
        out |= uint32_t((t1 + ((t2 - t1) * ey >> 16)) & 0xFF) << shift;
    }
    return out;
}

// The inverse rotation: one output pixel to the right moves the source position by (c, s). cx and
// cy are the centre, x0 and y0 the origin of the output rectangle.
struct Walk {
    int c, s;  // 16.16 cosine and negated sine
    double cx, cy;
    int x0, y0;
};

// Row start in 16.16 source coordinates.
void row_start(const Walk& wk, int y, int* sx, int* sy) {
    // Measures from the output pixel's centre; the 32768 taken off below is half a pixel, which
    // turns the centre back into an index. Unrotated with x0 0 and cx 2, dx is -1.5 and sx comes
    // out as exactly 0.
    const double dx = wk.x0 + 0.5 - wk.cx, dy = wk.y0 + y + 0.5 - wk.cy;
    *sx = trunc_to_int(dx * wk.c - dy * wk.s + trunc_to_int(wk.cx * 65536.0) - 32768);
    *sy = trunc_to_int(dy * wk.c + dx * wk.s + trunc_to_int(wk.cy * 65536.0) - 32768);
}

template <class Cell>
void rotate_nearest(const NUV_Surface* src, NUV_Surface* dst, const Walk& wk, bool flip_h,
                    bool flip_v) {
    const int w = src->w, h = src->h;
    for (int y = 0; y < dst->h; ++y) {
        int sx, sy;
        row_start(wk, y, &sx, &sy);
        uint8_t* p = static_cast<uint8_t*>(dst->pixels) + ptrdiff_t(y) * dst->pitch;
        for (int x = 0; x < dst->w; ++x, sx += wk.c, sy += wk.s, p += sizeof(Cell)) {
            int xi = sx >> 16, yi = sy >> 16;
            // The sign is tested on the fixed-point value, before the flips, which keep an index
            // that is in range within range.
            if (sx < 0 || sy < 0 || xi >= w || yi >= h) continue;
            if (flip_h) xi = w - 1 - xi;
            if (flip_v) yi = h - 1 - yi;
            store_cell<Cell>(p, cell_at<Cell>(src, xi, yi));
        }
    }
}

void rotate_smooth(const NUV_Surface* src, NUV_Surface* dst, const Walk& wk, bool flip_h,
                   bool flip_v) {
    const int w = src->w, h = src->h;
    for (int y = 0; y < dst->h; ++y) {
        int sx, sy;
        row_start(wk, y, &sx, &sy);
        uint8_t* p = static_cast<uint8_t*>(dst->pixels) + ptrdiff_t(y) * dst->pitch;
        for (int x = 0; x < dst->w; ++x, sx += wk.c, sy += wk.s, p += 4) {
            if (sx < 0 || sy < 0) continue;
            const int xi = sx >> 16, yi = sy >> 16;
            // The neighbour at xi + 1 must exist too. With w 4 the largest xi used is 2, which
            // reads columns 2 and 3.
            if (xi >= w - 1 || yi >= h - 1) continue;
            // In a mirrored source the next pixel lies on the other side: with w 4 and xi 0, x_a
            // is 3 and x_b is 2.
            const int x_a = flip_h ? w - 1 - xi : xi, x_b = flip_h ? x_a - 1 : x_a + 1;
            const int y_a = flip_v ? h - 1 - yi : yi, y_b = flip_v ? y_a - 1 : y_a + 1;
            const uint32_t v = lerp_pixel(cell_at<uint32_t>(src, x_a, y_a),
                                          cell_at<uint32_t>(src, x_b, y_a),
                                          cell_at<uint32_t>(src, x_a, y_b),
                                          cell_at<uint32_t>(src, x_b, y_b), sx & 0xFFFF,
                                          sy & 0xFFFF);
            store_cell<uint32_t>(p, v);
        }
    }
}

// The empty result: keyed, or transparent, in the blend mode to draw with.
NUV_Surface* make_result(NUV_Surface* src, const NUV_Rect* out) {
    const NUV_PixelFormat* f = src->format;
    // Two guard rows keep the last row's reads in bounds for any caller.
    NUV_Surface* dst = NUV_CreateRGBSurface(0, out->w, out->h + 2, f->bits_per_pixel, f->r_mask,
                                            f->g_mask, f->b_mask, f->a_mask);
    if (!dst) return nullptr;
    // Hides the guard rows again, so the loops that run to dst->h never fill them.
    dst->h = out->h;
    if (f->bits_per_pixel == 8 && f->palette) NUV_SetSurfacePalette(dst, f->palette);
    uint32_t key;
    NUV_BlendMode mode = NUV_BLENDMODE_NONE;
    NUV_GetSurfaceBlendMode(src, &mode);
    // The key works as the background: filling with it keeps uncovered pixels from being drawn.
    if (NUV_HasColorKey(src) && NUV_GetColorKey(src, &key) == 0) {
        NUV_SetColorKey(dst, 1, key);
        NUV_FillRect(dst, nullptr, key);
    } else if (mode == NUV_BLENDMODE_NONE) {
        // A plain copy would also write the uncovered corners onto the target, so the result is
        // drawn with blending.
        mode = NUV_BLENDMODE_BLEND;
    } else if (mode == NUV_BLENDMODE_MOD || mode == NUV_BLENDMODE_MUL) {
        // White leaves the target unchanged when multiplied, and it is made the key as well.
        const uint32_t white = NUV_MapRGBA(dst->format, 255, 255, 255, 0);
        NUV_FillRect(dst, nullptr, white);
        NUV_SetColorKey(dst, 1, white);
    }
    NUV_SetSurfaceBlendMode(dst, mode);
    return dst;
}

}  // namespace

NUV_Surface* rotate_surface(NUV_Surface* src, double angle, bool smooth, bool flip_h,
                            bool flip_v, const NUV_Rect* out, double cangle, double sangle,
                            double center_x, double center_y) {
    if (!src || out->w <= 0 || out->h <= 0) return nullptr;
    const int bpp = src->format->bits_per_pixel;
    // Only formats that can mark a pixel as not drawn are accepted: 32 bits with alpha, or 8 bits
    // with a colour key.
    const bool is32 = bpp == 32 && src->format->a_mask;
    const bool is8 = bpp == 8 && NUV_HasColorKey(src);
    if (!is32 && !is8) return nullptr;
    // Created before the source is locked, so a failure can return with no lock to release.
    NUV_Surface* dst = make_result(src, out);
    if (!dst) return nullptr;
    const bool must_lock = NUV_MUSTLOCK(src);
    if (must_lock) NUV_LockSurface(src);
    if (is_quarter_turn(angle)) {
        if (is32) {
            rotate_quarter<uint32_t>(src, dst, quarter_of(angle), flip_h, flip_v);
        } else {
            rotate_quarter<uint8_t>(src, dst, quarter_of(angle), flip_h, flip_v);
        }
    } else {
        // Converts to 16.16: a cosine of 1 becomes 65536, and 0.7071 becomes 46340.
        const Walk wk{trunc_to_int(cangle * 65536.0), trunc_to_int(sangle * 65536.0), center_x,
                      center_y, out->x, out->y};
        // 8-bit pixels use the nearest source pixel even when smooth is set, because a mix of two
        // palette indices is not a mix of their colours.
        if (is8) {
            rotate_nearest<uint8_t>(src, dst, wk, flip_h, flip_v);
        } else if (!smooth) {
            rotate_nearest<uint32_t>(src, dst, wk, flip_h, flip_v);
        } else {
            rotate_smooth(src, dst, wk, flip_h, flip_v);
        }
    }
    if (must_lock) NUV_UnlockSurface(src);
    return dst;
}

}  // namespace nuv::render::sw
