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

constexpr uint32_t kRgbMask565 = 0x07E0F81F;
constexpr uint32_t kRgbMask555 = 0x03E07C1F;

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
        if (kKeyed && is_key(pixel, info->colorkey, sf->a_mask)) return;
        Rgba c = unpack(pixel, sf);
        int a = kPerPixelAlpha ? c.a : info->a;
        if (a == 0) return;
        const NUV_Color* bg = palette_color(pal, *d);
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
    if (a == 0) return d;
    if (a == 255) return s;
    // The pair's product overflows 32 signed bits, so it is formed modulo
    // 2^32: the masked bits equal those of the arithmetic-shift form.
    const uint32_t s1 = s & 0xFF00FF, d1 = d & 0xFF00FF;
    uint32_t rb = (d1 + ((s1 - d1) * a >> 8)) & 0xFF00FF;
    const int32_t s2 = int32_t(s & 0xFF00), d2 = int32_t(d & 0xFF00);
    uint32_t g = uint32_t(d2 + ((s2 - d2) * int32_t(a) >> 8)) & 0xFF00;
    uint32_t da = d >> 24;
    uint32_t out_a = a + (da * (a ^ 0xFF) >> 8);
    return rb | g | out_a << 24;
}

inline uint32_t swap_red_blue(uint32_t p) {
    return (p & 0xFF00FF00) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
}

}  // namespace

void blend_argb_row_plain(const uint32_t* src, uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) dst[x] = blend_argb_pixel(src[x], dst[x]);
}

namespace {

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
        src += info->src_pitch;
        dst += info->dst_pitch;
    }
}

// ---- 32-bit per-pixel alpha onto 565 / 555 -------------------------------

template <uint32_t kSpreadMask>
inline uint16_t to_16(uint32_t s) {
    if (kSpreadMask == kRgbMask565)
        return uint16_t((s >> 8 & 0xF800) | (s >> 5 & 0x7E0) | (s >> 3 & 0x1F));
    return uint16_t((s >> 9 & 0x7C00) | (s >> 6 & 0x3E0) | (s >> 3 & 0x1F));
}

template <uint32_t kSpreadMask>
inline uint32_t spread(uint32_t p) {
    return (p * 0x10001u) & kSpreadMask;
}

template <uint32_t kSpreadMask>
inline uint16_t fold(uint32_t p) {
    p &= kSpreadMask;
    return uint16_t(p | p >> 16);
}

template <uint32_t kSpreadMask>
inline uint16_t blend_16_pixel(uint32_t s, uint16_t d) {
    uint32_t a5 = s >> 27;
    if (a5 == 0) return d;
    uint16_t s16 = to_16<kSpreadMask>(s);
    if (a5 == 31) return s16;
    uint32_t sw = spread<kSpreadMask>(s16), dw = spread<kSpreadMask>(d);
    return fold<kSpreadMask>(dw + ((sw - dw) * a5 >> 5));
}

}  // namespace

void blend_argb_to_565_row_plain(const uint32_t* src, uint16_t* dst, int width) {
    for (int x = 0; x < width; ++x) dst[x] = blend_16_pixel<kRgbMask565>(src[x], dst[x]);
}

namespace {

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
        for (int shift = 0; shift < 24; shift += 8)
            out |= uint32_t(blend_channel(int(s >> shift & 0xFF), int(d >> shift & 0xFF), a)) << shift;
        if (dst_alpha) out |= uint32_t(blend_alpha(a, int(d >> 24))) << 24;
        write_pixel(dp, 4, out);
    });
}

template <uint32_t kSpreadMask>
inline uint16_t average_16(uint16_t s, uint16_t d) {
    // 555 leaves bit 15 out of the mask: a stray top bit would otherwise
    // carry into red.
    constexpr uint32_t m = kSpreadMask == kRgbMask565 ? 0xF7DE : 0x7BDE;
    constexpr uint32_t low = kSpreadMask == kRgbMask565 ? 0x0821 : 0x0421;
    return uint16_t((s & d & low) + (((s & m) + (d & m)) >> 1));
}

template <uint32_t kSpreadMask>
inline uint16_t surface_alpha_16(uint16_t s, uint16_t d, uint32_t a5) {
    uint32_t sw = spread<kSpreadMask>(s), dw = spread<kSpreadMask>(d);
    return fold<kSpreadMask>(dw + ((sw - dw) * a5 >> 5));
}

