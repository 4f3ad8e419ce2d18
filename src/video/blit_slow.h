// The slow blitter's arithmetic as a template over the two pixel layouts.
// With RuntimeLayout it serves any pair of non-indexed formats; the
// generated table instantiates it with fixed 8888 layouts so that the
// compiler sees constant shifts, while the arithmetic stays the same.
#ifndef NUV_SRC_VIDEO_BLIT_SLOW_H_
#define NUV_SRC_VIDEO_BLIT_SLOW_H_

#include <algorithm>

#include "video/blit_pixel.h"

namespace nuv::video {

struct RuntimeLayout {
    explicit RuntimeLayout(const NUV_PixelFormat* format) : f(format) {}
    const NUV_PixelFormat* f;
    int bytes() const { return f->bytes_per_pixel; }
    uint32_t alpha_mask() const { return f->a_mask; }
    bool wide() const { return f->format == NUV_PIXELFORMAT_ARGB2101010; }
    uint32_t read(const uint8_t* p) const { return read_pixel(p, f->bytes_per_pixel); }
    void write(uint8_t* p, uint32_t v) const { write_pixel(p, f->bytes_per_pixel, v); }
    Rgba unpack(uint32_t v) const {
        // Shifting by 22, 12 and 2 keeps the top eight of each ten colour bits, so 1023 becomes
        // 255 and 4 becomes 1.
        if (wide())
            return {int(v >> 22 & 0xFF), int(v >> 12 & 0xFF), int(v >> 2 & 0xFF),
                    expansion_table(6)[v >> 30]};
        return video::unpack(v, f);
    }
    uint32_t pack(int r, int g, int b, int a) const {
        if (wide()) {
            // Fills the two new low bits with ones so that 255 reaches the full 1023, while 0
            // stays 0. unpack drops those bits again, so a colour survives the round trip.
            auto ten = [](int c) { return c == 0 ? 0u : uint32_t(c) << 2 | 3u; };
            return ten(r) << 20 | ten(g) << 10 | ten(b) | uint32_t(a / 85) << 30;
        }
        if (!f->a_mask) return pack_rgb(f, r, g, b);
        return pack_rgb(f, r, g, b) | uint32_t(a >> f->a_loss) << f->a_shift;
    }
};

// One of the 8888 layouts, bytes R, G, B, A at fixed shifts; kAShift < 0
// marks a layout without alpha.
template <int kRShift, int kGShift, int kBShift, int kAShift>
struct FixedLayout {
    explicit FixedLayout(const NUV_PixelFormat*) {}
    static constexpr int bytes() { return 4; }
    static constexpr uint32_t alpha_mask() { return kAShift < 0 ? 0 : 0xFFu << kAShift; }
    static uint32_t read(const uint8_t* p) { return read_pixel(p, 4); }
    static void write(uint8_t* p, uint32_t v) { write_pixel(p, 4, v); }
    static Rgba unpack(uint32_t v) {
        return {int(v >> kRShift & 0xFF), int(v >> kGShift & 0xFF), int(v >> kBShift & 0xFF),
                kAShift < 0 ? 255 : int(v >> (kAShift < 0 ? 0 : kAShift) & 0xFF)};
    }
    static uint32_t pack(int r, int g, int b, int a) {
        uint32_t v = uint32_t(r) << kRShift | uint32_t(g) << kGShift | uint32_t(b) << kBShift;
        // The inner conditional keeps the shift count from being negative in layouts without
        // alpha, where the statement is still compiled.
        if (kAShift >= 0) v |= uint32_t(a) << (kAShift < 0 ? 0 : kAShift);
        return v;
    }
};

inline void modulate_and_blend(uint32_t flags, const BlitParams* info, Rgba s, Rgba& d) {
    if (flags & BLIT_MODULATE_ALPHA) s.a = s.a * info->a / 255;
    if (flags & BLIT_MODULATE_COLOR) {
        s.r = s.r * info->r / 255;
        s.g = s.g * info->g / 255;
        s.b = s.b * info->b / 255;
    }
    // Runs after the alpha factor so that the factor scales the colour too. At 255 the
    // multiplication would change nothing. Colour 200 with alpha 128 becomes 100.
    if ((flags & (BLIT_BLEND | BLIT_ADD)) && s.a <= 254) {
        s.r = s.r * s.a / 255;
        s.g = s.g * s.a / 255;
        s.b = s.b * s.a / 255;
    }
    if (flags & BLIT_BLEND) {
        // No clamp is needed, since a premultiplied colour is at most s.a. Source 100 with alpha
        // 128 over 50 gives 100 + 127 * 50 / 255 = 124.
        const int keep = 255 - s.a;
        d.r = s.r + keep * d.r / 255;
        d.g = s.g + keep * d.g / 255;
        d.b = s.b + keep * d.b / 255;
        d.a = s.a + keep * d.a / 255;
    } else if (flags & BLIT_ADD) {
        d.r = std::min(s.r + d.r, 255);
        d.g = std::min(s.g + d.g, 255);
        d.b = std::min(s.b + d.b, 255);
    } else if (flags & BLIT_MOD) {
        d.r = s.r * d.r / 255;
        d.g = s.g * d.g / 255;
        d.b = s.b * d.b / 255;
    } else if (flags & BLIT_MUL) {
        // The colour may exceed alpha here, so the factor can pass 255: colour 255 with alpha 0
        // doubles the destination, and the clamp catches it.
        d.r = std::min((s.r + 255 - s.a) * d.r / 255, 255);
        d.g = std::min((s.g + 255 - s.a) * d.g / 255, 255);
        d.b = std::min((s.b + 255 - s.a) * d.b / 255, 255);
    } else {
        d = s;
    }
}

template <class Src, class Dst, bool kKeyed, bool kScaled>
void slow_blit(BlitParams* info) {
    const Src sl(info->src_fmt);
    const Dst dl(info->dst_fmt);
    const uint32_t flags = info->flags;
    const uint32_t key_mask = ~sl.alpha_mask();
    // Scaling 3 pixels to 2 gives a step of 98304; starting at half a step, the samples are source
    // pixels 0 and 2.
    const uint32_t incx = kScaled ? uint32_t(info->src_w) * 65536u / uint32_t(info->dst_w) : 65536u;
    const uint32_t incy = kScaled ? uint32_t(info->src_h) * 65536u / uint32_t(info->dst_h) : 65536u;
    const int sbpp = sl.bytes(), dbpp = dl.bytes();
    uint32_t posy = incy / 2;
    uint8_t* dst_row = info->dst;
    for (int y = 0; y < info->dst_h; ++y, posy += incy, dst_row += info->dst_pitch) {
        const uint8_t* src_row = info->src + ptrdiff_t(posy >> 16) * info->src_pitch;
        uint32_t posx = incx / 2;
        uint8_t* d = dst_row;
        for (int x = 0; x < info->dst_w; ++x, posx += incx, d += dbpp) {
            uint32_t sp = sl.read(src_row + ptrdiff_t(posx >> 16) * sbpp);
            // The key is compared with the raw pixel, before modulation and without its alpha
            // bits. Skipping still advances both positions.
            if (kKeyed && (flags & BLIT_COLORKEY) && ((sp ^ info->colorkey) & key_mask) == 0)
                continue;
            Rgba dc = dl.unpack(dl.read(d));
            modulate_and_blend(flags, info, sl.unpack(sp), dc);
            dl.write(d, dl.pack(dc.r, dc.g, dc.b, dc.a));
        }
    }
}

}  // namespace nuv::video

#endif
