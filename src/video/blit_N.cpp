// Conversion family: format changes without blending, with or without a
// colour key. A table of layout pairs picks specialised blitters (byte
// shuffles, 565 by lookup, 32-to-16-bit truncation); everything else goes
// through the expansion tables.
#include "video/blit_convert.h"

#include <array>

#include "video/blit_pixel.h"

namespace nuv::video {
namespace {

// Picks and runs row blitters that rewrite pixels from one layout into another.
// choose_convert_blitter is the way in: it sorts by flags first, and for unflagged blits tries an
// 8-bit destination, then kEntries, then choose_default, so the narrow fast routines get first
// say. The chosen function works from its BlitParams alone and keeps no conversion state between
// calls. AlphaClass values are separate bits so that one table entry can accept several classes,
// while a format pair has exactly one. Rows going from 24 to 32 bits in unchanged byte order end
// in expand_24_to_32_row, whose body depends on the target processor.
enum AlphaClass : unsigned { kNoAlpha = 1, kSetAlpha = 2, kCopyAlpha = 4 };

// ---- to 8 bits ------------------------------------------------------------

void blit_rgb888_to_332(BlitParams* info) {
    const uint8_t* table = info->table;
    for_each_pixel(info, 4, 1, [&](const uint8_t* s, uint8_t* d) {
        uint32_t p = read_pixel(s, 4);
        // Keeps the top 3, 3 and 2 bits of red, green and blue by shifting them straight into
        // place. 0xFF8040 gives 0xE0 | 0x10 | 0x01 = 0xF1.
        uint8_t v = uint8_t((p >> 16 & 0xE0) | (p >> 11 & 0x1C) | (p >> 6 & 0x3));
        *d = table ? table[v] : v;
    });
}

template <bool kKeyed>
void blit_any_to_332(BlitParams* info) {
    const NUV_PixelFormat* sf = info->src_fmt;
    const uint8_t* table = info->table;
    const int sbpp = sf->bytes_per_pixel;
    for_each_pixel(info, sbpp, 1, [&](const uint8_t* s, uint8_t* d) {
        uint32_t p = read_pixel(s, sbpp);
        // The key comparison leaves out the source's alpha bits, and a match returns before any
        // write, so the destination pixel keeps its old value.
        if (kKeyed && is_key(p, info->colorkey, sf->a_mask)) return;
        Rgba c = unpack(p, sf);
        uint8_t v = reduce_332(c.r, c.g, c.b);
        *d = table ? table[v] : v;
    });
}

// ---- general converters ---------------------------------------------------

template <bool kCopyAlphaChannel, bool kKeyed>
void blit_convert_general(BlitParams* info) {
    const NUV_PixelFormat* sf = info->src_fmt;
    const NUV_PixelFormat* df = info->dst_fmt;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    // Used only when alpha is not copied: keyed blits write opaque pixels, the others the blit's
    // own alpha value. pack_rgba drops it if the destination has no alpha mask.
    const int fixed_alpha = kKeyed ? 255 : info->a;
    for_each_pixel(info, sbpp, dbpp, [&](const uint8_t* s, uint8_t* d) {
        uint32_t p = read_pixel(s, sbpp);
        if (kKeyed && is_key(p, info->colorkey, sf->a_mask)) return;
        Rgba c = unpack(p, sf);
        write_pixel(d, dbpp, pack_rgba(df, c.r, c.g, c.b, kCopyAlphaChannel ? c.a : fixed_alpha));
    });
}

// Moves whole 16-bit values without unpacking, so it needs a source and destination whose pixel
// values mean the same. Alpha bits are ignored in the key test but copied along with the rest.
void blit_keyed_copy_16(BlitParams* info) {
    const uint32_t amask = info->src_fmt->a_mask;
    for_each_pixel(info, 2, 2, [&](const uint8_t* s, uint8_t* d) {
        uint32_t p = read_pixel(s, 2);
        if (!is_key(p, info->colorkey, amask)) write_pixel(d, 2, p);
    });
}

// 4 to 4 bytes with equal RGB masks: keep the colour bits, then clear or set
// the rest (a destination without alpha gets zeros in its unused byte).
template <bool kSetAlphaBits>
void blit_masked_copy_32(BlitParams* info) {
    const NUV_PixelFormat* df = info->dst_fmt;
    const uint32_t rgb = df->r_mask | df->g_mask | df->b_mask;
    const uint32_t extra = kSetAlphaBits ? df->a_mask : 0;
    for_each_pixel(info, 4, 4, [&](const uint8_t* s, uint8_t* d) {
        write_pixel(d, 4, (read_pixel(s, 4) & rgb) | extra);
    });
}

void blit_555_to_1555(BlitParams* info) {
    for_each_pixel(info, 2, 2, [&](const uint8_t* s, uint8_t* d) {
        // The three 555 masks cover 0x7FFF in either channel order, so 0x8000 is the one bit left
        // over. The table offers this routine only for kSetAlpha, where that bit has to read as
        // opaque.
        write_pixel(d, 2, read_pixel(s, 2) | 0x8000);
    });
}

template <bool kIs565>
void blit_rgb888_to_16(BlitParams* info) {
    for_each_pixel(info, 4, 2, [&](const uint8_t* s, uint8_t* d) {
        uint32_t p = read_pixel(s, 4);
        // Truncates each channel without rounding. 0xFF8040 becomes 0xF800 | 0x400 | 0x8 = 0xFC08
        // in 565, and 0x7C00 | 0x200 | 0x8 = 0x7E08 in 555.
        uint32_t v = kIs565 ? (p >> 8 & 0xF800) | (p >> 5 & 0x7E0) | (p >> 3 & 0x1F)
                            : (p >> 9 & 0x7C00) | (p >> 6 & 0x3E0) | (p >> 3 & 0x1F);
        write_pixel(d, 2, v);
    });
}

// ---- 565 by lookup ----------------------------------------------------------

// The high and the low byte of a 565 pixel each index a table of partial
// 32-bit pixels whose sum is the converted pixel. Channels widen by bit
// replication, which (unlike the rounded-down expansion tables) splits
// cleanly between the two bytes of green.
struct Table565 {
    uint32_t high[256];
    uint32_t low[256];
};

void fill_565_tables(const NUV_PixelFormat* df, Table565* t) {
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t r5 = v >> 3, gh = v & 7;  // high byte: RRRRRGGG
        uint32_t r8 = r5 << 3 | r5 >> 2;
        // Six-bit green g widens to g << 2 | g >> 4. The high byte holds its top three bits, which
        // supply result bits 7-5 and also the replicated bits 1-0; the low byte supplies bits 4-2.
        // Full green 0x07E0 gives 0xE3 from the high table and 0x1C from the low one, together
        // 0xFF.
        uint32_t g_high = gh << 5 | gh >> 1;
        t->high[v] = r8 << df->r_shift | g_high << df->g_shift;
        uint32_t gl = v >> 5, b5 = v & 0x1F;  // low byte: GGGBBBBB
        uint32_t b8 = b5 << 3 | b5 >> 2;
        // The alpha mask goes into this table alone. If both tables carried it, the addition in
        // blit_565_by_table would overflow the alpha bits instead of setting them. Without an
        // alpha mask it adds nothing.
        t->low[v] = (gl << 2) << df->g_shift | b8 << df->b_shift | df->a_mask;
    }
}

void blit_565_by_table(BlitParams* info) {
    // The tables depend on the destination's shifts, so they are rebuilt on the stack for each
    // call, 512 entries before the first pixel.
    Table565 t;
    fill_565_tables(info->dst_fmt, &t);
    for_each_pixel(info, 2, 4, [&](const uint8_t* s, uint8_t* d) {
        // s[1] is the high byte because pixels lie in memory in little-endian order. The two
        // partial pixels share no set bits, so the sum cannot carry from one channel into another.
        write_pixel(d, 4, t.high[s[1]] + t.low[s[0]]);
    });
}

// ---- byte shuffles ----------------------------------------------------------

// Where each destination byte comes from: a source byte index, or -1 for
// the fill value (0xFF for an alpha channel that is set, else 0).
struct Shuffle {
    std::array<int8_t, 4> from;
    uint8_t fill;
};

// Finds the byte order by converting a test pixel in which byte i holds i + 1. Each byte of the
// result then names its source byte plus one, and zero means that no channel landed there. With
// red in the low source byte and blue in the low destination byte, the result is 0x00010203 and
// from becomes {2, 1, 0, -1}. This works only for channels that fill whole bytes, as the masks in
// the shuffle entries do.
Shuffle plan_shuffle(const NUV_PixelFormat* sf, const NUV_PixelFormat* df, unsigned alpha_class) {
    const uint32_t test = 0x04030201;
    auto channel = [&](uint32_t mask, int shift) { return (test & mask) >> shift; };
    uint32_t v = channel(sf->r_mask, sf->r_shift) << df->r_shift |
                 channel(sf->g_mask, sf->g_shift) << df->g_shift |
                 channel(sf->b_mask, sf->b_shift) << df->b_shift;
    if (alpha_class == kCopyAlpha) v |= channel(sf->a_mask, sf->a_shift) << df->a_shift;
    Shuffle plan{};
    for (int j = 0; j < 4; ++j) plan.from[j] = int8_t(int(v >> (8 * j) & 0xFF) - 1);
    plan.fill = alpha_class == kSetAlpha ? 0xFF : 0;
    return plan;
}

template <int kSrcBytes, int kDstBytes>
void blit_shuffle(BlitParams* info, const Shuffle& plan) {
    for_each_pixel(info, kSrcBytes, kDstBytes, [&](const uint8_t* s, uint8_t* d) {
        // Only the first kDstBytes plan entries are read, so a 3-byte destination ignores from[3],
        // the slot for a fourth byte.
        for (int j = 0; j < kDstBytes; ++j) d[j] = plan.from[j] < 0 ? plan.fill : s[plan.from[j]];
    });
}

unsigned alpha_class_of(const NUV_PixelFormat* sf, const NUV_PixelFormat* df) {
    if (!df->a_mask) return kNoAlpha;
    return sf->a_mask ? kCopyAlpha : kSetAlpha;
}

template <int kSrcBytes, int kDstBytes>
void blit_shuffle_entry(BlitParams* info) {
    const Shuffle plan =
        plan_shuffle(info->src_fmt, info->dst_fmt, alpha_class_of(info->src_fmt, info->dst_fmt));
    // If the three colour bytes keep their order and only the fourth is filled, whole rows can go
    // to the vector code. The plan decides this, so both RGB to RGB and BGR to BGR qualify;
    // swapped orders take the per-byte loop below.
    if (kSrcBytes == 3 && kDstBytes == 4 && plan.from[0] == 0 && plan.from[1] == 1 &&
        plan.from[2] == 2 && plan.from[3] < 0) {
        const uint8_t* src = info->src;
        uint8_t* dst = info->dst;
        for (int y = 0; y < info->dst_h; ++y) {
            expand_24_to_32_row(src, reinterpret_cast<uint32_t*>(dst), info->dst_w,
                                uint32_t(plan.fill) << 24);
            src += info->src_pitch;
            dst += info->dst_pitch;
        }
        return;
    }
    blit_shuffle<kSrcBytes, kDstBytes>(info, plan);
}

// ---- the special table ----------------------------------------------------

struct ConvertEntry {
    int src_bytes;
    uint32_t src_r, src_g, src_b;
    int dst_bytes;
    uint32_t dst_r, dst_g, dst_b;
    // Set of AlphaClass bits the blitter can serve. Alpha masks are not part of an entry, so this
    // field is what keeps a routine from formats whose alpha it would not handle.
    unsigned alpha_classes;
    RowBlitter blitter;
};

constexpr unsigned kAll = kNoAlpha | kSetAlpha | kCopyAlpha;
constexpr unsigned kNoCopy = kNoAlpha | kSetAlpha;

// Searched from the top, and the first match wins. The 32-to-16-bit rows accept only kNoAlpha
// because their blitters leave bit 15 of a 555 pixel clear; a destination with alpha there goes to
// the general converter. Pairs of 32-bit formats with equal colour masks are absent since
// choose_default has cheaper copies for them.
const ConvertEntry kEntries[] = {
    {2, 0xF800, 0x7E0, 0x1F, 4, 0xFF0000, 0xFF00, 0xFF, kAll, blit_565_by_table},
    {2, 0xF800, 0x7E0, 0x1F, 4, 0xFF, 0xFF00, 0xFF0000, kAll, blit_565_by_table},
    {2, 0xF800, 0x7E0, 0x1F, 4, 0xFF000000, 0xFF0000, 0xFF00, kAll, blit_565_by_table},
    {2, 0xF800, 0x7E0, 0x1F, 4, 0xFF00, 0xFF0000, 0xFF000000, kAll, blit_565_by_table},
    {2, 0x7C00, 0x3E0, 0x1F, 2, 0x7C00, 0x3E0, 0x1F, kSetAlpha, blit_555_to_1555},
    {2, 0x1F, 0x3E0, 0x7C00, 2, 0x1F, 0x3E0, 0x7C00, kSetAlpha, blit_555_to_1555},
    {3, 0xFF, 0xFF00, 0xFF0000, 4, 0xFF, 0xFF00, 0xFF0000, kNoCopy, blit_shuffle_entry<3, 4>},
    {3, 0xFF0000, 0xFF00, 0xFF, 4, 0xFF0000, 0xFF00, 0xFF, kNoCopy, blit_shuffle_entry<3, 4>},
    {3, 0xFF, 0xFF00, 0xFF0000, 4, 0xFF0000, 0xFF00, 0xFF, kNoCopy, blit_shuffle_entry<3, 4>},
    {3, 0xFF0000, 0xFF00, 0xFF, 4, 0xFF, 0xFF00, 0xFF0000, kNoCopy, blit_shuffle_entry<3, 4>},
    {3, 0xFF, 0xFF00, 0xFF0000, 3, 0xFF0000, 0xFF00, 0xFF, kNoAlpha, blit_shuffle_entry<3, 3>},
    {3, 0xFF0000, 0xFF00, 0xFF, 3, 0xFF, 0xFF00, 0xFF0000, kNoAlpha, blit_shuffle_entry<3, 3>},
    {4, 0xFF, 0xFF00, 0xFF0000, 3, 0xFF, 0xFF00, 0xFF0000, kNoCopy, blit_shuffle_entry<4, 3>},
    {4, 0xFF0000, 0xFF00, 0xFF, 3, 0xFF0000, 0xFF00, 0xFF, kNoCopy, blit_shuffle_entry<4, 3>},
    {4, 0xFF, 0xFF00, 0xFF0000, 3, 0xFF0000, 0xFF00, 0xFF, kNoCopy, blit_shuffle_entry<4, 3>},
    {4, 0xFF0000, 0xFF00, 0xFF, 3, 0xFF, 0xFF00, 0xFF0000, kNoCopy, blit_shuffle_entry<4, 3>},
    {4, 0xFF, 0xFF00, 0xFF0000, 4, 0xFF0000, 0xFF00, 0xFF, kAll, blit_shuffle_entry<4, 4>},
    {4, 0xFF0000, 0xFF00, 0xFF, 4, 0xFF, 0xFF00, 0xFF0000, kAll, blit_shuffle_entry<4, 4>},
    {4, 0xFF0000, 0xFF00, 0xFF, 2, 0xF800, 0x7E0, 0x1F, kNoAlpha, blit_rgb888_to_16<true>},
    {4, 0xFF0000, 0xFF00, 0xFF, 2, 0x7C00, 0x3E0, 0x1F, kNoAlpha, blit_rgb888_to_16<false>},
};

bool mask_matches(uint32_t entry, uint32_t actual) { return entry == 0 || entry == actual; }

// cls holds a single bit, so the test against alpha_classes is a membership check. A null result
// means no special routine fits, and the caller then goes on to choose_default.
RowBlitter search_entries(const NUV_PixelFormat* sf, const NUV_PixelFormat* df, unsigned cls) {
    for (const ConvertEntry& e : kEntries) {
        if (e.src_bytes != sf->bytes_per_pixel || e.dst_bytes != df->bytes_per_pixel) continue;
        if (!(e.alpha_classes & cls)) continue;
        if (mask_matches(e.src_r, sf->r_mask) && mask_matches(e.src_g, sf->g_mask) &&
            mask_matches(e.src_b, sf->b_mask) && mask_matches(e.dst_r, df->r_mask) &&
            mask_matches(e.dst_g, df->g_mask) && mask_matches(e.dst_b, df->b_mask))
            return e.blitter;
    }
    return nullptr;
}

RowBlitter choose_default(const BlitMapping* map, const NUV_PixelFormat* sf,
                          const NUV_PixelFormat* df, unsigned cls) {
    const bool both_32 = sf->bytes_per_pixel == 4 && df->bytes_per_pixel == 4;
    const bool same_rgb =
        sf->r_mask == df->r_mask && sf->g_mask == df->g_mask && sf->b_mask == df->b_mask;
    if (both_32 && same_rgb) {
        // Equal colour masks do not imply equal alpha masks. A raw copy is right only if both
        // agree; otherwise alpha must be unpacked and repacked.
        if (cls == kCopyAlpha)
            return sf->a_mask == df->a_mask ? blit_copy : blit_convert_general<true, false>;
        return cls == kSetAlpha ? blit_masked_copy_32<true> : blit_masked_copy_32<false>;
    }
    return cls == kCopyAlpha ? blit_convert_general<true, false> : blit_convert_general<false, false>;
}

// The order of tests matters: raw 16-bit copies come first, then 3-3-2 destinations, which need
// the index table that the general converter does not consult. kEntries is not searched for keyed
// blits because its routines do not test the key.
RowBlitter choose_keyed(const BlitMapping* map, const NUV_PixelFormat* sf,
                        const NUV_PixelFormat* df) {
    if (sf->bytes_per_pixel == 2 && map->identity) return blit_keyed_copy_16;
    if (df->bytes_per_pixel == 1) return blit_any_to_332<true>;
    if (sf->a_mask && df->a_mask) return blit_convert_general<true, true>;
    return blit_convert_general<false, true>;
}

}  // namespace

