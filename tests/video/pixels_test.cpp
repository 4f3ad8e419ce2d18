// Format codes, masks, format records, palettes and colour mapping checked
// against the code's bit fields and plain reference formulas.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "NUV.h"
#include "video/pixels_internal.h"

namespace {

using namespace nuv::video;

// Checks pixel format codes and the records built from them, then palettes, the gamma ramp and the
// record cache under threads. One table of codes and names drives the round trip from code to
// masks and back, and also the colour mapping test. Shifts and channel widths are worked out from
// the masks by two small bit helpers, so the values stored in a record are compared with something
// independent of it. Records of non-indexed formats are shared through reference counts, so tests
// compare counts with a starting value and release what they take.
struct Named {
    uint32_t code;
    const char* name;
};
// Independent copy of the named codes, so a typo in either shows up.
const Named kFormats[] = {
    {0x11100100, "NUV_PIXELFORMAT_INDEX1LSB"}, {0x11200100, "NUV_PIXELFORMAT_INDEX1MSB"},
    {0x12100400, "NUV_PIXELFORMAT_INDEX4LSB"}, {0x12200400, "NUV_PIXELFORMAT_INDEX4MSB"},
    {0x13000801, "NUV_PIXELFORMAT_INDEX8"},    {0x14110801, "NUV_PIXELFORMAT_RGB332"},
    {0x15120C02, "NUV_PIXELFORMAT_RGB444"},    {0x15130F02, "NUV_PIXELFORMAT_RGB555"},
    {0x15151002, "NUV_PIXELFORMAT_RGB565"},    {0x15321002, "NUV_PIXELFORMAT_ARGB4444"},
    {0x15331002, "NUV_PIXELFORMAT_ARGB1555"},  {0x15421002, "NUV_PIXELFORMAT_RGBA4444"},
    {0x15441002, "NUV_PIXELFORMAT_RGBA5551"},  {0x15520C02, "NUV_PIXELFORMAT_BGR444"},
    {0x15530F02, "NUV_PIXELFORMAT_BGR555"},    {0x15551002, "NUV_PIXELFORMAT_BGR565"},
    {0x15721002, "NUV_PIXELFORMAT_ABGR4444"},  {0x15731002, "NUV_PIXELFORMAT_ABGR1555"},
    {0x15821002, "NUV_PIXELFORMAT_BGRA4444"},  {0x15841002, "NUV_PIXELFORMAT_BGRA5551"},
    {0x16161804, "NUV_PIXELFORMAT_RGB888"},    {0x16261804, "NUV_PIXELFORMAT_RGBX8888"},
    {0x16362004, "NUV_PIXELFORMAT_ARGB8888"},  {0x16372004, "NUV_PIXELFORMAT_ARGB2101010"},
    {0x16462004, "NUV_PIXELFORMAT_RGBA8888"},  {0x16561804, "NUV_PIXELFORMAT_BGR888"},
    {0x16661804, "NUV_PIXELFORMAT_BGRX8888"},  {0x16762004, "NUV_PIXELFORMAT_ABGR8888"},
    {0x16862004, "NUV_PIXELFORMAT_BGRA8888"},  {0x17101803, "NUV_PIXELFORMAT_RGB24"},
    {0x17401803, "NUV_PIXELFORMAT_BGR24"},     {0x2053454F, "NUV_PIXELFORMAT_EXTERNAL_OES"},
    {0x3132564E, "NUV_PIXELFORMAT_NV21"},      {0x3231564E, "NUV_PIXELFORMAT_NV12"},
    {0x32315659, "NUV_PIXELFORMAT_YV12"},      {0x32595559, "NUV_PIXELFORMAT_YUY2"},
    {0x55595659, "NUV_PIXELFORMAT_YVYU"},      {0x56555949, "NUV_PIXELFORMAT_IYUV"},
    {0x59565955, "NUV_PIXELFORMAT_UYVY"},
};

// Codes described by bit fields have 1 in their top four bits; four-character codes have a letter
// or digit there, such as 0x32315659. Zero is excluded because it is the unknown format.
bool is_fourcc(uint32_t code) { return code && (code >> 28) != 1; }

// Gives the shift of a channel: 0x7E0 gives 5. An empty mask gives 0 because the loop stops at
// once.
int lowest_bit(uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) m >>= 1, ++s;
    return s;
}
// Gives the width of a channel: 0x7E0 has 6 bits, and an empty mask has 0.
int run_length(uint32_t m) {
    m >>= lowest_bit(m);
    int n = 0;
    while (m & 1) m >>= 1, ++n;
    return n;
}