template <uint32_t kSpreadMask>
void blit_surface_alpha_16(BlitParams* info) {
    const uint32_t a = info->a;
    for_each_pixel(info, 2, 2, [&](const uint8_t* sp, uint8_t* dp) {
        uint16_t s = uint16_t(read_pixel(sp, 2)), d = uint16_t(read_pixel(dp, 2));
        write_pixel(dp, 2, a == 128 ? average_16<kSpreadMask>(s, d)
                                    : surface_alpha_16<kSpreadMask>(s, d, a >> 3));
    });
}

bool same_rgb(const NUV_PixelFormat* a, const NUV_PixelFormat* b) {
    return a->r_mask == b->r_mask && a->g_mask == b->g_mask && a->b_mask == b->b_mask;
}

bool has_palette_1byte(const NUV_PixelFormat* f) {
    return f->bytes_per_pixel == 1 && f->palette;
}

RowBlitter choose_per_pixel(const NUV_PixelFormat* sf, const NUV_PixelFormat* df) {
    if (has_palette_1byte(df)) return blit_blend_to_index<true, false>;
    if (sf->bytes_per_pixel == 4 && sf->a_mask == 0xFF000000) {
        if (df->bytes_per_pixel == 4) {
            if (same_rgb(sf, df)) return blit_argb_over_32<false>;
            if (sf->r_mask == df->b_mask && sf->g_mask == df->g_mask && sf->b_mask == df->r_mask)
                return blit_argb_over_32<true>;
        }
        bool lined_up = sf->g_mask == 0xFF00 && ((sf->r_mask == 0xFF && df->r_mask == 0x1F) ||
                                                 (sf->b_mask == 0xFF && df->b_mask == 0x1F));
        if (lined_up && df->bytes_per_pixel == 2) {
            if (df->g_mask == 0x7E0) return blit_argb_over_16<kRgbMask565>;
            if (df->g_mask == 0x3E0) return blit_argb_over_16<kRgbMask555>;
        }
    }
    return blit_blend_general<true, false>;
}

RowBlitter choose_surface_alpha(const BlitMapping* map, const NUV_PixelFormat* sf,
                                const NUV_PixelFormat* df) {
    if (has_palette_1byte(df)) return blit_blend_to_index<false, false>;
    if (df->bytes_per_pixel == 4 && sf->bytes_per_pixel == 4 && same_rgb(sf, df) &&
        (sf->r_mask | sf->g_mask | sf->b_mask) == 0xFFFFFF)
        return blit_surface_alpha_32;
    if (df->bytes_per_pixel == 2 && map->identity) {
        if (df->g_mask == 0x7E0) return blit_surface_alpha_16<kRgbMask565>;
        if (df->g_mask == 0x3E0) return blit_surface_alpha_16<kRgbMask555>;
    }
    return blit_blend_general<false, false>;
}

}  // namespace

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
    if (a == 128) return is_565 ? average_16<kRgbMask565>(s, d) : average_16<kRgbMask555>(s, d);
    return is_565 ? surface_alpha_16<kRgbMask565>(s, d, a >> 3)
                  : surface_alpha_16<kRgbMask555>(s, d, a >> 3);
}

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
    static constexpr int kPixels = 4;
    static V load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(int v) { return _mm_set1_epi16(short(v)); }
    static V set32(int v) { return _mm_set1_epi32(v); }
    static V alpha_lanes() { return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0); }
    static bool all(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    static bool none_set(V a, V mask) { return all(_mm_cmpeq_epi32(_mm_and_si128(a, mask), _mm_setzero_si128())); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    // Each pixel's alpha in its four 16-bit lanes (s16: the unpacked half).
    static V alpha16(V, V s16, int) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF); }
    static V select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int n> static V srl16(V a) { return _mm_srli_epi16(a, n); }
    template <int n> static V sll16(V a) { return _mm_slli_epi16(a, n); }
    template <int n> static V srl32(V a) { return _mm_srli_epi32(a, n); }
    static V eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V ordered_pack_32(V a, V b) { return _mm_packs_epi32(a, b); }
    // Two vectors of pixels in the order split wants them.
    static void load_pair(const uint32_t* p, V* s0, V* s1) {
        *s0 = load(p);
        *s1 = load(p + kPixels);
    }
    // Bytes 0..3 of the pixels in s0 then s1, each widened to 16-bit lanes.
    static void split(V s0, V s1, V* c) {
        const V byte = _mm_set1_epi32(0xFF);
        c[0] = _mm_packs_epi32(_mm_and_si128(s0, byte), _mm_and_si128(s1, byte));
        c[1] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, 8), byte), _mm_and_si128(_mm_srli_epi32(s1, 8), byte));
        c[2] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, 16), byte), _mm_and_si128(_mm_srli_epi32(s1, 16), byte));
        c[3] = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
    }
};