RowBlitter choose_convert_blitter(const BlitMapping* map) {
    const NUV_PixelFormat* sf = map->info.src_fmt;
    const NUV_PixelFormat* df = map->info.dst_fmt;
    // Run-length bits are stripped first, so they do not affect the choice. A colour key on its
    // own is handled here; any other remaining flag, or a key combined with one, yields null.
    const unsigned flags = plain_flags(&map->info);
    if (flags == BLIT_COLORKEY) return choose_keyed(map, sf, df);
    if (flags != 0) return nullptr;
    if (df->bits_per_pixel == 8) {
        if (sf->bytes_per_pixel == 4 && sf->r_mask == 0xFF0000 && sf->g_mask == 0xFF00 &&
            sf->b_mask == 0xFF)
            return blit_rgb888_to_332;
        return blit_any_to_332<false>;
    }
    const unsigned cls = alpha_class_of(sf, df);
    if (RowBlitter b = search_entries(sf, df, cls)) return b;
    return choose_default(map, sf, df, cls);
}

// ---- 24-bit to 32-bit rows --------------------------------------------------

void expand_24_to_32_row_plain(const uint8_t* src, uint32_t* dst, int width, uint32_t fill) {
    // Reads exactly three bytes per pixel, so it can finish a row without touching memory past its
    // end. The vector versions rely on this for their leftover pixels, and a width of zero does
    // nothing.
    for (int x = 0; x < width; ++x, src += 3)
        dst[x] = (uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16) | fill;
}

}  // namespace nuv::video

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace nuv::video {
namespace {

// The target attribute lets this one function use SSSE3 while the rest of the file is built for
// the baseline processor. It must be called only after the processor check in expand_24_to_32_row.
__attribute__((target("ssse3"))) void expand_24_to_32_row_ssse3(const uint8_t* src,
                                                                 uint32_t* dst, int width,
                                                                 uint32_t fill) {
    // An index of -1 makes the byte shuffle write zero, which leaves every fourth byte free for
    // the fill to be ORed in.
    const __m128i shuffle =
        _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(fill));
    int x = 0;
    // Sixteen pixels are 48 source bytes, exactly three loads, so the loop never reads beyond the
    // row.
    for (; x + 16 <= width; x += 16, src += 48) {
        __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
        __m128i* out = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(r0, shuffle), alpha));
        // Each output vector needs 12 source bytes, and these straddle the loads. The shifts bring
        // bytes 12, 24 and 36 to the front in turn; the shuffle uses the first 12 bytes and
        // ignores the rest.
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(r1, r0, 12), shuffle), alpha));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(r2, r1, 8), shuffle), alpha));
        _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(r2, 4), shuffle), alpha));
    }
    // Finishes the last 0 to 15 pixels. src has already been advanced by the loop while dst has
    // not, hence the offset on dst alone.
    expand_24_to_32_row_plain(src, dst + x, width - x, fill);
}

}  // namespace

