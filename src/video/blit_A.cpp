// Alpha family: blending blitters for sources that are not indexed.
//
// The general blitters unpack, apply the family's rule (division by 255) and
// pack. The 32-bit per-pixel path divides by 256 and is the one applications
// hit most (sprites onto a window surface), so it and the 32-to-16-bit path
// have whole-row SIMD twins; each twin is tested against the plain row.
#include "video/blit_alpha.h"

#include <type_traits>

#include "video/blit_pixel.h"

namespace nuv::video {
namespace {

// Masks for a 16-bit pixel copied into both halves of a 32-bit word: green is kept from the upper
// copy, red and blue from the lower. At least five clear bits lie above each channel, so one
// multiplication by a 5-bit weight serves all three channels without overlap.
constexpr uint32_t kRgbMask565 = 0x07E0F81F;
constexpr uint32_t kRgbMask555 = 0x03E07C1F;

// Gives a readable colour for any index: a null palette or an index at or past ncolors yields the
// shared black entry, so callers need no check of their own. The result points into the palette or
// at a static, and the caller must not free it.
const NUV_Color* palette_color(const NUV_Palette* palette, uint8_t index) {
    static const NUV_Color kBlack = {0, 0, 0, 0};
    if (!palette || index >= palette->ncolors) return &kBlack;
    return &palette->colors[index];
}

// Blends onto an indexed destination: the destination's palette colour is
// the background, the result goes back through the 3-3-2 table. A fully
// transparent pixel leaves the index alone instead of requantizing it.
template <bool kPerPixelAlpha, bool kKeyed>
void blit_blend_to_index(BlitParams* info) {
    const NUV_PixelFormat* sf = info->src_fmt;
    const NUV_Palette* pal = info->dst_fmt->palette;
    const uint8_t* table = info->table;
    const int sbpp = sf->bytes_per_pixel;
    for_each_pixel(info, sbpp, 1, [&](const uint8_t* s, uint8_t* d) {
        uint32_t pixel = read_pixel(s, sbpp);
        // The key test uses the raw pixel, before unpacking, and a match leaves the destination
        // untouched.
        if (kKeyed && is_key(pixel, info->colorkey, sf->a_mask)) return;
        Rgba c = unpack(pixel, sf);
        int a = kPerPixelAlpha ? c.a : info->a;
        if (a == 0) return;
        const NUV_Color* bg = palette_color(pal, *d);
        // The blended colour is first reduced to a 3-3-2 value. With a table, that value is looked
        // up to get the destination index; with a null table it is stored as it is.
        uint8_t v = reduce_332(blend_channel(c.r, bg->r, a), blend_channel(c.g, bg->g, a),
                               blend_channel(c.b, bg->b, a));
        *d = table ? table[v] : v;
    });
}

// General blend: per-pixel alpha (skipping alpha 0) or the surface alpha.
template <bool kPerPixelAlpha, bool kKeyed>
void blit_blend_general(BlitParams* info) {
    const NUV_PixelFormat* sf = info->src_fmt;
    const NUV_PixelFormat* df = info->dst_fmt;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    for_each_pixel(info, sbpp, dbpp, [&](const uint8_t* s, uint8_t* d) {
        uint32_t pixel = read_pixel(s, sbpp);
        if (kKeyed && is_key(pixel, info->colorkey, sf->a_mask)) return;
        Rgba c = unpack(pixel, sf);
        int a = kPerPixelAlpha ? c.a : info->a;
        // Only per-pixel alpha takes this shortcut. A surface alpha of 0 goes through the
        // arithmetic and the pixel is still written back.
        if (kPerPixelAlpha && a == 0) return;
        Rgba b = unpack(read_pixel(d, dbpp), df);
        write_pixel(d, dbpp,
                    pack_rgba(df, blend_channel(c.r, b.r, a), blend_channel(c.g, b.g, a),
                              blend_channel(c.b, b.b, a), blend_alpha(a, b.a)));
    });
}

// ---- 32-bit per-pixel alpha, division by 256 ----------------------------

// Plain twin: red and blue blended as one pair, green alone.
inline uint32_t blend_argb_pixel(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    // The 0 and 255 exits are part of the result, not just shortcuts. Dividing by 256 would turn
    // an opaque 255 over 0 into 255 * 255 >> 8 = 254, and a transparent source would lower a
    // destination alpha of 255 to 254.
    if (a == 0) return d;
    if (a == 255) return s;
    // Red and blue sit 16 bits apart, so the fraction bits of red land in the empty byte between
    // them and the final mask removes them. Blue always ends between its source and destination
    // values, so it never borrows from red.
    int32_t s1 = int32_t(s & 0xFF00FF), d1 = int32_t(d & 0xFF00FF);
    // Red and blue together reach 0xFF00FF x 255, past int32_t.
    uint32_t rb = uint32_t(d1 + (int64_t(s1 - d1) * a >> 8)) & 0xFF00FF;
    // Green is blended in place at bits 8 to 15. The product stays within 0xFF00 * 255, which fits
    // int32_t, so no wider type is needed here.
    int32_t s2 = int32_t(s & 0xFF00), d2 = int32_t(d & 0xFF00);
    uint32_t g = uint32_t(d2 + ((s2 - d2) * int32_t(a) >> 8)) & 0xFF00;
    uint32_t da = d >> 24;
    // For a byte, a ^ 0xFF is 255 - a. The sum cannot pass 255, so it never spills when shifted to
    // the top: a = 128 over da = 255 gives 128 + (255 * 127 >> 8) = 128 + 126 = 254.
    uint32_t out_a = a + (da * (a ^ 0xFF) >> 8);
    return rb | g | out_a << 24;
}

// Exchanges bits 0-7 with bits 16-23 and keeps alpha and green, which brings a source of reversed
// colour order into the destination's order before blending.
inline uint32_t swap_red_blue(uint32_t p) {
    return (p & 0xFF00FF00) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
}

}  // namespace

// Reference row for the vector versions, which also call it for the pixels left over after their
// last full block. A width of 0 does nothing.
void blend_argb_row_plain(const uint32_t* src, uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) dst[x] = blend_argb_pixel(src[x], dst[x]);
}