#define NUV_SSE41 __attribute__((target("ssse3,sse4.1")))
struct Sse41 : Sse2 {
    NUV_SSE41 static V select(V mask, V a, V b) { return _mm_blendv_epi8(b, a, mask); }
    NUV_SSE41 static V xor_(V a, V b) { return _mm_xor_si128(a, b); }
    NUV_SSE41 static V shuffle8(V a, V m) { return _mm_shuffle_epi8(a, m); }
    NUV_SSE41 static V add8(V a, V b) { return _mm_add_epi8(a, b); }
    // Odd 16-bit lanes from b, even ones from a.
    NUV_SSE41 static V blend_odd16(V a, V b) { return _mm_blend_epi16(a, b, 0xAA); }
    NUV_SSE41 static bool none_set(V a, V mask) { return _mm_testz_si128(a, mask); }
    NUV_SSE41 static bool all_set(V a, V mask) { return _mm_testc_si128(a, mask); }
    // Each pixel's alpha in the low byte of both of its 16-bit lanes.
    NUV_SSE41 static V alpha_words() {
        return _mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    }
    // Byte shuffles group each channel's bytes, then 32-bit and 8-bit
    // unpacks widen them.
    NUV_SSE41 static void split(V s0, V s1, V* c) {
        const V group = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        const V t0 = _mm_shuffle_epi8(s0, group), t1 = _mm_shuffle_epi8(s1, group);
        const V bg = _mm_unpacklo_epi32(t0, t1), ra = _mm_unpackhi_epi32(t0, t1);
        const V zero = _mm_setzero_si128();
        c[0] = _mm_unpacklo_epi8(bg, zero);
        c[1] = _mm_unpackhi_epi8(bg, zero);
        c[2] = _mm_unpacklo_epi8(ra, zero);
        c[3] = _mm_unpackhi_epi8(ra, zero);
    }
};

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
    __attribute__((target("avx2"))) static V alpha16(V s, V, int half) {
        const V lo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,
                                      3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
        const V hi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,
                                      11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
        return _mm256_shuffle_epi8(s, half ? hi : lo);
    }
    __attribute__((target("avx2"))) static V select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    __attribute__((target("avx2"))) static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
    __attribute__((target("avx2"))) static V shuffle8(V a, V m) { return _mm256_shuffle_epi8(a, m); }
    __attribute__((target("avx2"))) static V add8(V a, V b) { return _mm256_add_epi8(a, b); }
    __attribute__((target("avx2"))) static V blend_odd16(V a, V b) { return _mm256_blend_epi16(a, b, 0xAA); }
    __attribute__((target("avx2"))) static bool none_set(V a, V mask) { return _mm256_testz_si256(a, mask); }
    __attribute__((target("avx2"))) static bool all_set(V a, V mask) { return _mm256_testc_si256(a, mask); }
    __attribute__((target("avx2"))) static V alpha_words() {
        return _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,
                                3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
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
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    }
    // Pixels 0-3 and 8-11 in s0, 4-7 and 12-15 in s1: the SSE4.1 split
    // within each 128-bit lane then yields the 16 pixels in order, without
    // the lane-crossing permutes that are slow on some processors.
    __attribute__((target("avx2"))) static void load_pair(const uint32_t* p, V* s0, V* s1) {
        auto half = [](const uint32_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
        *s0 = _mm256_inserti128_si256(_mm256_castsi128_si256(half(p)), half(p + 8), 1);
        *s1 = _mm256_inserti128_si256(_mm256_castsi128_si256(half(p + 4)), half(p + 12), 1);
    }
    __attribute__((target("avx2"))) static void split(V s0, V s1, V* c) {
        const V group = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                         0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        const V t0 = _mm256_shuffle_epi8(s0, group), t1 = _mm256_shuffle_epi8(s1, group);
        const V bg = _mm256_unpacklo_epi32(t0, t1), ra = _mm256_unpackhi_epi32(t0, t1);
        const V zero = _mm256_setzero_si256();
        c[0] = _mm256_unpacklo_epi8(bg, zero);
        c[1] = _mm256_unpackhi_epi8(bg, zero);
        c[2] = _mm256_unpacklo_epi8(ra, zero);
        c[3] = _mm256_unpackhi_epi8(ra, zero);
    }
};