void expand_24_to_32_row(const uint8_t* src, uint32_t* dst, int width, uint32_t fill) {
    // The processor is queried once, on the first call, and the answer is kept for later rows.
    static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
    if (has_ssse3) expand_24_to_32_row_ssse3(src, dst, width, fill);
    else expand_24_to_32_row_plain(src, dst, width, fill);
}

}  // namespace nuv::video

#elif defined(__ARM_NEON)
#include <arm_neon.h>

namespace nuv::video {

void expand_24_to_32_row(const uint8_t* src, uint32_t* dst, int width, uint32_t fill) {
    // Only the top byte of fill is used here, whereas the other versions OR in all 32 bits.
    // Results agree as long as the low 24 bits of fill are zero.
    const uint8x8_t alpha = vdup_n_u8(uint8_t(fill >> 24));
    int x = 0;
    for (; x + 8 <= width; x += 8, src += 24) {
        // Splits 24 bytes into three vectors, one per byte position, and the store below weaves
        // them back together with the fill as fourth byte.
        uint8x8x3_t in = vld3_u8(src);
        uint8x8x4_t out = {{in.val[0], in.val[1], in.val[2], alpha}};
        vst4_u8(reinterpret_cast<uint8_t*>(dst + x), out);
    }
    expand_24_to_32_row_plain(src, dst + x, width - x, fill);
}

}  // namespace nuv::video

#else

namespace nuv::video {
void expand_24_to_32_row(const uint8_t* src, uint32_t* dst, int width, uint32_t fill) {
    expand_24_to_32_row_plain(src, dst, width, fill);
}
}  // namespace nuv::video

#endif