namespace {

// blend_argb_row expects source and destination in the same channel order, so the swapped case
// cannot use it and goes pixel by pixel through the plain arithmetic.
template <bool kSwap>
void blit_argb_over_32(BlitParams* info) {
    const uint8_t* src = info->src;
    uint8_t* dst = info->dst;
    for (int y = 0; y < info->dst_h; ++y) {
        auto* s = reinterpret_cast<const uint32_t*>(src);
        auto* d = reinterpret_cast<uint32_t*>(dst);
        if (kSwap) {
            for (int x = 0; x < info->dst_w; ++x) d[x] = blend_argb_pixel(swap_red_blue(s[x]), d[x]);
        } else {
            blend_argb_row(s, d, info->dst_w);
        }
        // Pitches are in bytes, so the row pointers stay byte pointers and are cast to pixel types
        // afresh for each row.
        src += info->src_pitch;
        dst += info->dst_pitch;
    }
}

// ---- 32-bit per-pixel alpha onto 565 / 555 -------------------------------

template <uint32_t kSpreadMask>
inline uint16_t to_16(uint32_t s) {
    // Keeps the top bits of each colour byte by position, with no rounding. For example 0x00FF8040
    // becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08 in 565, and 0x7E08 in 555.
    if (kSpreadMask == kRgbMask565)
        return uint16_t((s >> 8 & 0xF800) | (s >> 5 & 0x7E0) | (s >> 3 & 0x1F));
    return uint16_t((s >> 9 & 0x7C00) | (s >> 6 & 0x3E0) | (s >> 3 & 0x1F));
}

// The multiplication repeats the 16-bit pixel in both halves, then the mask keeps each channel
// once. A pixel of 0xFFFF gives the mask itself.
template <uint32_t kSpreadMask>
inline uint32_t spread(uint32_t p) {
    return (p * 0x10001u) & kSpreadMask;
}

// Inverse of spread. The mask must come first: it drops the fraction bits a blend leaves in the
// gaps, which would otherwise be merged into the neighbouring channels when green is moved back
// down.
template <uint32_t kSpreadMask>
inline uint16_t fold(uint32_t p) {
    p &= kSpreadMask;
    return uint16_t(p | p >> 16);
}

// Uses only the top five bits of alpha, so alpha 0 to 7 leaves the destination alone and 248 to
// 255 copies the converted source. Without the copy, a weight of 31/32 would turn a full channel
// of 31 over 0 into 31 * 31 >> 5 = 30.
template <uint32_t kSpreadMask>
inline uint16_t blend_16_pixel(uint32_t s, uint16_t d) {
    uint32_t a5 = s >> 27;
    if (a5 == 0) return d;
    uint16_t s16 = to_16<kSpreadMask>(s);
    if (a5 == 31) return s16;
    uint32_t sw = spread<kSpreadMask>(s16), dw = spread<kSpreadMask>(d);
    // sw - dw may wrap below zero. The shift then brings zeros into the top five bits instead of
    // the sign, but only bits 27 and up are affected, and fold masks those off; green ends at bit
    // 26.
    return fold<kSpreadMask>(dw + ((sw - dw) * a5 >> 5));
}

}  // namespace