TEST(PixelFormatTest, NamesAndMaskRoundTripsOverTheWholeTable) {
    for (const Named& f : kFormats) {
        SCOPED_TRACE(f.name);
        EXPECT_STREQ(NUV_GetPixelFormatName(f.code), f.name);
        int bpp = -1;
        // The start values are ones no valid result would leave in place: an output that is not
        // written keeps 1 and fails the overlap checks below.
        uint32_t r = 1, g = 1, b = 1, a = 1;
        // Four-character codes have no masks and no record, so both calls must fail and the
        // remaining checks are skipped.
        if (is_fourcc(f.code)) {
            EXPECT_FALSE(NUV_PixelFormatEnumToMasks(f.code, &bpp, &r, &g, &b, &a));
            EXPECT_STREQ(NUV_GetError(), "FOURCC pixel formats are not supported");
            EXPECT_EQ(NUV_AllocFormat(f.code), nullptr);
            continue;
        }
        ASSERT_TRUE(NUV_PixelFormatEnumToMasks(f.code, &bpp, &r, &g, &b, &a));
        const uint32_t bytes = f.code & 0xFF, bits = (f.code >> 8) & 0xFF;
        // Below 3 bytes the bit field counts, from there on the storage size does. RGB444 gives
        // 12, not 16, while RGB888 takes 4 bytes and gives 32, not 24.
        EXPECT_EQ(bpp, int(bytes < 3 ? bits : bytes * 8));
        // Masks never overlap and fit the bits per pixel.
        EXPECT_EQ(r & g, 0u);
        EXPECT_EQ((r | g) & b, 0u);
        EXPECT_EQ((r | g | b) & a, 0u);
        // The guard is needed because shifting a 32-bit value by 32 is undefined.
        if (bpp < 32) EXPECT_EQ((r | g | b | a) >> bpp, 0u);

        uint32_t expected = f.code;
        // Masks cannot tell the bit order of sub-byte indices apart.
        if (f.code == NUV_PIXELFORMAT_INDEX1LSB) expected = NUV_PIXELFORMAT_INDEX1MSB;
        if (f.code == NUV_PIXELFORMAT_INDEX4LSB) expected = NUV_PIXELFORMAT_INDEX4MSB;
        EXPECT_EQ(NUV_MasksToPixelFormatEnum(bpp, r, g, b, a), expected)
            << std::hex << r << " " << g << " " << b << " " << a;

        NUV_PixelFormat* rec = NUV_AllocFormat(f.code);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->format, f.code);
        EXPECT_EQ(rec->bits_per_pixel, bpp);
        // Rounds up to whole bytes: 12 bits take 2 bytes, and 1 bit still takes 1.
        EXPECT_EQ(rec->bytes_per_pixel, (bpp + 7) / 8);
        const uint32_t masks[4] = {r, g, b, a};
        const uint8_t shifts[4] = {rec->r_shift, rec->g_shift, rec->b_shift, rec->a_shift};
        const uint8_t losses[4] = {rec->r_loss, rec->g_loss, rec->b_loss, rec->a_loss};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(shifts[c], lowest_bit(masks[c])) << c;
            // The loss is the number of bits an 8-bit value gives up, so a missing channel loses
            // 8. A 10-bit channel gives -2, stored as 254, which is why the expected value is cast
            // to uint8_t as well.
            EXPECT_EQ(losses[c], uint8_t(8 - run_length(masks[c]))) << c;
        }
        // Indexed formats too start without a palette; the caller has to attach one.
        EXPECT_EQ(rec->palette, nullptr);
        NUV_FreeFormat(rec);
    }
    // This is the ARGB8888 code with 5 instead of 4 in its byte count, so a near miss must not
    // find a name.
    EXPECT_STREQ(NUV_GetPixelFormatName(0x16362005), "NUV_PIXELFORMAT_UNKNOWN");
    EXPECT_STREQ(NUV_GetPixelFormatName(0), "NUV_PIXELFORMAT_UNKNOWN");
}

