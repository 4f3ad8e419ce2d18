// The pixel layouts and blend rules of the blended drawing primitives.
// Each layout reads a destination cell into 8-bit channels and writes them
// back; each mode combines a prepared colour with them. with_blend_op hands
// the caller one functor per layout and mode, so a caller's loop is
// compiled once for every pair and carries no format or mode test.
#ifndef NUV_SRC_RENDER_SOFTWARE_BLEND_PIXEL_H_
#define NUV_SRC_RENDER_SOFTWARE_BLEND_PIXEL_H_

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "NUV_blendmode.h"
#include "NUV_pixels.h"
#include "NUV_surface.h"
#include "video/pixels_internal.h"

namespace nuv::render::sw {

struct Channels {
    unsigned r, g, b, a;
};

// The drawing colour after the mode's preparation.
struct BlendColor {
    unsigned r, g, b, a, inva;
};

inline BlendColor prepare_color(NUV_BlendMode mode, uint8_t r, uint8_t g, uint8_t b,
                                uint8_t a) {
    BlendColor c{r, g, b, a, 255u - a};
    if (mode == NUV_BLENDMODE_BLEND || mode == NUV_BLENDMODE_ADD) {
        c.r = c.r * a / 255;
        c.g = c.g * a / 255;
        c.b = c.b * a / 255;
    }
    return c;
}

// Shifts of 32 or more (a channel the format lacks) give 0.
inline uint32_t shr(uint32_t v, unsigned s) { return s >= 32 ? 0 : v >> s; }
inline uint32_t shl(uint32_t v, unsigned s) { return s >= 32 ? 0 : v << s; }

template <class C>
inline C load_cell(const uint8_t* p) {
    C v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class C>
inline void store_cell(uint8_t* p, C v) {
    std::memcpy(p, &v, sizeof v);
}

struct Rgb555 {
    using Cell = uint16_t;
    explicit Rgb555(const NUV_PixelFormat*)
        : e5(video::expansion_table(3)) {}
    const uint8_t* e5;
    Channels read(uint32_t p) const { return {e5[p >> 10 & 31], e5[p >> 5 & 31], e5[p & 31], 255}; }
    Cell write(const Channels& c) const { return Cell((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3); }
};

struct Rgb565 {
    using Cell = uint16_t;
    explicit Rgb565(const NUV_PixelFormat*)
        : e5(video::expansion_table(3)), e6(video::expansion_table(2)) {}
    const uint8_t* e5;
    const uint8_t* e6;
    Channels read(uint32_t p) const { return {e5[p >> 11 & 31], e6[p >> 5 & 63], e5[p & 31], 255}; }
    Cell write(const Channels& c) const { return Cell((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3); }
};

struct Xrgb8888 {
    using Cell = uint32_t;
    explicit Xrgb8888(const NUV_PixelFormat*) {}
    static Channels read(uint32_t p) { return {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, 255}; }
    static Cell write(const Channels& c) { return c.r << 16 | c.g << 8 | c.b; }
};

struct Argb8888 {
    using Cell = uint32_t;
    explicit Argb8888(const NUV_PixelFormat*) {}
    static Channels read(uint32_t p) { return {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24}; }
    static Cell write(const Channels& c) { return c.a << 24 | c.r << 16 | c.g << 8 | c.b; }
};

// Any masks; kAlpha writes the alpha channel instead of or-ing in a_mask.
template <class C, bool kAlpha>
struct GenericLayout {
    using Cell = C;
    explicit GenericLayout(const NUV_PixelFormat* format) : f(format) {}
    const NUV_PixelFormat* f;
    static unsigned channel(uint32_t p, uint32_t mask, uint8_t shift, uint8_t loss) {
        return video::expand_channel(shr(p & mask, shift), loss);
    }
    Channels read(uint32_t p) const {
        return {channel(p, f->r_mask, f->r_shift, f->r_loss),
                channel(p, f->g_mask, f->g_shift, f->g_loss),
                channel(p, f->b_mask, f->b_shift, f->b_loss),
                kAlpha ? channel(p, f->a_mask, f->a_shift, f->a_loss) : 255u};
    }
    Cell write(const Channels& c) const {
        uint32_t v = shl(shr(c.r, f->r_loss), f->r_shift) | shl(shr(c.g, f->g_loss), f->g_shift) |
                     shl(shr(c.b, f->b_loss), f->b_shift);
        v |= kAlpha ? shl(shr(c.a, f->a_loss), f->a_shift) : f->a_mask;
        return Cell(v);
    }
};

template <int kMode>
inline void combine(const BlendColor& s, Channels& d) {
    if constexpr (kMode == NUV_BLENDMODE_BLEND) {
        d.r = s.r + s.inva * d.r / 255;
        d.g = s.g + s.inva * d.g / 255;
        d.b = s.b + s.inva * d.b / 255;
        d.a = s.a + s.inva * d.a / 255;
    } else if constexpr (kMode == NUV_BLENDMODE_ADD) {
        d.r = std::min(255u, s.r + d.r);
        d.g = std::min(255u, s.g + d.g);
        d.b = std::min(255u, s.b + d.b);
    } else if constexpr (kMode == NUV_BLENDMODE_MOD) {
        d.r = s.r * d.r / 255;
        d.g = s.g * d.g / 255;
        d.b = s.b * d.b / 255;
    } else if constexpr (kMode == NUV_BLENDMODE_MUL) {
        d.r = std::min(255u, s.r * d.r / 255 + s.inva * d.r / 255);
        d.g = std::min(255u, s.g * d.g / 255 + s.inva * d.g / 255);
        d.b = std::min(255u, s.b * d.b / 255 + s.inva * d.b / 255);
    } else {
        d = {s.r, s.g, s.b, s.a};
    }
}

// Blends the prepared colour into one pixel at an address.
template <class Layout, int kMode>
struct BlendOp {
    static constexpr bool kFillsRuns = false;
    Layout layout;
    BlendColor color;
    static constexpr int kBytes = sizeof(typename Layout::Cell);
    void operator()(uint8_t* p) const {
        using Cell = typename Layout::Cell;
        Channels d = layout.read(load_cell<Cell>(p));
        combine<kMode>(color, d);
        store_cell<Cell>(p, layout.write(d));
    }
};

enum class BlendLayout { kRgb555, kRgb565, kXrgb8888, kArgb8888, kRgb16, kRgb32, kRgba32 };

template <class Layout, class Fn>
inline void with_mode(const NUV_PixelFormat* f, NUV_BlendMode mode, const BlendColor& c, Fn&& fn) {
    const Layout layout(f);
    switch (mode) {
    case NUV_BLENDMODE_BLEND: fn(BlendOp<Layout, NUV_BLENDMODE_BLEND>{layout, c}); break;
    case NUV_BLENDMODE_ADD: fn(BlendOp<Layout, NUV_BLENDMODE_ADD>{layout, c}); break;
    case NUV_BLENDMODE_MOD: fn(BlendOp<Layout, NUV_BLENDMODE_MOD>{layout, c}); break;
    case NUV_BLENDMODE_MUL: fn(BlendOp<Layout, NUV_BLENDMODE_MUL>{layout, c}); break;
    default: fn(BlendOp<Layout, NUV_BLENDMODE_NONE>{layout, c}); break;
    }
}

// Calls fn(op) with the functor of the layout and mode.
template <class Fn>
inline void with_blend_op(BlendLayout layout, const NUV_PixelFormat* f, NUV_BlendMode mode,
                          const BlendColor& c, Fn&& fn) {
    switch (layout) {
    case BlendLayout::kRgb555: with_mode<Rgb555>(f, mode, c, fn); break;
    case BlendLayout::kRgb565: with_mode<Rgb565>(f, mode, c, fn); break;
    case BlendLayout::kXrgb8888: with_mode<Xrgb8888>(f, mode, c, fn); break;
    case BlendLayout::kArgb8888: with_mode<Argb8888>(f, mode, c, fn); break;
    case BlendLayout::kRgb16: with_mode<GenericLayout<uint16_t, false>>(f, mode, c, fn); break;
    case BlendLayout::kRgb32: with_mode<GenericLayout<uint32_t, false>>(f, mode, c, fn); break;
    case BlendLayout::kRgba32: with_mode<GenericLayout<uint32_t, true>>(f, mode, c, fn); break;
    }
}

// The layout of points and filled rectangles. Returns false with the
// caller's message set when the surface cannot be blended into.
bool choose_area_layout(const NUV_PixelFormat* f, const char* unsupported_msg,
                        BlendLayout* layout);
// The layout of lines, chosen by bytes per pixel.
bool choose_line_layout(const NUV_PixelFormat* f, const char* unsupported_msg,
                        BlendLayout* layout);

inline uint8_t* pixel_address(NUV_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch +
           ptrdiff_t(x) * s->format->bytes_per_pixel;
}

inline bool inside_clip(const NUV_Surface* s, int x, int y) {
    const NUV_Rect& c = s->clip_rect;
    return x >= c.x && int64_t(x) - c.x < c.w && y >= c.y && int64_t(y) - c.y < c.h;
}

}  // namespace nuv::render::sw

#endif