// Sets the exact result the 565 vector rows must match, and finishes their leftover pixels.
void blend_argb_to_565_row_plain(const uint32_t* src, uint16_t* dst, int width) {
    for (int x = 0; x < width; ++x) dst[x] = blend_16_pixel<kRgbMask565>(src[x], dst[x]);
}

namespace {

// Only the 565 layout has a row function with vector versions; 555 runs the per-pixel blend
// directly.
template <uint32_t kSpreadMask>
void blit_argb_over_16(BlitParams* info) {
    const uint8_t* src = info->src;
    uint8_t* dst = info->dst;
    for (int y = 0; y < info->dst_h; ++y) {
        auto* s = reinterpret_cast<const uint32_t*>(src);
        auto* d = reinterpret_cast<uint16_t*>(dst);
        if (kSpreadMask == kRgbMask565) {
            blend_argb_to_565_row(s, d, info->dst_w);
        } else {
            for (int x = 0; x < info->dst_w; ++x) d[x] = blend_16_pixel<kSpreadMask>(s[x], d[x]);
        }
        src += info->src_pitch;
        dst += info->dst_pitch;
    }
}

// ---- surface alpha fast paths ---------------------------------------------

// 32-bit layouts whose RGB bytes line up: the general rule without the
// expansion tables (every channel is a whole byte).
void blit_surface_alpha_32(BlitParams* info) {
    const int a = info->a;
    const bool dst_alpha = info->dst_fmt->a_mask != 0;
    for_each_pixel(info, 4, 4, [&](const uint8_t* sp, uint8_t* dp) {
        uint32_t s = read_pixel(sp, 4), d = read_pixel(dp, 4);
        uint32_t out = 0;
        // Covers the three low bytes. Source and destination share the same colour masks here, so
        // a byte position means the same channel on both sides and the masks need not be
        // consulted.
        for (int shift = 0; shift < 24; shift += 8)
            out |= uint32_t(blend_channel(int(s >> shift & 0xFF), int(d >> shift & 0xFF), a)) << shift;
        // choose_surface_alpha only picks this blitter when the colours fill the low 24 bits, so
        // destination alpha can only be the top byte. Without a destination alpha mask that byte
        // is written as 0.
        if (dst_alpha) out |= uint32_t(blend_alpha(a, int(d >> 24))) << 24;
        write_pixel(dp, 4, out);
    });
}

// Averages all channels at once. Clearing the lowest bit of each channel before the addition keeps
// the halving from shifting a bit into the channel below; the low term adds back 1 where both
// inputs had that bit set. Channels 5 and 7 give 1 + ((4 + 6) >> 1) = 6, while 5 and 6 give 5,
// rounded down.
template <uint32_t kSpreadMask>
inline uint16_t average_16(uint16_t s, uint16_t d) {
    // 555 leaves bit 15 out of the mask: a stray top bit would otherwise
    // carry into red.
    constexpr uint32_t m = kSpreadMask == kRgbMask565 ? 0xF7DE : 0x7BDE;
    constexpr uint32_t low = kSpreadMask == kRgbMask565 ? 0x0821 : 0x0421;
    return uint16_t((s & d & low) + (((s & m) + (d & m)) >> 1));
}

// Same arithmetic as blend_16_pixel but with no exit for a5 at 0 or 31, so a weight of 31 remains
// 31/32: a channel of 31 over 0 gives 30.
template <uint32_t kSpreadMask>
inline uint16_t surface_alpha_16(uint16_t s, uint16_t d, uint32_t a5) {
    uint32_t sw = spread<kSpreadMask>(s), dw = spread<kSpreadMask>(d);
    return fold<kSpreadMask>(dw + ((sw - dw) * a5 >> 5));
}

template <uint32_t kSpreadMask>
void blit_surface_alpha_16(BlitParams* info) {
    // Alpha 128 is a shortcut, not a different result: a >> 3 would be 16, and d + ((s - d) * 16
    // >> 5) is the same rounded-down average per channel. Other alphas lose their low three bits.
    const uint32_t a = info->a;
    for_each_pixel(info, 2, 2, [&](const uint8_t* sp, uint8_t* dp) {
        uint16_t s = uint16_t(read_pixel(sp, 2)), d = uint16_t(read_pixel(dp, 2));
        write_pixel(dp, 2, a == 128 ? average_16<kSpreadMask>(s, d)
                                    : surface_alpha_16<kSpreadMask>(s, d, a >> 3));
    });
}

// Compares colour masks only, so formats that differ just in having an alpha channel still count
// as the same layout.
bool same_rgb(const NUV_PixelFormat* a, const NUV_PixelFormat* b) {
    return a->r_mask == b->r_mask && a->g_mask == b->g_mask && a->b_mask == b->b_mask;
}

// A 1-byte format without a palette is not treated as indexed; the choosers send it on to the
// general blend, which works from the format description.
bool has_palette_1byte(const NUV_PixelFormat* f) {
    return f->bytes_per_pixel == 1 && f->palette;
}

// Tries the narrowest cases first and never returns null, since the general blend takes whatever
// is left. The indexed destination has to be tested before the mask comparisons, because its
// pixels are palette indices rather than packed colours.
RowBlitter choose_per_pixel(const NUV_PixelFormat* sf, const NUV_PixelFormat* df) {
    if (has_palette_1byte(df)) return blit_blend_to_index<true, false>;
    if (sf->bytes_per_pixel == 4 && sf->a_mask == 0xFF000000) {
        if (df->bytes_per_pixel == 4) {
            if (same_rgb(sf, df)) return blit_argb_over_32<false>;
            if (sf->r_mask == df->b_mask && sf->g_mask == df->g_mask && sf->b_mask == df->r_mask)
                return blit_argb_over_32<true>;
        }
        // The 16-bit path converts by bit position, so it only needs green in the middle and the
        // lowest byte feeding the lowest five bits. That lowest channel may be red or blue, so
        // both colour orders share the same code.
        bool lined_up = sf->g_mask == 0xFF00 && ((sf->r_mask == 0xFF && df->r_mask == 0x1F) ||
                                                 (sf->b_mask == 0xFF && df->b_mask == 0x1F));
        if (lined_up && df->bytes_per_pixel == 2) {
            // The green mask tells 565 from 555. A 16-bit destination with green elsewhere falls
            // through to the general blend.
            if (df->g_mask == 0x7E0) return blit_argb_over_16<kRgbMask565>;
            if (df->g_mask == 0x3E0) return blit_argb_over_16<kRgbMask555>;
        }
    }
    return blit_blend_general<true, false>;
}

RowBlitter choose_surface_alpha(const BlitMapping* map, const NUV_PixelFormat* sf,
                                const NUV_PixelFormat* df) {
    if (has_palette_1byte(df)) return blit_blend_to_index<false, false>;
    // The combined mask of 0xFFFFFF requires the colours to fill the low three bytes, because
    // blit_surface_alpha_32 loops over exactly those. Layouts with colours higher up use the
    // general blend.
    if (df->bytes_per_pixel == 4 && sf->bytes_per_pixel == 4 && same_rgb(sf, df) &&
        (sf->r_mask | sf->g_mask | sf->b_mask) == 0xFFFFFF)
        return blit_surface_alpha_32;
    // The 16-bit blitter spreads both pixels with one mask and never converts the source, hence
    // the map->identity condition as well as the green mask.
    if (df->bytes_per_pixel == 2 && map->identity) {
        if (df->g_mask == 0x7E0) return blit_surface_alpha_16<kRgbMask565>;
        if (df->g_mask == 0x3E0) return blit_surface_alpha_16<kRgbMask555>;
    }
    return blit_blend_general<false, false>;
}

}  // namespace