TEST(PixelFormatTest, MasksToFormatRules) {
    struct Case {
        int bpp;
        uint32_t r, g, b, a, expected;
    };
    // A zero red mask selects the default format for the depth whatever the other masks hold, as
    // the 12-bit row shows. The 16-bit row with masks 0x3F, 0x7C0 and 0xF800 is still accepted as
    // RGB565. Other masks without a match, and depths without a format, give 0.
    const Case cases[] = {
        {16, 0, 0, 0, 0, NUV_PIXELFORMAT_RGB565},
        {15, 0, 0, 0, 0, NUV_PIXELFORMAT_RGB555},
        {24, 0, 0, 0, 0, NUV_PIXELFORMAT_BGR24},
        {32, 0, 0, 0, 0, NUV_PIXELFORMAT_RGB888},
        {12, 0, 5, 5, 5, NUV_PIXELFORMAT_RGB444},
        {8, 0, 0, 0, 0, NUV_PIXELFORMAT_INDEX8},
        {16, 0x3F, 0x7C0, 0xF800, 0, NUV_PIXELFORMAT_RGB565},
        {15, 0x7C00, 0x3E0, 0x1F, 0x8000, NUV_PIXELFORMAT_ARGB1555},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF, 0},
        {24, 0x1234, 0, 0, 0, 0},
        {7, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NUV_MasksToPixelFormatEnum(c.bpp, c.r, c.g, c.b, c.a), c.expected) << c.bpp;
    }
    int bpp;
    uint32_t r, g, b, a;
    // A packed code whose layout field names no layout.
    EXPECT_FALSE(NUV_PixelFormatEnumToMasks(0x16902004, &bpp, &r, &g, &b, &a));
    EXPECT_STREQ(NUV_GetError(), "Unknown pixel format");
}