template <class X>
__attribute__((always_inline)) inline void blend_argb_row_x86(const uint32_t* src, uint32_t* dst, int width) {
    using V = typename X::V;
    const V zero = X::zero(), lanes = X::alpha_lanes(), x255 = X::set32(255);
    // Weights per 16-bit lane: colour (256 - A, A), alpha (255 - A, 256).
    const V m1_base = X::sub16(X::set16(256), X::and_(lanes, X::set16(1)));
    const V m2_alpha = X::and_(lanes, X::set16(256));
    int x = 0;
    for (; x + X::kPixels <= width; x += X::kPixels) {
        V s = X::load(src + x);
        V a32 = X::template srl32<24>(s);
        V opaque = X::eq32(a32, x255), clear = X::eq32(a32, zero);
        if (X::all(clear)) continue;
        if (X::all(opaque)) {
            X::store(dst + x, s);
            continue;
        }
        V d = X::load(dst + x);
        V out[2];
        for (int half = 0; half < 2; ++half) {
            V s16 = half ? X::unpackhi8(s, zero) : X::unpacklo8(s, zero);
            V d16 = half ? X::unpackhi8(d, zero) : X::unpacklo8(d, zero);
            V a = X::alpha16(s, s16, half);
            V m1 = X::sub16(m1_base, a);
            V m2 = X::or_(X::andnot(lanes, a), m2_alpha);
            out[half] = X::template srl16<8>(X::add16(X::mul16(d16, m1), X::mul16(s16, m2)));
        }
        V r = X::packus16(out[0], out[1]);
        X::store(dst + x, X::select(opaque, s, X::select(clear, d, r)));
    }
    blend_argb_row_plain(src + x, dst + x, width - x);
}

// Without unpacking: blue/red sit in the even 16-bit lanes of the pixels
// (mask 0x00FF00FF) and green/alpha, shifted down, in the odd ones. Per
// lane the colour rule d + floor((s - d) A / 256) is the high byte of
// d * 256 + (s - d) A, which never leaves 0..65280; only that high byte
// matters, so the product is taken modulo 2^16 and added bytewise. The
// alpha lane is the same shape: A * 256 + dA (255 - A). Weights of 256
// (colour at A = 255, alpha at A = 0) make the two shortcut cases come out
// of the same arithmetic, so mixed vectors need no opaque or clear masks.
template <class X>
__attribute__((always_inline)) inline void blend_argb_row_lanes(const uint32_t* src, uint32_t* dst, int width) {
    using V = typename X::V;
    const V low = X::set32(0x00FF00FF), high = X::set32(0xFF00FF00);
    const V alpha = X::set32(int(0xFF000000)), invert_alpha_lane = X::set32(0x00FF0000);
    const V x255 = X::set16(255), pick_alpha = X::alpha_words();
    int x = 0;
    for (; x + X::kPixels <= width; x += X::kPixels) {
        V s = X::load(src + x);
        if (X::none_set(s, alpha)) continue;
        if (X::all_set(s, alpha)) {
            X::store(dst + x, s);
            continue;
        }
        V d = X::load(dst + x);
        V a = X::shuffle8(s, pick_alpha);
        V w_rb = X::sub16(a, X::eq16(a, x255));
        V inv = X::xor_(a, invert_alpha_lane);
        V w_ga = X::sub16(inv, X::eq16(inv, x255));
        V d_rb = X::and_(d, low);
        V p_rb = X::mul16(X::sub16(X::and_(s, low), d_rb), w_rb);
        V d_ga = X::template srl16<8>(d);
        V diff_ga = X::blend_odd16(X::sub16(X::template srl16<8>(s), d_ga), d_ga);
        V p_ga = X::mul16(diff_ga, w_ga);
        // The products' high bytes, blue/red moved down to their places;
        // the alpha byte starts from A, the colour bytes from d.
        V step = X::select(high, p_ga, X::template srl16<8>(p_rb));
        V base = X::select(alpha, s, d);
        X::store(dst + x, X::add8(base, step));
    }
    blend_argb_row_plain(src + x, dst + x, width - x);
}