// Blend alone means per-pixel alpha; adding modulation means the surface alpha in info.a. Sources
// that carry an alpha mask are refused when modulation is set, and a colour key is only handled
// together with modulation. Every other flag combination gives null.
RowBlitter choose_alpha_blitter(const BlitMapping* map) {
    const NUV_PixelFormat* sf = map->info.src_fmt;
    const NUV_PixelFormat* df = map->info.dst_fmt;
    switch (plain_flags(&map->info)) {
    case BLIT_BLEND:
        return choose_per_pixel(sf, df);
    case BLIT_MODULATE_ALPHA | BLIT_BLEND:
        return sf->a_mask ? nullptr : choose_surface_alpha(map, sf, df);
    case BLIT_COLORKEY | BLIT_MODULATE_ALPHA | BLIT_BLEND:
        if (sf->a_mask) return nullptr;
        return has_palette_1byte(df) ? blit_blend_to_index<false, true>
                                     : blit_blend_general<false, true>;
    default:
        return nullptr;
    }
}

// Shared with the run-length blitters, which replay the same arithmetic.
uint16_t blend_surface_alpha_16(uint16_t s, uint16_t d, uint32_t a, bool is_565) {
    // Must keep the same split and the same a >> 3 as blit_surface_alpha_16, or replayed pixels
    // would differ from ordinary blits. The layout is picked at run time here instead of by
    // template.
    if (a == 128) return is_565 ? average_16<kRgbMask565>(s, d) : average_16<kRgbMask555>(s, d);
    return is_565 ? surface_alpha_16<kRgbMask565>(s, d, a >> 3)
                  : surface_alpha_16<kRgbMask555>(s, d, a >> 3);
}

