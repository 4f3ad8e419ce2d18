/*
 * Works out the bytes a blit must produce, one pixel at a time. The entry point decides once per
 * call whether the two formats are identical, has choose turn formats and flags into one Rule, and
 * then walks the destination rectangle. For each pixel it fetches the source value, reads the
 * current destination value and lets apply compute the replacement, writing only when apply
 * returns true. Between packed values and results, channels travel as 8-bit numbers in Px, except
 * in the rules that work on packed fields directly. Nothing is clipped here and no state survives
 * a call, so the rectangles must already lie inside both buffers.
 */
#include "reference.h"

#include <algorithm>
#include <cstring>

namespace nuv::test {
namespace {

// choose strips kRleBits but keeps kNearest, so a scaled blit fails its exact flag comparisons and
// ends in kSlow or kUnsupported.
constexpr uint32_t kModColor = 0x1, kModAlpha = 0x2, kBlend = 0x10, kAdd = 0x20, kMod = 0x40,
                   kMul = 0x80, kKey = 0x100, kNearest = 0x200, kRleBits = 0x7000;

struct Px {
    int r, g, b, a;
};

// Assembles the value low byte first whatever the host byte order; bpp may be at most 4.
uint32_t read(const uint8_t* p, int bpp) {
    uint32_t v = 0;
    for (int i = 0; i < bpp; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void write(uint8_t* p, int bpp, uint32_t v) {
    for (int i = 0; i < bpp; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Rounds towards minus infinity for positive n, as an arithmetic right shift does: floor_div(-1,
// 256) is -1, where plain division gives 0.
int floor_div(int x, int n) { return x >= 0 ? x / n : -((-x + n - 1) / n); }

bool indexed(const NUV_PixelFormat* f) { return NUV_ISPIXELFORMAT_INDEXED(f->format); }
bool wide(const NUV_PixelFormat* f) { return f->format == NUV_PIXELFORMAT_ARGB2101010; }

int channel(uint32_t v, uint32_t mask, int loss) {
    // A format without this channel reads as 255, which makes pixels without alpha opaque. The
    // early return also keeps the shift search below from running forever on a zero mask.
    if (!mask) return 255;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return ref_expand((v & mask) >> shift, loss);
}

Px unpack(uint32_t v, const NUV_PixelFormat* f) {
    // Each 10-bit colour loses its two low bits, so red in bits 20 to 29 is read from bit 22. The
    // two alpha bits expand to 0, 85, 170 or 255.
    if (wide(f))
        return {int(v >> 22 & 0xFF), int(v >> 12 & 0xFF), int(v >> 2 & 0xFF),
                ref_expand(v >> 30, 6)};
    return {channel(v, f->r_mask, f->r_loss), channel(v, f->g_mask, f->g_loss),
            channel(v, f->b_mask, f->b_loss), channel(v, f->a_mask, f->a_loss)};
}

uint32_t put(int c, uint32_t mask, int loss) {
    // An absent channel contributes no bits, and the shift search below needs a non-zero mask.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return (uint32_t(c) >> loss) << shift & mask;
}

uint32_t pack(const NUV_PixelFormat* f, Px p) {
    if (wide(f)) {
        // Widening fills the two new low bits with ones, so 255 becomes 1023 and 1 becomes 7,
        // while 0 is special-cased to stay 0. Alpha is divided by 85 and rounded down, so 254
        // gives 2 and only 255 gives 3.
        auto ten = [](int c) { return c == 0 ? 0u : uint32_t(c) * 4 + 3; };
        return ten(p.r) << 20 | ten(p.g) << 10 | ten(p.b) | uint32_t(p.a / 85) << 30;
    }
    return put(p.r, f->r_mask, f->r_loss) | put(p.g, f->g_mask, f->g_loss) |
           put(p.b, f->b_mask, f->b_loss) | put(p.a, f->a_mask, f->a_loss);
}

// Squared distance over all four channels, at most 260100, so it cannot overflow. The strict
// comparison lets the lowest index win a tie, and an empty palette yields 0.
int nearest(const NUV_Palette* pal, int r, int g, int b, int a) {
    uint32_t best = 0xFFFFFFFF;
    int index = 0;
    for (int i = 0; i < pal->ncolors; ++i) {
        const NUV_Color& c = pal->colors[i];
        int dr = c.r - r, dg = c.g - g, db = c.b - b, da = c.a - a;
        uint32_t dist = uint32_t(dr * dr + dg * dg + db * db + da * da);
        if (dist < best) {
            best = dist;
            index = i;
            if (dist == 0) break;
        }
    }
    return index & 0xFF;
}

// Index of the 3-3-2 colour nearest in the destination palette, or the 3-3-2
// value itself for a destination without palette.
int via_332(const NUV_PixelFormat* df, int r, int g, int b) {
    // Keeps three bits of red, three of green and two of blue. For (200, 100, 50) that is 192 | 12
    // | 0 = 204.
    int v = (r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6);
    if (!df->palette) return v;
    int r3 = v & 0xE0, g3 = (v << 3) & 0xE0, b2 = v & 3;
    // The search uses the 3-3-2 colour widened by repeating its bits, not the original one: 204 is
    // looked up as (219, 109, 0) with alpha 255. Searching for the original colour could pick
    // another entry.
    return nearest(df->palette, r3 | r3 >> 3 | r3 >> 6, g3 | g3 >> 3 | g3 >> 6,
                   b2 | b2 << 2 | b2 << 4 | b2 << 6, 255);
}

Px color_of(const NUV_Palette* pal, uint32_t index) {
    // An index past the end of the palette counts as transparent black.
    if (int(index) >= pal->ncolors) return {0, 0, 0, 0};
    const NUV_Color& c = pal->colors[index];
    return {c.r, c.g, c.b, c.a};
}

// The source palette only has to be a prefix of the destination's, since indices are then valid
// unchanged. Alpha takes part in the comparison.
bool palettes_match(const NUV_Palette* s, const NUV_Palette* d) {
    return s->ncolors <= d->ncolors &&
           std::memcmp(s->colors, d->colors, sizeof(NUV_Color) * size_t(s->ncolors)) == 0;
}

// The division truncates towards zero, unlike floor_div: s 100 over d 200 with a 128 gives 200 -
// 50 = 150, where flooring would give 149.
int family_blend(int s, int d, int a) { return d + (s - d) * a / 255; }
// Stays within 255: a 128 over da 255 gives 383 - 128 = 255.
int family_alpha(int a, int da) { return a + da - a * da / 255; }

// Every rule the families document, named by what it computes.
enum class Rule {
    kUnsupported, kCopy, kSlow,
    kIndexWrite, kIndexBlend,
    kAlphaToIndex, kArgb32, kArgb32Swap, kArgb16, kAlphaGeneral,
    kSurfaceToIndex, kSurface16, kSurfaceGeneral,
    kTo332, kKeyedCopy16, kConvert, kConvertCopyAlpha, kTable565,
};

// The order of the tests is part of the result, because special cases return before the general
// rules that would also accept them. Flags are compared for equality, so one extra flag moves a
// combination to a different rule.
Rule choose(const RefSettings& s, bool identity) {
    const NUV_PixelFormat* sf = s.src_fmt;
    const NUV_PixelFormat* df = s.dst_fmt;
    const uint32_t f = s.flags & ~kRleBits;
    if (df->bits_per_pixel < 8) return Rule::kUnsupported;
    if (identity && f == 0) return Rule::kCopy;
    if (wide(sf) || wide(df)) return indexed(sf) || indexed(df) ? Rule::kUnsupported : Rule::kSlow;
    const int dbytes = df->bytes_per_pixel;
    if (indexed(sf) && sf->bits_per_pixel < 8) {
        const bool one = sf->bits_per_pixel == 1;
        // One-bit sources can be written to every destination that gets this far, four-bit ones
        // only to 4-byte pixels.
        if (f == 0 || f == kKey) return one || dbytes == 4 ? Rule::kIndexWrite : Rule::kUnsupported;
        if (f == (kModAlpha | kBlend) || f == (kKey | kModAlpha | kBlend))
            return one && dbytes >= 2 ? Rule::kIndexBlend : Rule::kUnsupported;
        return Rule::kUnsupported;
    }
    if (indexed(sf)) {
        // Keyed blending with surface alpha 255 counts as a plain keyed write; with any other
        // alpha and no kModAlpha it is unsupported.
        if (f == 0 || f == kKey || (f == (kKey | kBlend) && s.a == 255)) return Rule::kIndexWrite;
        if (f == (kModAlpha | kBlend) || f == (kKey | kModAlpha | kBlend))
            return dbytes >= 2 ? Rule::kIndexBlend : Rule::kUnsupported;
        return Rule::kUnsupported;
    }
    // An 8-bit destination without a palette is not to_palette and takes the general blending
    // rules on its masks.
    const bool to_palette = dbytes == 1 && df->palette;
    const bool same_rgb = sf->r_mask == df->r_mask && sf->g_mask == df->g_mask && sf->b_mask == df->b_mask;
    if (f == kBlend) {
        if (to_palette) return Rule::kAlphaToIndex;
        // With alpha in the top byte, matching layouts get the rules that divide by 256 or 32,
        // which round differently from the division by 255 in kAlphaGeneral.
        if (sf->bytes_per_pixel == 4 && sf->a_mask == 0xFF000000) {
            if (dbytes == 4 && same_rgb) return Rule::kArgb32;
            if (dbytes == 4 && sf->r_mask == df->b_mask && sf->g_mask == df->g_mask &&
                sf->b_mask == df->r_mask)
                return Rule::kArgb32Swap;
            if (sf->g_mask == 0xFF00 && ((sf->r_mask == 0xFF && df->r_mask == 0x1F) ||
                                         (sf->b_mask == 0xFF && df->b_mask == 0x1F)) &&
                (df->g_mask == 0x7E0 || df->g_mask == 0x3E0))
                return Rule::kArgb16;
        }
        return Rule::kAlphaGeneral;
    }
    // Only sources without an alpha channel qualify; others fall through to kSlow or kUnsupported.
    // A keyed blit reaches kSurface16 only when rle_colorkey is set, and otherwise uses
    // kSurfaceGeneral.
    if ((f == (kModAlpha | kBlend) || f == (kKey | kModAlpha | kBlend)) && !sf->a_mask) {
        if (to_palette) return Rule::kSurfaceToIndex;
        if ((f == (kModAlpha | kBlend) || s.rle_colorkey) && dbytes == 2 && identity &&
            (df->g_mask == 0x7E0 || df->g_mask == 0x3E0))
            return Rule::kSurface16;
        return Rule::kSurfaceGeneral;
    }
    if (f == kKey) {
        // Equal 16-bit formats copy the raw value, so bits outside the colour masks survive too.
        if (sf->bytes_per_pixel == 2 && identity) return Rule::kKeyedCopy16;
        if (dbytes == 1) return Rule::kTo332;
        return sf->a_mask && df->a_mask ? Rule::kConvertCopyAlpha : Rule::kConvert;
    }
    if (f == 0) {
        if (df->bits_per_pixel == 8) return Rule::kTo332;
        const bool table_dst = dbytes == 4 && ((df->r_mask == 0xFF0000 && df->b_mask == 0xFF) ||
                                               (df->r_mask == 0xFF && df->b_mask == 0xFF0000) ||
                                               (df->r_mask == 0xFF000000 && df->b_mask == 0xFF00) ||
                                               (df->r_mask == 0xFF00 && df->b_mask == 0xFF000000));
        // This pair expands by repeating bits instead of by ref_expand, and the two differ:
        // five-bit 28 becomes 231 here but 230 by the formula.
        if (sf->bytes_per_pixel == 2 && sf->r_mask == 0xF800 && sf->g_mask == 0x7E0 &&
            sf->b_mask == 0x1F && table_dst)
            return Rule::kTable565;
        return sf->a_mask && df->a_mask ? Rule::kConvertCopyAlpha : Rule::kConvert;
    }
    return indexed(df) ? Rule::kUnsupported : Rule::kSlow;
}

// Source value of pixel x in a row that starts at row (indexed sources give
// the index).
uint32_t source_value(const NUV_PixelFormat* sf, const uint8_t* row, int x) {
    if (sf->bits_per_pixel == 1 || sf->bits_per_pixel == 4) {
        const int bits = sf->bits_per_pixel, per_byte = 8 / bits;
        const bool lsb = sf->format == NUV_PIXELFORMAT_INDEX1LSB || sf->format == NUV_PIXELFORMAT_INDEX4LSB;
        const uint8_t byte = row[x / per_byte];
        const int slot = x % per_byte;
        // For four-bit pixels, x = 3 is slot 1 of byte 1: shift 0 when the first pixel sits in the
        // high bits, 4 when it sits in the low bits.
        const int shift = lsb ? slot * bits : 8 - bits - slot * bits;
        return (byte >> shift) & ((1u << bits) - 1);
    }
    return read(row + x * sf->bytes_per_pixel, sf->bytes_per_pixel);
}

bool keyed_out(const RefSettings& s, uint32_t v) {
    if (!(s.flags & kKey)) return false;
    if (indexed(s.src_fmt)) return v == s.colorkey;
    // Alpha bits are masked out, so a pixel matches the key whatever its alpha. Indices are
    // compared whole.
    return ((v ^ s.colorkey) & ~s.src_fmt->a_mask) == 0;
}

int bit_replicate(int v, int bits) {
    return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4);
}

// Modulation comes first, because the modulated alpha is what scales the colours and weights the
// destination. Source 200 with alpha 128 over 100 gives 100 + 49 = 149 when blending. Add, mod and
// mul leave the destination alpha as it was.
Px slow_pixel(const RefSettings& s, Px sp, Px d) {
    if (s.flags & kModAlpha) sp.a = sp.a * s.a / 255;
    if (s.flags & kModColor) {
        sp.r = sp.r * s.r / 255;
        sp.g = sp.g * s.g / 255;
        sp.b = sp.b * s.b / 255;
    }
    if ((s.flags & (kBlend | kAdd)) && sp.a <= 254) {
        sp.r = sp.r * sp.a / 255;
        sp.g = sp.g * sp.a / 255;
        sp.b = sp.b * sp.a / 255;
    }
    int* sc[3] = {&sp.r, &sp.g, &sp.b};
    int* dc[3] = {&d.r, &d.g, &d.b};
    if (s.flags & kBlend) {
        for (int i = 0; i < 3; ++i) *dc[i] = *sc[i] + (255 - sp.a) * *dc[i] / 255;
        d.a = sp.a + (255 - sp.a) * d.a / 255;
    } else if (s.flags & kAdd) {
        for (int i = 0; i < 3; ++i) *dc[i] = std::min(*sc[i] + *dc[i], 255);
    } else if (s.flags & kMod) {
        for (int i = 0; i < 3; ++i) *dc[i] = *sc[i] * *dc[i] / 255;
    } else if (s.flags & kMul) {
        // The sum can exceed 255 when the source colour is greater than its alpha, hence the
        // clamp.
        for (int i = 0; i < 3; ++i) *dc[i] = std::min((*sc[i] + 255 - sp.a) * *dc[i] / 255, 255);
    } else {
        d = sp;
    }
    return d;
}

// New value of one destination pixel; false leaves it unchanged.
bool apply(Rule rule, const RefSettings& s, uint32_t sv, uint32_t& dv) {
    const NUV_PixelFormat* sf = s.src_fmt;
    const NUV_PixelFormat* df = s.dst_fmt;
    // One key test serves the other rules, so none of the cases below has to repeat it.
    if (rule != Rule::kCopy && keyed_out(s, sv)) return false;
    switch (rule) {
    case Rule::kCopy:
        dv = sv;
        return true;
    case Rule::kSlow:
        dv = pack(df, slow_pixel(s, unpack(sv, sf), unpack(dv, df)));
        return true;
    case Rule::kIndexWrite: {
        if (indexed(df)) {
            // Matching palettes keep the index itself; going through nearest could pick an earlier
            // duplicate entry.
            if (palettes_match(sf->palette, df->palette)) dv = sv;
            else if (int(sv) >= sf->palette->ncolors) dv = 0;
            else { Px c = color_of(sf->palette, sv); dv = nearest(df->palette, c.r, c.g, c.b, c.a); }
            return true;
        }
        if (int(sv) >= sf->palette->ncolors) { dv = 0; return true; }
        Px c = color_of(sf->palette, sv);
        // Settings are multiplied in without consulting the flags, so 255 is the value that leaves
        // a channel unchanged.
        Px m = {c.r * s.r / 255, c.g * s.g / 255, c.b * s.b / 255, c.a * s.a / 255};
        dv = pack(df, m);
        return true;
    }
    case Rule::kIndexBlend:
    case Rule::kAlphaGeneral:
    case Rule::kSurfaceGeneral: {
        Px c = rule == Rule::kIndexBlend ? color_of(sf->palette, sv) : unpack(sv, sf);
        int a = rule == Rule::kAlphaGeneral ? c.a : s.a;
        // Only per-pixel alpha 0 skips the write. With surface alpha 0 the destination is still
        // unpacked and packed again.
        if (rule == Rule::kAlphaGeneral && a == 0) return false;
        Px d = unpack(dv, df);
        dv = pack(df, {family_blend(c.r, d.r, a), family_blend(c.g, d.g, a),
                       family_blend(c.b, d.b, a), family_alpha(a, d.a)});
        return true;
    }
    case Rule::kAlphaToIndex:
    case Rule::kSurfaceToIndex: {
        Px c = unpack(sv, sf);
        int a = rule == Rule::kAlphaToIndex ? c.a : s.a;
        if (a == 0) return false;
        Px d = color_of(df->palette, dv);
        dv = via_332(df, family_blend(c.r, d.r, a), family_blend(c.g, d.g, a),
                     family_blend(c.b, d.b, a));
        return true;
    }
    case Rule::kArgb32:
    case Rule::kArgb32Swap: {
        uint32_t v = sv;
        if (rule == Rule::kArgb32Swap) v = (v & 0xFF00FF00) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
        int a = int(v >> 24);
        if (a == 0) return false;
        // Needed because dividing by 256 never quite reaches the source: 255 over 0 with alpha 255
        // would give 254.
        if (a == 255) { dv = v; return true; }
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int sc = int(v >> shift & 0xFF), dc = int(dv >> shift & 0xFF);
            out |= uint32_t(dc + floor_div((sc - dc) * a, 256)) << shift;
        }
        out |= uint32_t(a + int(dv >> 24) * (255 - a) / 256) << 24;
        dv = out;
        return true;
    }
    case Rule::kArgb16: {
        const bool is565 = df->g_mask == 0x7E0;
        // Only the top five alpha bits count: below 8 the pixel is left alone, and from 248
        // upwards it is copied.
        int a5 = int(sv >> 27);
        if (a5 == 0) return false;
        // Channels by position: the low source byte feeds the low five bits.
        int lo = int(sv & 0xFF) >> 3, mid = int(sv >> 8 & 0xFF) >> (is565 ? 2 : 3),
            hi = int(sv >> 16 & 0xFF) >> 3;
        int gshift = 5, hshift = is565 ? 11 : 10, gmask = is565 ? 0x3F : 0x1F;
        if (a5 == 31) { dv = uint32_t(hi << hshift | mid << gshift | lo); return true; }
        int dlo = int(dv & 0x1F), dmid = int(dv >> gshift) & gmask, dhi = int(dv >> hshift) & 0x1F;
        lo = dlo + floor_div((lo - dlo) * a5, 32);
        mid = dmid + floor_div((mid - dmid) * a5, 32);
        hi = dhi + floor_div((hi - dhi) * a5, 32);
        dv = uint32_t(hi << hshift | mid << gshift | lo);
        return true;
    }
    case Rule::kSurface16: {
        const bool is565 = df->g_mask == 0x7E0;
        int gshift = 5, hshift = is565 ? 11 : 10, gmask = is565 ? 0x3F : 0x1F;
        int sc[3] = {int(sv & 0x1F), int(sv >> gshift) & gmask, int(sv >> hshift) & 0x1F};
        int dc[3] = {int(dv & 0x1F), int(dv >> gshift) & gmask, int(dv >> hshift) & 0x1F};
        for (int i = 0; i < 3; ++i)
            dc[i] = s.a == 128 ? (sc[i] + dc[i]) / 2 : dc[i] + floor_div((sc[i] - dc[i]) * (s.a >> 3), 32);
        dv = uint32_t(dc[2] << hshift | dc[1] << gshift | dc[0]);
        return true;
    }
    case Rule::kTo332: {
        Px c = unpack(sv, sf);
        dv = uint32_t(via_332(df, c.r, c.g, c.b));
        return true;
    }
    case Rule::kKeyedCopy16:
        dv = sv;
        return true;
    case Rule::kConvert:
    case Rule::kConvertCopyAlpha: {
        Px c = unpack(sv, sf);
        if (rule == Rule::kConvert) c.a = 255;
        dv = pack(df, c);
        return true;
    }
    case Rule::kTable565: {
        int r = bit_replicate(int(sv >> 11), 5), g = bit_replicate(int(sv >> 5 & 0x3F), 6),
            b = bit_replicate(int(sv & 0x1F), 5);
        dv = pack(df, {r, g, b, 255});
        return true;
    }
    case Rule::kUnsupported:
        break;
    }
    return false;
}

}  // namespace

int ref_expand(uint32_t value, int loss) {
    // A channel with no bits reads as full, and returning here avoids dividing by a zero maximum.
    if (loss >= 8) return 255;
    const int max = (1 << (8 - loss)) - 1;
    // Rounds down: with loss 3 the maximum is 31, so 16 becomes 4080 / 31 = 131.
    return int(value) * 255 / max;
}

bool reference_blit(const RefSettings& s, const uint8_t* src, int src_pitch, RefRect sr,
                    uint8_t* dst, int dst_pitch, RefRect dr) {
    const NUV_PixelFormat* sf = s.src_fmt;
    const NUV_PixelFormat* df = s.dst_fmt;
    bool identity = false;
    if (!indexed(sf) && !indexed(df)) identity = sf->format == df->format;
    if (indexed(sf) && indexed(df))
        identity = palettes_match(sf->palette, df->palette) && sf->bits_per_pixel == df->bits_per_pixel;
    const Rule rule = choose(s, identity);
    if (rule == Rule::kUnsupported) return false;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    const bool scaled = s.flags & kNearest;
    // Steps are 16.16 fixed point. Starting half a step in samples pixel centres: 2 pixels
    // stretched to 4 step by 32768 and read columns 0, 0, 1, 1. Unscaled, the half never changes
    // the column. A scaled blit needs a non-empty destination, as its size is the divisor.
    const uint32_t incx = scaled ? uint32_t(sr.w) * 65536u / uint32_t(dr.w) : 65536u;
    const uint32_t incy = scaled ? uint32_t(sr.h) * 65536u / uint32_t(dr.h) : 65536u;
    uint32_t posy = incy / 2;
    for (int y = 0; y < dr.h; ++y, posy += incy) {
        const uint8_t* srow = src + ptrdiff_t(sr.y + int(posy >> 16)) * src_pitch + sr.x * sbpp;
        uint8_t* drow = dst + ptrdiff_t(dr.y + y) * dst_pitch + dr.x * dbpp;
        uint32_t posx = incx / 2;
        for (int x = 0; x < dr.w; ++x, posx += incx) {
            uint32_t sv = source_value(sf, srow, int(posx >> 16));
            uint32_t dv = read(drow + x * dbpp, dbpp);
            if (apply(rule, s, sv, dv)) write(drow + x * dbpp, dbpp, dv);
        }
    }
    return true;
}

}  // namespace nuv::test