template <class X>
__attribute__((always_inline)) inline void blend_argb_to_565_row_x86(const uint32_t* src, uint16_t* dst, int width) {
    using V = typename X::V;
    // Few constants: the AVX2 form otherwise runs out of registers and
    // rebuilds them inside the loop.
    const V w32 = X::set16(32), x31 = X::set16(31), top5 = X::set32(int(0xF8000000));
    const V g_in_place = X::set16(0x7E0), r_sum_bits = X::set16(0x3E0);
    int x = 0;
    for (; x + 2 * X::kPixels <= width; x += 2 * X::kPixels) {
        V s0, s1;
        X::load_pair(src + x, &s0, &s1);
        // Alpha below 8 everywhere: nothing to split.
        if (X::none_set(X::or_(s0, s1), top5)) continue;
        V c[4];
        X::split(s0, s1, c);
        V a5 = X::template srl16<3>(c[3]);
        V sb = X::template srl16<3>(c[0]);
        V sr = X::template srl16<3>(c[2]);
        // Green is blended at its 565 place (its sums stay below 2^16),
        // red and blue at the bottom.
        V sg_at5 = X::template sll16<5>(X::template srl16<2>(c[1]));
        V conv = X::or_(X::or_(X::template sll16<11>(sr), sg_at5), sb);
        V opaque = X::eq16(a5, x31);
        if (X::all(opaque)) {
            X::store(dst + x, conv);
            continue;
        }
        V d = X::load(dst + x);
        V inv = X::sub16(w32, a5);
        V dr = X::template srl16<11>(d);
        V r_sum = X::add16(X::mul16(dr, inv), X::mul16(sr, a5));
        V g_sum = X::add16(X::mul16(X::and_(d, g_in_place), inv), X::mul16(sg_at5, a5));
        V b_sum = X::add16(X::mul16(X::and_(d, x31), inv), X::mul16(sb, a5));
        V r = X::template sll16<6>(X::and_(r_sum, r_sum_bits));
        V g = X::and_(X::template srl16<5>(g_sum), g_in_place);
        V out = X::or_(X::or_(r, g), X::template srl16<5>(b_sum));
        X::store(dst + x, X::select(opaque, conv, out));
    }
    blend_argb_to_565_row_plain(src + x, dst + x, width - x);
}

}  // namespace

void blend_argb_row_sse2(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_x86<Sse2>(src, dst, width);
}
NUV_SSE41 void blend_argb_row_sse41(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_lanes<Sse41>(src, dst, width);
}
__attribute__((target("avx2"))) void blend_argb_row_avx2(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_lanes<Avx2>(src, dst, width);
}
void blend_argb_to_565_row_sse2(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_x86<Sse2>(src, dst, width);
}
NUV_SSE41 void blend_argb_to_565_row_sse41(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_x86<Sse41>(src, dst, width);
}
__attribute__((target("avx2"))) void blend_argb_to_565_row_avx2(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_x86<Avx2>(src, dst, width);
}

bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool cpu_has_sse41() {
    static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    return has;
}

void blend_argb_row(const uint32_t* src, uint32_t* dst, int width) {
    if (cpu_has_avx2()) blend_argb_row_avx2(src, dst, width);
    else if (cpu_has_sse41()) blend_argb_row_sse41(src, dst, width);
    else blend_argb_row_sse2(src, dst, width);
}

// First-generation Zen runs each 256-bit operation as two 128-bit halves;
// the 565 row's widening and narrowing then cost more at 256 bits than at
// 128 (measured), while the 32-bit row still gains.
bool cpu_prefers_128_bit() {
    static const bool prefers = __builtin_cpu_is("znver1");
    return prefers;
}

void blend_argb_to_565_row(const uint32_t* src, uint16_t* dst, int width) {
    if (cpu_has_avx2() && !cpu_prefers_128_bit()) blend_argb_to_565_row_avx2(src, dst, width);
    else if (cpu_has_sse41()) blend_argb_to_565_row_sse41(src, dst, width);
    else blend_argb_to_565_row_sse2(src, dst, width);
}

}  // namespace nuv::video