// Expects the source already in the destination's channel order, with alpha in the top byte.
uint32_t blend_argb_over(uint32_t s, uint32_t d) { return blend_argb_pixel(s, d); }

}  // namespace nuv::video

// ---- SIMD twins -----------------------------------------------------------
//
// Per channel the pair arithmetic above is d + floor((s - d) * A / 256),
// which equals (d * (256 - A) + s * A) >> 8 with no negative terms; the
// destination alpha A + (dA * (255 - A) >> 8) is the same shape with the
// weights (255 - A, 256). Both fit 16-bit lanes.

#if defined(__SSE2__)
#include <immintrin.h>

// The AVX2 helpers only ever run inside AVX2 functions, where the vector
// ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace nuv::video {
namespace {

// The x86 rows are written once over a vector type: 128-bit SSE2 (always
// present on x86-64) and 256-bit AVX2 where the processor has it. The
// 256-bit forms of unpack, shuffle and pack work within 128-bit lanes,
// which keeps pixels in order except where a pack crosses lanes (fixed by
// Vec::ordered_pack_32).
struct Sse2 {
    using V = __m128i;
    // Number of 32-bit pixels in one vector; the row templates derive their step from it.
    static constexpr int kPixels = 4;
    // Unaligned loads and stores, because a row can start at any pixel and not only on a vector
    // boundary.
    static V load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(int v) { return _mm_set1_epi16(short(v)); }
    static V set32(int v) { return _mm_set1_epi32(v); }
    // The arguments run from the highest lane down, so the set lanes are 3 and 7: the alpha lanes
    // of two pixels widened to 16 bits.
    static V alpha_lanes() { return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0); }
    // True only when every byte of the comparison result is set, since movemask collects the top
    // bit of each of the 16 bytes.
    static bool all(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    // The first operand is the one inverted: the result is ~a & b, so the mask has to be passed
    // first.
    static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    // Selector 0xFF repeats word 3 of each group of four, which copies a widened pixel's alpha
    // across all its lanes.
    static V broadcast_alpha16(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int n> static V srl16(V a) { return _mm_srli_epi16(a, n); }
    template <int n> static V sll16(V a) { return _mm_slli_epi16(a, n); }
    template <int n> static V srl32(V a) { return _mm_srli_epi32(a, n); }
    static V eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    // The pack saturates as signed 16-bit. The row code passes values of at most 255, so nothing
    // is clipped.
    static V ordered_pack_32(V a, V b) { return _mm_packs_epi32(a, b); }
};

// Mirrors Sse2 member for member so the row templates compile with either. Each helper carries its
// own target attribute, so AVX2 instructions are allowed here even when the rest of the file is
// built for plain x86-64; callers must reach it only after cpu_has_avx2 has returned true.
struct Avx2 {
    using V = __m256i;
    static constexpr int kPixels = 8;
    __attribute__((target("avx2"))) static V load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    __attribute__((target("avx2"))) static void store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
    __attribute__((target("avx2"))) static V zero() { return _mm256_setzero_si256(); }
    __attribute__((target("avx2"))) static V set16(int v) { return _mm256_set1_epi16(short(v)); }
    __attribute__((target("avx2"))) static V set32(int v) { return _mm256_set1_epi32(v); }
    __attribute__((target("avx2"))) static V alpha_lanes() {
        return _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    }
    __attribute__((target("avx2"))) static bool all(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    __attribute__((target("avx2"))) static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    __attribute__((target("avx2"))) static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    __attribute__((target("avx2"))) static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
    __attribute__((target("avx2"))) static V unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    __attribute__((target("avx2"))) static V unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    __attribute__((target("avx2"))) static V broadcast_alpha16(V v) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
    }
    __attribute__((target("avx2"))) static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    __attribute__((target("avx2"))) static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    __attribute__((target("avx2"))) static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int n> __attribute__((target("avx2"))) static V srl16(V a) { return _mm256_srli_epi16(a, n); }
    template <int n> __attribute__((target("avx2"))) static V sll16(V a) { return _mm256_slli_epi16(a, n); }
    template <int n> __attribute__((target("avx2"))) static V srl32(V a) { return _mm256_srli_epi32(a, n); }
    __attribute__((target("avx2"))) static V eq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    __attribute__((target("avx2"))) static V eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    __attribute__((target("avx2"))) static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    __attribute__((target("avx2"))) static V ordered_pack_32(V a, V b) {
        // The 256-bit pack leaves quarters in the order a-low, b-low, a-high, b-high. Selector
        // 0xD8 picks quarters 0, 2, 1, 3, which restores all of a before all of b.
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    }
};

// Forced inlining places this body inside its caller, so the AVX2 form is compiled under the
// caller's target attribute along with the helpers it uses.
template <class X>
__attribute__((always_inline)) inline void blend_argb_row_x86(const uint32_t* src, uint32_t* dst, int width) {
    using V = typename X::V;
    const V zero = X::zero(), lanes = X::alpha_lanes();
    const V one = X::set16(1), w256 = X::set16(256), x255 = X::set32(255);
    int x = 0;
    for (; x + X::kPixels <= width; x += X::kPixels) {
        V s = X::load(src + x);
        V a32 = X::template srl32<24>(s);
        V opaque = X::eq32(a32, x255), clear = X::eq32(a32, zero);
        // A fully transparent block needs neither a load nor a store of the destination, and a
        // fully opaque one is stored without reading it. Only mixed blocks pay for the blend.
        if (X::all(clear)) continue;
        if (X::all(opaque)) {
            X::store(dst + x, s);
            continue;
        }
        V d = X::load(dst + x);
        V out[2];
        for (int half = 0; half < 2; ++half) {
            // Interleaving with zero widens bytes to 16 bits, half of the pixels per pass. The
            // AVX2 forms do this within each 128-bit lane, and packus16 later undoes it the same
            // way, so the pixel order survives.
            V s16 = half ? X::unpackhi8(s, zero) : X::unpacklo8(s, zero);
            V d16 = half ? X::unpackhi8(d, zero) : X::unpacklo8(d, zero);
            V a = X::broadcast_alpha16(s16);
            V inv = X::sub16(w256, a);
            // Builds per-lane weights. Colour lanes get 256 - a and a; alpha lanes get 255 - a and
            // 256, so the source alpha passes through whole. Each sum is at most 65280 and fits an
            // unsigned lane: a = 128 over destination alpha 255 gives 255 * 127 + 128 * 256 =
            // 65153, and >> 8 is 254, as in the plain row.
            V m1 = X::sub16(inv, X::and_(lanes, one));
            V m2 = X::add16(a, X::and_(lanes, inv));
            out[half] = X::template srl16<8>(X::add16(X::mul16(d16, m1), X::mul16(s16, m2)));
        }
        V r = X::packus16(out[0], out[1]);
        // Opaque pixels take the source and clear ones the destination, matching the early returns
        // of blend_argb_pixel. The formula alone would give 254 for a 255 channel at alpha 255,
        // and would lower a destination alpha of 255 at alpha 0.
        r = X::or_(X::andnot(X::or_(opaque, clear), r), X::or_(X::and_(opaque, s), X::and_(clear, d)));
        X::store(dst + x, r);
    }
    // Finishes the last pixels, fewer than one vector, so nothing is read or written past width.
    blend_argb_row_plain(src + x, dst + x, width - x);
}

template <class X>
__attribute__((always_inline)) inline void blend_argb_to_565_row_x86(const uint32_t* src, uint16_t* dst, int width) {
    using V = typename X::V;
    const V byte = X::set32(0xFF), w32 = X::set16(32), x31 = X::set16(31);
    const V m5 = X::set16(0x1F), m6 = X::set16(0x3F);
    // Extracts one byte of every pixel from two source vectors into 16-bit lanes. The shift
    // arrives as an integral_constant because the shift helper takes its count as a template
    // argument.
    auto channel = [&](V s0, V s1, auto shift) {
        constexpr int kShift = decltype(shift)::value;
        return X::ordered_pack_32(X::and_(X::template srl32<kShift>(s0), byte),
                                  X::and_(X::template srl32<kShift>(s1), byte));
    };
    int x = 0;
    // Each step takes two source vectors, because twice as many 16-bit destination pixels fit in
    // one.
    for (; x + 2 * X::kPixels <= width; x += 2 * X::kPixels) {
        V s0 = X::load(src + x), s1 = X::load(src + x + X::kPixels);
        V a5 = X::template srl16<3>(channel(s0, s1, std::integral_constant<int, 24>()));
        if (X::all(X::eq16(a5, X::zero()))) continue;
        V sb = X::template srl16<3>(channel(s0, s1, std::integral_constant<int, 0>()));
        V sg = X::template srl16<2>(channel(s0, s1, std::integral_constant<int, 8>()));
        V sr = X::template srl16<3>(channel(s0, s1, std::integral_constant<int, 16>()));
        // The same truncating conversion as to_16 for 565, needed for the opaque pixels.
        V conv = X::or_(X::or_(X::template sll16<11>(sr), X::template sll16<5>(sg)), sb);
        V opaque = X::eq16(a5, x31);
        if (X::all(opaque)) {
            X::store(dst + x, conv);
            continue;
        }
        V d = X::load(dst + x);
        V inv = X::sub16(w32, a5);
        // Red needs no mask, since the logical shift already clears everything above it; green
        // still has red above it and must be masked.
        V dr = X::template srl16<11>(d);
        V dg = X::and_(X::template srl16<5>(d), m6);
        V db = X::and_(d, m5);
        // The weights add up to 32, so the largest sum is 63 * 32 = 2016 and stays well inside a
        // lane. The result equals the plain row's d + ((s - d) * a5 >> 5) for each channel.
        V r = X::template srl16<5>(X::add16(X::mul16(dr, inv), X::mul16(sr, a5)));
        V g = X::template srl16<5>(X::add16(X::mul16(dg, inv), X::mul16(sg, a5)));
        V b = X::template srl16<5>(X::add16(X::mul16(db, inv), X::mul16(sb, a5)));
        V out = X::or_(X::or_(X::template sll16<11>(r), X::template sll16<5>(g)), b);
        // Only opaque pixels need replacing. At a5 = 0 the formula gives d * 32 >> 5 = d exactly,
        // so clear pixels come out right without a mask of their own.
        X::store(dst + x, X::or_(X::andnot(opaque, out), X::and_(opaque, conv)));
    }
    blend_argb_to_565_row_plain(src + x, dst + x, width - x);
}

}  // namespace

void blend_argb_row_sse2(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_x86<Sse2>(src, dst, width);
}
// The target attribute here is what lets the inlined template use AVX2 instructions. Calling this
// on a processor without them would fault, so blend_argb_row checks first.
__attribute__((target("avx2"))) void blend_argb_row_avx2(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_x86<Avx2>(src, dst, width);
}
void blend_argb_to_565_row_sse2(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_x86<Sse2>(src, dst, width);
}
__attribute__((target("avx2"))) void blend_argb_to_565_row_avx2(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_x86<Avx2>(src, dst, width);
}

// The local static is initialised once, even with several threads blitting, and later calls only
// read the stored answer.
bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Chosen per row, not per blit. Both versions give identical pixels, so the choice affects speed
// only.
void blend_argb_row(const uint32_t* src, uint32_t* dst, int width) {
    if (cpu_has_avx2()) blend_argb_row_avx2(src, dst, width);
    else blend_argb_row_sse2(src, dst, width);
}

void blend_argb_to_565_row(const uint32_t* src, uint16_t* dst, int width) {
    if (cpu_has_avx2()) blend_argb_to_565_row_avx2(src, dst, width);
    else blend_argb_to_565_row_sse2(src, dst, width);
}

}  // namespace nuv::video

