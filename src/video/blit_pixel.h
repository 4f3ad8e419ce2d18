// Per-pixel helpers shared by the row blitters: reading and writing pixels
// of 1-4 bytes, unpacking through the channel expansion tables, packing, the
// 3-3-2 reduction and the two blend rules. Everything is inline so that the
// family templates compile to straight loops.
#ifndef NUV_SRC_VIDEO_BLIT_PIXEL_H_
#define NUV_SRC_VIDEO_BLIT_PIXEL_H_

#include <cstdint>
#include <cstring>

#include "video/blit.h"

namespace nuv::video {

inline uint32_t read_pixel(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 1: return *p;
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

inline void write_pixel(uint8_t* p, int bpp, uint32_t v) {
    switch (bpp) {
    case 1: *p = uint8_t(v); break;
    case 2: { uint16_t h = uint16_t(v); std::memcpy(p, &h, 2); break; }
    case 3: p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
    }
}

struct Rgba {
    int r, g, b, a;
};

inline int expand(uint32_t pixel, uint32_t mask, int shift, int loss) {
    return expansion_table(loss)[(pixel & mask) >> shift];
}

// Channels through the expansion tables; a format without an alpha mask
// reads as opaque because the loss-8 table is the single value 255.
inline Rgba unpack(uint32_t pixel, const NUV_PixelFormat* f) {
    return {expand(pixel, f->r_mask, f->r_shift, f->r_loss),
            expand(pixel, f->g_mask, f->g_shift, f->g_loss),
            expand(pixel, f->b_mask, f->b_shift, f->b_loss),
            expand(pixel, f->a_mask, f->a_shift, f->a_loss)};
}

inline uint32_t pack_rgb(const NUV_PixelFormat* f, int r, int g, int b) {
    return uint32_t(r >> f->r_loss) << f->r_shift | uint32_t(g >> f->g_loss) << f->g_shift |
           uint32_t(b >> f->b_loss) << f->b_shift;
}

// Alpha lands only where the format has an alpha mask (loss 8 shifts it out).
inline uint32_t pack_rgba(const NUV_PixelFormat* f, int r, int g, int b, int a) {
    return pack_rgb(f, r, g, b) | (uint32_t(a >> f->a_loss) << f->a_shift & f->a_mask);
}

inline uint8_t reduce_332(int r, int g, int b) {
    return uint8_t((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
}

// The alpha family's rule: signed, truncating division by 255.
inline int blend_channel(int s, int d, int a) { return d + (s - d) * a / 255; }
inline int blend_alpha(int a, int da) { return a + da - a * da / 255; }

inline bool is_key(uint32_t pixel, uint32_t key, uint32_t alpha_mask) {
    return ((pixel ^ key) & ~alpha_mask) == 0;
}

inline unsigned plain_flags(const BlitParams* info) {
    return info->flags & ~(BLIT_RLE_WANTED | BLIT_RLE_COLORKEY | BLIT_RLE_ALPHAKEY);
}

// Walks every destination pixel of an unscaled blit; body(src, dst) gets the
// byte addresses of a source and a destination pixel.
template <class Body>
inline void for_each_pixel(const BlitParams* info, int src_bpp, int dst_bpp, Body&& body) {
    const uint8_t* src = info->src;
    uint8_t* dst = info->dst;
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t* s = src;
        uint8_t* d = dst;
        for (int x = 0; x < info->dst_w; ++x, s += src_bpp, d += dst_bpp) body(s, d);
        src += info->src_pitch;
        dst += info->dst_pitch;
    }
}

// Entry of an index-to-true-colour table (3-byte pixels use 4-byte entries
// whose first three bytes are the pixel).
inline uint32_t color_entry(const uint8_t* table, int dst_bpp, unsigned index) {
    switch (dst_bpp) {
    case 1: return table[index];
    case 2: return read_pixel(table + 2 * index, 2);
    default: return read_pixel(table + 4 * index, 4);
    }
}

// The alpha family's rule applied to a palette colour over a true-colour
// destination pixel; shared by both indexed families.
inline void blend_color_over(uint8_t* d, const NUV_PixelFormat* df, const NUV_Color& c, int a) {
    const int dbpp = df->bytes_per_pixel;
    Rgba b = unpack(read_pixel(d, dbpp), df);
    write_pixel(d, dbpp,
                pack_rgba(df, blend_channel(c.r, b.r, a), blend_channel(c.g, b.g, a),
                          blend_channel(c.b, b.b, a), blend_alpha(a, b.a)));
}

enum class IndexMode { kCopy, kKeyed, kBlend, kKeyedBlend };

// Writes one source index to a destination pixel in the given mode; the
// per-family loops only differ in how they fetch indices.
template <IndexMode kMode>
inline void put_index(const BlitParams* info, uint8_t* d, unsigned index) {
    constexpr bool keyed = kMode == IndexMode::kKeyed || kMode == IndexMode::kKeyedBlend;
    if (keyed && index == info->colorkey) return;
    const NUV_PixelFormat* df = info->dst_fmt;
    if (kMode == IndexMode::kBlend || kMode == IndexMode::kKeyedBlend) {
        const NUV_Palette* pal = info->src_fmt->palette;
        static const NUV_Color kBlack = {0, 0, 0, 0};
        blend_color_over(d, df, index < unsigned(pal->ncolors) ? pal->colors[index] : kBlack,
                         info->a);
        return;
    }
    const int dbpp = df->bytes_per_pixel;
    if (!info->table) {
        *d = uint8_t(index);  // only 1-byte destinations go without a table
        return;
    }
    write_pixel(d, dbpp, color_entry(info->table, dbpp, index));
}

}  // namespace nuv::video

#endif