#elif defined(__ARM_NEON)
#include <arm_neon.h>

namespace nuv::video {

namespace {

// The eight alpha bytes as one word: sprites are mostly runs where every
// pixel is clear or every pixel opaque, and those need no arithmetic.
inline uint64_t lanes_of(uint8x8_t v) { return vget_lane_u64(vreinterpret_u64_u8(v), 0); }

}  // namespace

void blend_argb_row(const uint32_t* src, uint32_t* dst, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint8x8x4_t s = vld4_u8(reinterpret_cast<const uint8_t*>(src + x));
        const uint64_t alphas = lanes_of(s.val[3]);
        if (alphas == 0) continue;
        if (alphas == ~uint64_t(0)) {
            vst1q_u32(dst + x, vld1q_u32(src + x));
            vst1q_u32(dst + x + 4, vld1q_u32(src + x + 4));
            continue;
        }
        uint8x8x4_t d = vld4_u8(reinterpret_cast<const uint8_t*>(dst + x));
        uint8x8_t a = s.val[3], inv = vmvn_u8(a);
        uint8x8_t opaque = vceq_u8(a, vdup_n_u8(255));
        uint8x8_t clear = vceq_u8(a, vdup_n_u8(0));
        uint8x8x4_t out;
        for (int c = 0; c < 3; ++c) {
            uint16x8_t t = vmlal_u8(vmull_u8(s.val[c], a), d.val[c], inv);
            out.val[c] = vshrn_n_u16(vaddw_u8(t, d.val[c]), 8);
        }
        out.val[3] = vadd_u8(a, vshrn_n_u16(vmull_u8(d.val[3], inv), 8));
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
        const uint64_t top5 = lanes_of(vand_u8(s.val[3], vdup_n_u8(0xF8)));
        if (top5 == 0) continue;
        uint16x8_t sb = vmovl_u8(vshr_n_u8(s.val[0], 3));
        uint16x8_t sg = vmovl_u8(vshr_n_u8(s.val[1], 2));
        uint16x8_t sr = vmovl_u8(vshr_n_u8(s.val[2], 3));
        uint16x8_t conv = vorrq_u16(vorrq_u16(vshlq_n_u16(sr, 11), vshlq_n_u16(sg, 5)), sb);
        if (top5 == 0xF8F8F8F8F8F8F8F8ull) {
            vst1q_u16(dst + x, conv);
            continue;
        }
        uint16x8_t d = vld1q_u16(dst + x);
        uint16x8_t a5 = vmovl_u8(vshr_n_u8(s.val[3], 3));
        uint16x8_t inv = vsubq_u16(vdupq_n_u16(32), a5);
        uint16x8_t dr = vshrq_n_u16(d, 11);
        uint16x8_t dg = vandq_u16(vshrq_n_u16(d, 5), vdupq_n_u16(0x3F));
        uint16x8_t db = vandq_u16(d, vdupq_n_u16(0x1F));
        uint16x8_t r = vshrq_n_u16(vmlaq_u16(vmulq_u16(dr, inv), sr, a5), 5);
        uint16x8_t g = vshrq_n_u16(vmlaq_u16(vmulq_u16(dg, inv), sg, a5), 5);
        uint16x8_t b = vshrq_n_u16(vmlaq_u16(vmulq_u16(db, inv), sb, a5), 5);
        uint16x8_t out = vorrq_u16(vorrq_u16(vshlq_n_u16(r, 11), vshlq_n_u16(g, 5)), b);
        out = vbslq_u16(vceqq_u16(a5, vdupq_n_u16(31)), conv, out);
        vst1q_u16(dst + x, out);
    }
    blend_argb_to_565_row_plain(src + x, dst + x, width - x);
}

}  // namespace nuv::video

#else

namespace nuv::video {
void blend_argb_row(const uint32_t* src, uint32_t* dst, int width) {
    blend_argb_row_plain(src, dst, width);
}
void blend_argb_to_565_row(const uint32_t* src, uint16_t* dst, int width) {
    blend_argb_to_565_row_plain(src, dst, width);
}
}  // namespace nuv::video

#endif