#elif defined(__ARM_NEON)
#include <arm_neon.h>

namespace nuv::video {

void blend_argb_row(const uint32_t* src, uint32_t* dst, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Splits eight pixels into four byte vectors, one per channel, with alpha in val[3]. The
        // colour channels can then share one loop whatever their order.
        uint8x8x4_t s = vld4_u8(reinterpret_cast<const uint8_t*>(src + x));
        uint8x8x4_t d = vld4_u8(reinterpret_cast<const uint8_t*>(dst + x));
        uint8x8_t a = s.val[3], inv = vmvn_u8(a);
        uint8x8_t opaque = vceq_u8(a, vdup_n_u8(255));
        uint8x8_t clear = vceq_u8(a, vdup_n_u8(0));
        uint8x8x4_t out;
        for (int c = 0; c < 3; ++c) {
            // With inv = 255 - a this sum is at most 65025. Adding d once more in the next step
            // raises its weight to 256 - a, giving the same division by 256 as the plain row while
            // still fitting 16 bits, at most 65280.
            uint16x8_t t = vmlal_u8(vmull_u8(s.val[c], a), d.val[c], inv);
            out.val[c] = vshrn_n_u16(vaddw_u8(t, d.val[c]), 8);
        }
        // Alpha keeps the weight 255 - a, without the extra addition, and the byte sum cannot
        // exceed 255.
        out.val[3] = vadd_u8(a, vshrn_n_u16(vmull_u8(d.val[3], inv), 8));
        // Puts back exact source bytes at alpha 255 and exact destination bytes at alpha 0, for
        // all four channels including alpha.
        for (int c = 0; c < 4; ++c)
            out.val[c] = vbsl_u8(opaque, s.val[c], vbsl_u8(clear, d.val[c], out.val[c]));
        vst4_u8(reinterpret_cast<uint8_t*>(dst + x), out);
    }
    blend_argb_row_plain(src + x, dst + x, width - x);
}