TEST(PixelFormatTest, CacheSharesNonIndexedRecordsOnly) {
    NUV_PixelFormat* a = NUV_AllocFormat(NUV_PIXELFORMAT_ARGB8888);
    NUV_PixelFormat* b = NUV_AllocFormat(NUV_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(a, b);
    // The count is not compared with exactly 2, because the cache is shared by the whole process
    // and others may hold the record. Later checks are relative to this value.
    const int base = a->refcount;
    EXPECT_GE(base, 2);
    NUV_FreeFormat(b);
    // Reading the record after freeing b is valid because a still holds a reference.
    EXPECT_EQ(a->refcount, base - 1);
    NUV_FreeFormat(a);

    NUV_PixelFormat* i1 = NUV_AllocFormat(NUV_PIXELFORMAT_INDEX8);
    NUV_PixelFormat* i2 = NUV_AllocFormat(NUV_PIXELFORMAT_INDEX8);
    // Indexed records carry their own palette, so sharing one would let a palette change reach
    // unrelated users. Each call must give a new record with a count of 1.
    EXPECT_NE(i1, i2);
    EXPECT_EQ(i1->palette, nullptr);
    EXPECT_EQ(i1->refcount, 1);
    NUV_FreeFormat(i1);
    NUV_FreeFormat(i2);

    // Code 0 yields a real record with no bits, not a failure; every channel is missing and
    // therefore loses 8.
    NUV_PixelFormat* unknown = NUV_AllocFormat(0);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->bits_per_pixel, 0);
    EXPECT_EQ(unknown->r_loss, 8);
    EXPECT_EQ(unknown->a_loss, 8);
    NUV_FreeFormat(unknown);

    NUV_PixelFormat* rgb888 = NUV_AllocFormat(NUV_PIXELFORMAT_RGB888);
    EXPECT_EQ(rgb888->bits_per_pixel, 32);
    EXPECT_EQ(rgb888->bytes_per_pixel, 4);
    NUV_FreeFormat(rgb888);
    NUV_PixelFormat* rgb444 = NUV_AllocFormat(NUV_PIXELFORMAT_RGB444);
    EXPECT_EQ(rgb444->bits_per_pixel, 12);
    EXPECT_EQ(rgb444->bytes_per_pixel, 2);
    NUV_FreeFormat(rgb444);

    NUV_FreeFormat(nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'format' is invalid");
}

TEST(PixelFormatTest, ExpansionTablesFollowTheirFormula) {
    for (int loss = 0; loss <= 8; ++loss) {
        const int max = (1 << (8 - loss)) - 1;
        for (int i = 0; i <= max; ++i) {
            // A channel value i is stretched to 0 to 255 with the fraction cut off: at loss 3 the
            // maximum is 31, and entry 4 is 1020 / 31 = 32. At loss 8 the only entry is 255, so a
            // missing channel reads as full.
            const int want = max == 0 ? 255 : i * 255 / max;
            ASSERT_EQ(expansion_table(loss)[i], want) << loss << " " << i;
        }
    }
}

// MapRGBA / GetRGBA against the reference formula for every packed and
// array format with channels of at most 8 bits.
TEST(PixelFormatTest, MapAndGetMatchTheReferenceFormula) {
    std::mt19937 rng(4242);
    for (const Named& f : kFormats) {
        // The code 0x16372004 is skipped because its 10-bit channels would make the shift by 8 -
        // bits negative below.
        if (is_fourcc(f.code) || NUV_ISPIXELFORMAT_INDEXED(f.code) || f.code == 0x16372004) continue;
        SCOPED_TRACE(f.name);
        NUV_PixelFormat* fmt = NUV_AllocFormat(f.code);
        ASSERT_NE(fmt, nullptr);
        const uint32_t masks[4] = {fmt->r_mask, fmt->g_mask, fmt->b_mask, fmt->a_mask};
        for (int iter = 0; iter < 300; ++iter) {
            const uint8_t c[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
            // Mapping without alpha must give an opaque pixel, so the expected value starts with
            // all alpha bits set.
            uint32_t want_rgba = 0, want_rgb = fmt->a_mask;
            for (int k = 0; k < 4; ++k) {
                const int bits = run_length(masks[k]);
                // Keeps the top bits of the channel and moves them into place: 200 in the red of
                // RGB565 is 200 >> 3 = 25, then 25 << 11 = 0xC800.
                const uint32_t v = masks[k] ? uint32_t(c[k] >> (8 - bits)) << lowest_bit(masks[k]) : 0;
                want_rgba |= v;
                if (k < 3) want_rgb |= v;
            }
            const uint32_t pixel = NUV_MapRGBA(fmt, c[0], c[1], c[2], c[3]);
            ASSERT_EQ(pixel, want_rgba) << iter;
            ASSERT_EQ(NUV_MapRGB(fmt, c[0], c[1], c[2]), want_rgb) << iter;

            // Raw values also set bits that belong to no channel, and those must not affect the
            // result.
            const uint32_t raw = uint32_t(rng());
            uint8_t got[4];
            NUV_GetRGBA(raw, fmt, &got[0], &got[1], &got[2], &got[3]);
            for (int k = 0; k < 4; ++k) {
                const int bits = run_length(masks[k]);
                const uint32_t max = (1u << bits) - 1;
                const uint32_t v = (raw & masks[k]) >> lowest_bit(masks[k]);
                // The mask test also avoids a division by zero, since a missing channel has a
                // maximum of 0; such a channel reads as 255.
                const int want = masks[k] ? int(v * 255 / max) : 255;
                ASSERT_EQ(got[k], want) << "channel " << k << " pixel " << std::hex << raw;
            }
        }
        NUV_FreeFormat(fmt);
    }
}

TEST(PixelFormatTest, DocumentedMappingExamples) {
    NUV_PixelFormat* f565 = NUV_AllocFormat(NUV_PIXELFORMAT_RGB565);
    EXPECT_EQ(f565->r_loss, 3);
    EXPECT_EQ(f565->g_loss, 2);
    EXPECT_EQ(f565->r_shift, 11);
    EXPECT_EQ(f565->g_shift, 5);
    EXPECT_EQ(NUV_MapRGB(f565, 255, 255, 255), 0xFFFFu);
    uint8_t r, g, b, a;
    // The fields of 0x0841 are 1, 2 and 1. They widen to 255 / 31 = 8, 510 / 63 = 8 and 8 again,
    // so the 5-bit and 6-bit channels agree here.
    NUV_GetRGB(0x0841, f565, &r, &g, &b);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 8);
    NUV_FreeFormat(f565);

    NUV_PixelFormat* argb = NUV_AllocFormat(NUV_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(NUV_MapRGB(argb, 1, 2, 3), 0xFF010203u);
    NUV_FreeFormat(argb);
    NUV_PixelFormat* rgb = NUV_AllocFormat(NUV_PIXELFORMAT_RGB888);
    // The format has no alpha bits, so the alpha of 4 is dropped on the way in and reads back as
    // 255.
    EXPECT_EQ(NUV_MapRGBA(rgb, 1, 2, 3, 4), 0x00010203u);
    NUV_GetRGBA(0x00010203, rgb, &r, &g, &b, &a);
    EXPECT_EQ(a, 255);
    NUV_FreeFormat(rgb);

    // Ten-bit channels: never beyond the tables, and the top bits survive.
    NUV_PixelFormat* wide = NUV_AllocFormat(NUV_PIXELFORMAT_ARGB2101010);
    const uint32_t p = NUV_MapRGBA(wide, 255, 0, 128, 255);
    // Alpha has only 2 bits in this format, at the very top, and 255 must set both.
    EXPECT_EQ(p & 0xC0000000u, 0xC0000000u);
    NUV_GetRGBA(p, wide, &r, &g, &b, &a);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 128);
    EXPECT_EQ(a, 255);
    NUV_FreeFormat(wide);

    // A null format maps to 0, which is also a valid pixel value, so the error text is what tells
    // the two apart.
    EXPECT_EQ(NUV_MapRGB(nullptr, 1, 2, 3), 0u);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'format' is invalid");
}

TEST(PaletteTest, NearestIndexMatchesBruteForceAndPrefersTheFirstTie) {
    std::mt19937 rng(11);
    NUV_Palette* pal = NUV_AllocPalette(40);
    for (int iter = 0; iter < 200; ++iter) {
        for (int i = 0; i < pal->ncolors; ++i) {
            pal->colors[i] = NUV_Color{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        }
        const uint8_t c[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        int best = 0;
        // -1 marks that no entry has been compared yet; a real distance is at least 0.
        long best_d = -1;
        for (int i = 0; i < pal->ncolors; ++i) {
            const NUV_Color& e = pal->colors[i];
            const long d = long(e.r - c[0]) * (e.r - c[0]) + long(e.g - c[1]) * (e.g - c[1]) +
                           long(e.b - c[2]) * (e.b - c[2]) + long(e.a - c[3]) * (e.a - c[3]);
            // The strict comparison keeps the earlier entry on equal distance. Alpha weighs as
            // much as each colour, and the largest sum, 4 * 255 * 255 = 260100, fits easily in a
            // long.
            if (best_d < 0 || d < best_d) best = i, best_d = d;
        }
        ASSERT_EQ(NUV_NearestPaletteIndex(pal, c[0], c[1], c[2], c[3]), best) << iter;
    }
    pal->colors[3] = NUV_Color{10, 10, 10, 10};
    pal->colors[5] = NUV_Color{12, 10, 10, 10};
    for (int i = 0; i < pal->ncolors; ++i)
        if (i != 3 && i != 5) pal->colors[i] = NUV_Color{200, 200, 200, 200};
    // Red 11 is at distance 1 from both 10 at index 3 and 12 at index 5, so the lower index must
    // win; the other entries are far away.
    EXPECT_EQ(NUV_NearestPaletteIndex(pal, 11, 10, 10, 10), 3);
    NUV_FreePalette(pal);
}

TEST(PaletteTest, ColoursVersionsAndLifetime) {
    EXPECT_EQ(NUV_AllocPalette(0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'ncolors' is invalid");
    NUV_Palette* pal = NUV_AllocPalette(256);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->version, 1u);
    EXPECT_EQ(pal->refcount, 1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(std::memcmp(&pal->colors[i], "\xFF\xFF\xFF\xFF", 4), 0);
    }
    NUV_Color ten[10];
    for (int i = 0; i < 10; ++i) ten[i] = NUV_Color{uint8_t(i), 1, 2, 3};
    // Only 6 of the 10 colours fit from index 250. The call returns -1 but still writes those 6,
    // so entry 255 gets the sixth colour with red 5, and the version still goes up.
    EXPECT_EQ(NUV_SetPaletteColors(pal, ten, 250, 10), -1);
    EXPECT_EQ(pal->colors[255].r, 5);
    EXPECT_EQ(pal->colors[249].r, 255);
    EXPECT_EQ(pal->version, 2u);
    EXPECT_EQ(NUV_SetPaletteColors(pal, ten, 0, 10), 0);
    // Adding one to the largest version wraps to 0, which is skipped in favour of 1, so a palette
    // in use does not take version 0.
    pal->version = 0xFFFFFFFFu;
    NUV_SetPaletteColors(pal, ten, 0, 1);
    EXPECT_EQ(pal->version, 1u);
    EXPECT_EQ(NUV_SetPaletteColors(nullptr, ten, 0, 1), -1);

    NUV_PixelFormat* f = NUV_AllocFormat(NUV_PIXELFORMAT_INDEX4MSB);
    // A 4-bit format needs 16 colours, so a palette of 256 is refused.
    EXPECT_EQ(NUV_SetPixelFormatPalette(f, pal), -1);
    EXPECT_STREQ(NUV_GetError(),
                 "NUV_SetPixelFormatPalette() passed a palette that doesn't match the format");
    NUV_Palette* small = NUV_AllocPalette(16);
    ASSERT_EQ(NUV_SetPixelFormatPalette(f, small), 0);
    EXPECT_EQ(small->refcount, 2);
    // Attaching the palette that is already attached must leave the count alone; an extra
    // reference would never be released.
    ASSERT_EQ(NUV_SetPixelFormatPalette(f, small), 0);
    EXPECT_EQ(small->refcount, 2);
    NUV_FreePalette(small);
    // The format now holds the only reference; out-of-range pixels read as 0.
    uint8_t r, g, b, a;
    // Index 16 is one past the last entry, and alpha reads as 0 too, unlike a missing channel,
    // which reads as 255.
    NUV_GetRGBA(16, f, &r, &g, &b, &a);
    EXPECT_EQ(r | g | b | a, 0);
    NUV_FreeFormat(f);
    EXPECT_EQ(NUV_SetPixelFormatPalette(nullptr, pal), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'NUV_SetPixelFormatPalette(): format' is invalid");
    // A 32-bit format takes no palette at all.
    NUV_PixelFormat* f32 = NUV_AllocFormat(NUV_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(NUV_SetPixelFormatPalette(f32, pal), -1);
    NUV_FreeFormat(f32);
    NUV_FreePalette(pal);
    NUV_FreePalette(nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'palette' is invalid");
}

TEST(PaletteTest, Fixed332PaletteAndAlphaClassification) {
    NUV_Color colors[256];
    // Entry i is read as 3 bits of red, 3 of green and 2 of blue, from the top down.
    NUV_Fill332Palette(colors, 8);
    for (int i = 0; i < 256; ++i) {
        const int r3 = i >> 5, g3 = (i >> 2) & 7, b2 = i & 3;
        // Widened by repeating the bits from the top.
        ASSERT_EQ(colors[i].r, (r3 << 5) | (r3 << 2) | (r3 >> 1)) << i;
        // For the 3-bit value 5 this gives 160 | 20 | 2 = 182, the pattern 101 repeated and cut to
        // 8 bits.
        ASSERT_EQ(colors[i].g, (g3 << 5) | (g3 << 2) | (g3 >> 1)) << i;
        // Multiplying by 85 repeats two bits four times: 2 becomes 170, binary 10101010.
        ASSERT_EQ(colors[i].b, b2 * 85) << i;
        ASSERT_EQ(colors[i].a, 255);
    }
    NUV_Palette* pal = NUV_AllocPalette(3);
    bool opaque = false, alpha = false;
    // The three cases are distinct: alpha 255 throughout sets both flags, alpha 0 throughout
    // counts as opaque without alpha, and a mix of 0 and 7 means real alpha. The middle case
    // treats a palette with unset alpha as opaque.
    NUV_ClassifyPaletteAlpha(pal, &opaque, &alpha);
    EXPECT_TRUE(opaque && alpha);
    for (int i = 0; i < 3; ++i) pal->colors[i].a = 0;
    NUV_ClassifyPaletteAlpha(pal, &opaque, &alpha);
    EXPECT_TRUE(opaque && !alpha);
    pal->colors[1].a = 7;
    NUV_ClassifyPaletteAlpha(pal, &opaque, &alpha);
    EXPECT_TRUE(!opaque && alpha);
    NUV_FreePalette(pal);
}

TEST(GammaTest, RampFollowsThePowerCurve) {
    uint16_t ramp[256];
    NUV_CalculateGammaRamp(1.0f, ramp);
    // At gamma 1 each entry is i * 257, which puts the same byte in both halves and reaches
    // exactly 0xFFFF at the end.
    EXPECT_EQ(ramp[1], 0x0101);
    EXPECT_EQ(ramp[255], 0xFFFF);
    NUV_CalculateGammaRamp(0.0f, ramp);
    for (uint16_t v : ramp) ASSERT_EQ(v, 0);
    // The marker shows that a rejected gamma leaves the caller's ramp unwritten.
    ramp[0] = 1234;
    NUV_CalculateGammaRamp(-1.0f, ramp);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'gamma' is invalid");
    EXPECT_EQ(ramp[0], 1234);
    NUV_CalculateGammaRamp(2.0f, nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'ramp' is invalid");
    NUV_CalculateGammaRamp(2.2f, ramp);
    for (int i = 0; i < 256; ++i) {
        // The input is divided by 256, not 255, so the last entry stays below full scale, near
        // 65419. Cutting the value to an integer can put it up to one below this result, hence the
        // tolerance.
        const double want = std::pow(i / 256.0, 1.0 / 2.2) * 65535.0 + 0.5;
        ASSERT_NEAR(ramp[i], want, 1.0) << i;
    }
    EXPECT_LT(ramp[255], 65535);
}

}  // namespace


namespace {

// Many threads taking and dropping the same cached record: the count must
// come back exactly, and every holder sees the same record.
TEST(PixelFormatTest, CacheCountsStayExactAcrossThreads) {
    // This reference stays held while the threads run, so the count cannot fall to zero and the
    // record cannot be replaced. That makes comparing each pointer with it meaningful.
    NUV_PixelFormat* keep = NUV_AllocFormat(NUV_PIXELFORMAT_BGRA5551);
    const int base = keep->refcount;
    std::vector<std::thread> threads;
    // Shared by reference between the threads, so it has to be atomic. The assertions wait until
    // after the join.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                NUV_PixelFormat* f = NUV_AllocFormat(NUV_PIXELFORMAT_BGRA5551);
                if (f != keep) ++mismatches;
                NUV_FreeFormat(f);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    // The 8000 takes and drops must cancel out; a single lost update would leave the count off.
    // The plain read is fine only because all threads have been joined.
    EXPECT_EQ(keep->refcount, base);
    NUV_FreeFormat(keep);
}

}  // namespace