void blend_argb_to_565_row(const uint32_t* src, uint16_t* dst, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint8x8x4_t s = vld4_u8(reinterpret_cast<const uint8_t*>(src + x));
        uint16x8_t d = vld1q_u16(dst + x);
        // The 5-bit alpha and the channels are widened to 16 bits before multiplying, as the
        // products do not fit in bytes.
        uint16x8_t a5 = vmovl_u8(vshr_n_u8(s.val[3], 3));
        uint16x8_t inv = vsubq_u16(vdupq_n_u16(32), a5);
        uint16x8_t sb = vmovl_u8(vshr_n_u8(s.val[0], 3));
        uint16x8_t sg = vmovl_u8(vshr_n_u8(s.val[1], 2));
        uint16x8_t sr = vmovl_u8(vshr_n_u8(s.val[2], 3));
        uint16x8_t dr = vshrq_n_u16(d, 11);
        uint16x8_t dg = vandq_u16(vshrq_n_u16(d, 5), vdupq_n_u16(0x3F));
        uint16x8_t db = vandq_u16(d, vdupq_n_u16(0x1F));
        uint16x8_t r = vshrq_n_u16(vmlaq_u16(vmulq_u16(dr, inv), sr, a5), 5);
        uint16x8_t g = vshrq_n_u16(vmlaq_u16(vmulq_u16(dg, inv), sg, a5), 5);
        uint16x8_t b = vshrq_n_u16(vmlaq_u16(vmulq_u16(db, inv), sb, a5), 5);
        uint16x8_t out = vorrq_u16(vorrq_u16(vshlq_n_u16(r, 11), vshlq_n_u16(g, 5)), b);
        uint16x8_t conv = vorrq_u16(vorrq_u16(vshlq_n_u16(sr, 11), vshlq_n_u16(sg, 5)), sb);
        // Replaces only the pixels with a5 = 31; those with a5 = 0 already equal the destination.
        out = vbslq_u16(vceqq_u16(a5, vdupq_n_u16(31)), conv, out);
        vst1q_u16(dst + x, out);
    }
    blend_argb_to_565_row_plain(src + x, dst + x, width - x);
}

}  // namespace nuv::video

#else

namespace nuv::video {
// On targets with neither SSE2 nor NEON the plain rows do all the work, so callers use the same
// two entry points on every platform.
void blend_argb_row(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_plain(src, dst, width);
}
void blend_argb_to_565_row(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_plain(src, dst, width);
}
}  // namespace nuv::video

#endif
