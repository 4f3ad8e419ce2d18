// Fills and stretches: each fast path against its plain twin and against a
// per-pixel reference, with guard bytes around every destination.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "NUV.h"
#include "video/fill.h"
#include "video/stretch.h"
#include "video/surface_internal.h"

namespace {

using namespace nuv::video;

// Checks row fills, rectangle fills, scaling and pixel conversion by computing each expected byte
// a second way and comparing. The randomised tests seed their generators with constants, so a
// failing iteration number identifies the same input on the next run. The row and stretch tests
// work on raw buffers and compare them whole, so bytes outside the written area count too. The
// surface tests go through the public calls and read NUV_GetError straight after a call that
// should fail, because that text is state shared by all of them.
TEST(FillTest, FastRowFillersMatchTheirPlainTwins) {
    std::mt19937 rng(5);
    // The largest case starts at byte 16 and writes 129 pixels of 4 bytes, ending at byte 532, so
    // 600 leaves at least 68 guard bytes behind every row.
    std::vector<uint8_t> fast(600), plain(600);
    for (int iter = 0; iter < 2000; ++iter) {
        // Offsets 0 to 16 cover every start position relative to a 16-byte boundary, odd addresses
        // included. Pixel counts run from 0 to 129, so empty rows and leftover tails after wide
        // writes both occur.
        const size_t offset = rng() % 17, pixels = rng() % 130;
        // Include colours whose bytes are all equal (the memset shortcut).
        const uint32_t color = iter % 5 == 0 ? 0x5A5A5A5Au * (rng() & 1) : uint32_t(rng());
        // Both buffers get the same guard value, so any byte that only one filler touches shows up
        // as a difference, also before the offset and behind the row. A new value each round keeps
        // the guard from regularly matching the colour.
        const uint8_t guard = uint8_t(rng());
        std::fill(fast.begin(), fast.end(), guard);
        std::fill(plain.begin(), plain.end(), guard);
        // Odd iterations test 32-bit pixels and even ones 16-bit. Multiples of 5 alternate between
        // odd and even, so the equal-byte colours reach both widths: iteration 5 goes to the
        // 32-bit pair, iteration 10 to the 16-bit pair.
        if (iter % 2) {
            fill_row_32(fast.data() + offset, pixels, color);
            fill_row_32_plain(plain.data() + offset, pixels, color);
        } else {
            // Only the low half of the colour is used here; 0x5A5A5A5A becomes 0x5A5A, which still
            // has equal bytes.
            fill_row_16(fast.data() + offset, pixels, uint16_t(color));
            fill_row_16_plain(plain.data() + offset, pixels, uint16_t(color));
        }
        ASSERT_EQ(fast, plain) << "iteration " << iter << " offset " << offset << " pixels "
                               << pixels;
    }
}

TEST(FillTest, FillRectsWritesExactlyTheClippedRectangles) {
    std::mt19937 rng(17);
    // One format for each pixel size of 1, 2, 3 and 4 bytes, in that order, so iter % 4 gives
    // every size 100 rounds.
    const uint32_t formats[] = {NUV_PIXELFORMAT_INDEX8, NUV_PIXELFORMAT_RGB565,
                                NUV_PIXELFORMAT_RGB24, NUV_PIXELFORMAT_ARGB8888};
    for (int iter = 0; iter < 400; ++iter) {
        SCOPED_TRACE(testing::Message() << "iteration " << iter);
        const uint32_t format = formats[iter % 4];
        const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 20);
        NUV_Surface* s = NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, format);
        ASSERT_NE(s, nullptr);
        const int bpp = s->format->bytes_per_pixel;
        // The clip may begin left of or above the surface, reach past its far edges, or have zero
        // width or height. In the empty case no pixel may change.
        NUV_Rect clip{int(rng() % 10) - 3, int(rng() % 10) - 3, int(rng() % 50), int(rng() % 30)};
        NUV_SetClipRect(s, &clip);
        NUV_Rect rects[3];
        // Widths and heights start at -5, and positions may lie fully outside the surface. A
        // negative size must fill nothing, which the comparison below yields by itself because x <
        // r.x + r.w then contradicts x >= r.x.
        for (NUV_Rect& r : rects) {
            r = NUV_Rect{int(rng() % 60) - 10, int(rng() % 30) - 5, int(rng() % 50) - 5,
                         int(rng() % 30) - 5};
        }
        const uint32_t color = uint32_t(rng());
        ASSERT_EQ(NUV_FillRects(s, rects, 3, color), 0);
        const auto* p = static_cast<const uint8_t*>(s->pixels);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool inside = false;
                // A pixel counts as filled if any rectangle covers it within the clip. Overlaps
                // need no order because all three share one colour. The clip is read back from the
                // surface rather than from the local variable, so the rule follows what the
                // surface really stored.
                for (const NUV_Rect& r : rects) {
                    inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h &&
                              x >= s->clip_rect.x && x < s->clip_rect.x + s->clip_rect.w &&
                              y >= s->clip_rect.y && y < s->clip_rect.y + s->clip_rect.h;
                }
                for (int k = 0; k < bpp; ++k) {
                    // Pixels are expected with the low colour byte first: colour 0x11223344 at 3
                    // bytes per pixel gives 44 33 22, and at 1 byte just 44. Pixels outside must
                    // still hold the zero of a fresh surface.
                    const uint8_t want = inside ? uint8_t(color >> (8 * k)) : 0;
                    ASSERT_EQ(p[y * s->pitch + x * bpp + k], want) << x << "," << y;
                }
            }
        }
        NUV_FreeSurface(s);
    }
}

TEST(FillTest, SubByteAndBadInput) {
    NUV_Surface* nibbles = NUV_CreateRGBSurfaceWithFormat(0, 6, 3, 0, NUV_PIXELFORMAT_INDEX4MSB);
    // With a null rectangle the whole surface is filled even at 4 bits per pixel, and the expected
    // result is 1 here, not the 0 of an ordinary fill.
    EXPECT_EQ(NUV_FillRect(nibbles, nullptr, 0x3), 1);
    const auto* p = static_cast<const uint8_t*>(nibbles->pixels);
    // Two pixels share a byte, so index 3 must appear in both halves as 0x33. The loop runs over
    // the full pitch, so row padding has to be filled as well.
    for (int i = 0; i < 3 * nibbles->pitch; ++i) ASSERT_EQ(p[i], 0x33);
    const NUV_Rect half{0, 0, 3, 3};
    // A rectangle 3 pixels wide would end in the middle of a byte, and partial fills of sub-byte
    // formats are refused. The message names NUV_FillRects although the call was NUV_FillRect,
    // whereas the null check further down names NUV_FillRect itself.
    EXPECT_EQ(NUV_FillRect(nibbles, &half, 0x3), -1);
    EXPECT_STREQ(NUV_GetError(), "NUV_FillRects(): Unsupported surface format");
    NUV_FreeSurface(nibbles);

    EXPECT_EQ(NUV_FillRect(nullptr, nullptr, 0), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'NUV_FillRect(): dst' is invalid");
    EXPECT_EQ(NUV_FillRects(nullptr, &half, 1, 0), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'NUV_FillRects(): dst' is invalid");
    NUV_Surface* s = NUV_CreateRGBSurfaceWithFormat(0, 4, 4, 0, NUV_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(NUV_FillRects(s, nullptr, 1, 0), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'NUV_FillRects(): rects' is invalid");
    NUV_FreeSurface(s);
    // Wrapping a null pixel pointer gives a surface with a size but no pixels, the state that the
    // lock error reports.
    NUV_Surface* unlocked =
        NUV_CreateRGBSurfaceWithFormatFrom(nullptr, 4, 4, 32, 16, NUV_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(NUV_FillRect(unlocked, nullptr, 0), -1);
    EXPECT_STREQ(NUV_GetError(), "NUV_FillRects(): You must lock the surface");
    NUV_FreeSurface(unlocked);
}

// Reference of the linear stretcher written from its formula per pixel.
void reference_linear(const StretchArea& a, bool wide) {
    // Maps destination index i on one axis to two neighbouring source indexes and a weight from 0
    // to 127 for the second. The same rule serves rows and columns.
    auto axis = [](int S, int D, int i, int* i0, int* i1, int* frac) {
        const int64_t step = (int64_t(uint32_t(S) << 16)) / D;
        // Positions are 16.16 fixed point, taken at pixel centres: half a step minus half a source
        // pixel, plus i steps. For S = 2 and D = 4 the step is 32768, so p is -16384, 16384, 49152
        // and 81920.
        const int64_t p = ((step + 1) >> 1) - 32768 + int64_t(i) * step;
        // Positions before the first centre or past the last pair repeat the edge pixel. In the 2
        // to 4 example the results are index 0 alone, then weights 32 and 96 between 0 and 1, then
        // index 1 alone. With S = 1 both branches give index 0, so no neighbour outside the source
        // is read.
        if (p < 0) {
            *i0 = *i1 = 0, *frac = 0;
        } else if ((p >> 16) > S - 2) {
            *i0 = *i1 = S - 1, *frac = 0;
        } else {
            *i0 = int(p >> 16), *i1 = *i0 + 1, *frac = int((p >> 9) & 0x7F);
        }
    };
    for (int y = 0; y < a.dst_h; ++y) {
        int r0, r1, fy;
        axis(a.src_h, a.dst_h, y, &r0, &r1, &fy);
        for (int x = 0; x < a.dst_w; ++x) {
            int c0, c1, fx;
            axis(a.src_w, a.dst_w, x, &c0, &c1, &fx);
            for (int k = 0; k < 4; ++k) {
                // Blends the two rows within one column. The weights add up to 128, so the result
                // is 128 times too large, at most 32640, and has to be shifted down by 7 later.
                auto v = [&](int col) {
                    return fy * a.src[r1 * a.src_pitch + col * 4 + k] +
                           (128 - fy) * a.src[r0 * a.src_pitch + col * 4 + k];
                };
                // Pads take one column unweighted in both forms.
                const bool pad = c0 == c1;
                // The wide form keeps all 14 fraction bits until one final shift, while the narrow
                // form drops 7 bits after each direction. With both weights at 64, a left column
                // of 0 and 1 and a right column of 1 and 2, v is 64 and 192: wide gives 16384 >>
                // 14 = 1, narrow gives 64 >> 7 = 0.
                if (wide && !pad) {
                    a.dst[y * a.dst_pitch + x * 4 + k] =
                        uint8_t(((128 - fx) * v(c0) + fx * v(c1)) >> 14);
                    continue;
                }
                // For a pad, left equals right and fx is 0, so the second line reduces to the
                // vertical blend alone.
                const int left = uint8_t(v(c0) >> 7), right = uint8_t(v(c1) >> 7);
                a.dst[y * a.dst_pitch + x * 4 + k] =
                    uint8_t((fx * right + (128 - fx) * left) >> 7);
            }
        }
    }
}

TEST(StretchTest, NearestFastMatchesPlainAndLinearMatchesReference) {
    std::mt19937 rng(23);
    for (int iter = 0; iter < 300; ++iter) {
        SCOPED_TRACE(testing::Message() << "iteration " << iter);
        const int bpp = 1 + iter % 4;
        const int sw = 1 + int(rng() % 30), sh = 1 + int(rng() % 20);
        const int dw = 1 + int(rng() % 70), dh = 1 + int(rng() % 40);
        // Sized for 4 bytes per pixel so that one buffer serves both the nearest pass, with rows
        // of sw * bpp bytes, and the linear pass, with rows of sw * 4.
        std::vector<uint8_t> src(size_t(sh) * sw * 4 + 3);
        for (auto& b : src) b = uint8_t(rng());
        // Every row is followed by at least 8 bytes no stretcher may write; they keep the value
        // 0xEE and are part of each comparison.
        const int dst_pitch = dw * 4 + 8;
        std::vector<uint8_t> fast(size_t(dh) * dst_pitch, 0xEE), plain = fast, ref = fast;
        StretchArea area{src.data(), sw * bpp, sw, sh, fast.data(), dst_pitch, dw, dh};
        stretch_nearest(area, bpp);
        area.dst = plain.data();
        stretch_nearest_plain(area, bpp);
        ASSERT_EQ(fast, plain);

        // The fast buffer still holds the nearest result, while ref is untouched. That works
        // because the linear stretch must overwrite all dw * 4 bytes of each row; a skipped pixel
        // would leave old data that differs from the reference.
        StretchArea linear{src.data(), sw * 4, sw, sh, fast.data(), dst_pitch, dw, dh};
        stretch_linear(linear);
        linear.dst = ref.data();
        // The reference has to round the way the chosen implementation does, so the form is asked
        // for at run time instead of being fixed.
        reference_linear(linear, linear_uses_neon());
        ASSERT_EQ(fast, ref) << "neon " << linear_uses_neon();
        // Both roundings by name, on every processor.
        for (bool wide : {false, true}) {
            // The plain and ref buffers are reused for both forms, again relying on each pass to
            // overwrite every pixel.
            linear.dst = plain.data();
            if (wide) {
                stretch_linear_wide_plain(linear);
            } else {
                stretch_linear_narrow(linear);
            }
            linear.dst = ref.data();
            reference_linear(linear, wide);
            ASSERT_EQ(plain, ref) << "wide " << wide;
        }
    }
}

TEST(StretchTest, SurfaceEntryPointsAndTheirErrors) {
    NUV_Surface* src = NUV_CreateRGBSurfaceWithFormat(0, 1, 3, 0, NUV_PIXELFORMAT_ARGB8888);
    NUV_Surface* dst = NUV_CreateRGBSurfaceWithFormat(0, 9, 5, 0, NUV_PIXELFORMAT_ARGB8888);
    auto* sp = static_cast<uint32_t*>(src->pixels);
    // Rows are addressed through the pitch in 32-bit units, since a row may be longer than its
    // single pixel.
    sp[0] = 0x11223344, sp[src->pitch / 4] = 0x55667788, sp[2 * src->pitch / 4] = 0x99AABBCC;
    ASSERT_EQ(NUV_SoftStretchLinear(src, nullptr, dst, nullptr), 0);
    // A one-pixel-wide source repeats its column across every row.
    for (int y = 0; y < dst->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(dst->pixels) + y * dst->pitch);
        // Compared with the first pixel of the row rather than a constant, because the vertical
        // blend makes the value depend on y.
        for (int x = 1; x < dst->w; ++x) ASSERT_EQ(row[x], row[0]) << x << "," << y;
    }
    ASSERT_EQ(NUV_SoftStretch(src, nullptr, dst, nullptr), 0);
    const auto* dp = static_cast<const uint32_t*>(dst->pixels);
    EXPECT_EQ(dp[0], 0x11223344u);
    // This is x = 8, y = 4, the last pixel of the 9 by 5 destination, which must come from the
    // last source row.
    EXPECT_EQ(dp[8 + 4 * dst->pitch / 4], 0x99AABBCCu);

    NUV_Surface* other = NUV_CreateRGBSurfaceWithFormat(0, 4, 4, 0, NUV_PIXELFORMAT_RGB565);
    NUV_Surface* other2 = NUV_CreateRGBSurfaceWithFormat(0, 8, 8, 0, NUV_PIXELFORMAT_RGB565);
    struct Case {
        int result;
        const char* error;
    };
    // The first rectangle ends at row 4 of a 3-row source, the second starts at x = -1, and the
    // third has zero width.
    const NUV_Rect bad_src{0, 1, 1, 3}, bad_dst{-1, 0, 2, 2}, empty{0, 0, 0, 3};
    // The calls run while the array is being built, so by the time of the loop NUV_GetError holds
    // only the latest message. The loop therefore checks results and uses the text as a failure
    // label; messages are compared after the separate calls below.
    const Case cases[] = {
        {NUV_SoftStretch(src, nullptr, other, nullptr), "Only works with same format surfaces"},
        {NUV_SoftStretchLinear(other, nullptr, other2, nullptr), "Wrong format"},
        {NUV_SoftStretch(src, &bad_src, dst, nullptr), "Invalid source blit rectangle"},
        {NUV_SoftStretch(src, nullptr, dst, &bad_dst), "Invalid destination blit rectangle"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.error;
    // Both rectangles are bad here, which fixes the order of the checks: the source rectangle is
    // reported first.
    EXPECT_EQ(NUV_SoftStretch(src, &bad_src, dst, &bad_dst), -1);
    EXPECT_STREQ(NUV_GetError(), "Invalid source blit rectangle");
    // The formats match, so this gets past the same-format check and fails because the linear
    // stretcher does not take RGB565.
    EXPECT_EQ(NUV_SoftStretchLinear(other, nullptr, other2, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Wrong format");
    EXPECT_EQ(NUV_SoftStretch(src, nullptr, other, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Only works with same format surfaces");
    // An empty destination is a successful no-op, not an error.
    EXPECT_EQ(NUV_SoftStretch(src, nullptr, dst, &empty), 0);
    NUV_FreeSurface(other);
    NUV_FreeSurface(other2);
    NUV_FreeSurface(src);
    NUV_FreeSurface(dst);
}

TEST(ConvertTest, PremultiplyMatchesTheFormulaInPlace) {
    std::mt19937 rng(31);
    std::vector<uint32_t> px(7 * 5), original;
    for (auto& p : px) p = uint32_t(rng());
    // Source and destination are the same memory, so the inputs must be saved before the call.
    original = px;
    ASSERT_EQ(NUV_PremultiplyAlpha(7, 5, NUV_PIXELFORMAT_ARGB8888, px.data(), 28,
                                   NUV_PIXELFORMAT_ARGB8888, px.data(), 28),
              0);
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t p = original[i], a = p >> 24;
        // Alpha stays as it is and each colour is scaled by a / 255 with the fraction cut off: 200
        // at alpha 128 is 25600 / 255 = 100.
        const uint32_t want = a << 24 | (((p >> 16) & 0xFF) * a / 255) << 16 |
                              (((p >> 8) & 0xFF) * a / 255) << 8 | ((p & 0xFF) * a / 255);
        ASSERT_EQ(px[i], want) << i;
    }
    EXPECT_EQ(NUV_PremultiplyAlpha(1, 1, NUV_PIXELFORMAT_RGB888, px.data(), 4,
                                   NUV_PIXELFORMAT_ARGB8888, px.data(), 4),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'src_format' is invalid");
    EXPECT_EQ(NUV_PremultiplyAlpha(1, 1, NUV_PIXELFORMAT_ARGB8888, px.data(), 4,
                                   NUV_PIXELFORMAT_ARGB8888, px.data(), 0),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'dst_pitch' is invalid");
}

TEST(ConvertTest, ConvertPixelsChecksAndCopies) {
    uint8_t src[4 * 6], dst[5 * 6];
    for (int i = 0; i < 24; ++i) src[i] = uint8_t(i + 1);
    std::memset(dst, 0, sizeof dst);
    ASSERT_EQ(NUV_ConvertPixels(2, 3, NUV_PIXELFORMAT_RGB565, src, 8, NUV_PIXELFORMAT_RGB565, dst,
                                10),
              0);
    for (int y = 0; y < 3; ++y) {
        // Two RGB565 pixels are 4 bytes, while the rows are 8 and 10 bytes apart, so both pitches
        // must be honoured. Source bytes are all non-zero, so the zero check on byte 4 of a row
        // detects a copy that runs past the pixels.
        EXPECT_EQ(std::memcmp(dst + y * 10, src + y * 8, 4), 0);
        EXPECT_EQ(dst[y * 10 + 4], 0);
    }
    struct Case {
        const void* s;
        int sp;
        void* d;
        int dp;
        uint32_t sf, df;
        const char* error;
    };
    // Each row breaks one condition. In the YUY2 row the width is 1, but that format stores pixels
    // in pairs of 4 bytes, so an odd width is rounded up and a pitch of 2 is too small.
    const Case cases[] = {
        {nullptr, 4, dst, 4, NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB565, "Parameter 'src' is invalid"},
        {src, 0, dst, 4, NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB565, "Parameter 'src_pitch' is invalid"},
        {src, 4, nullptr, 4, NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB565, "Parameter 'dst' is invalid"},
        {src, 4, dst, 0, NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB565, "Parameter 'dst_pitch' is invalid"},
        {src, 4, dst, 4, NUV_PIXELFORMAT_INDEX8, NUV_PIXELFORMAT_RGB565, "Indexed pixel formats not supported"},
        {src, 2, dst, 4, NUV_PIXELFORMAT_YUY2, NUV_PIXELFORMAT_ARGB8888, "Source pitch is too small, expected at least 4"},
        {src, 4, dst, 4, NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_EXTERNAL_OES, "Unsupported YUV destination format: NUV_PIXELFORMAT_EXTERNAL_OES"},
    };
    for (const Case& c : cases) {
        // Clearing first keeps a message from the previous row from satisfying the comparison.
        NUV_ClearError();
        EXPECT_EQ(NUV_ConvertPixels(1, 1, c.sf, c.s, c.sp, c.df, c.d, c.dp), -1) << c.error;
        EXPECT_STREQ(NUV_GetError(), c.error);
    }
}

TEST(ConvertTest, ConvertSurfaceRefusesABlankPalette) {
    NUV_Surface* s = NUV_CreateRGBSurfaceWithFormat(0, 2, 2, 0, NUV_PIXELFORMAT_ARGB8888);
    NUV_PixelFormat* indexed = NUV_AllocFormat(NUV_PIXELFORMAT_INDEX8);
    // A new palette is entirely white. Conversion to indexed colour has nothing to match against
    // there, so it is refused until real colours are set.
    NUV_Palette* white = NUV_AllocPalette(256);
    NUV_SetPixelFormatPalette(indexed, white);
    EXPECT_EQ(NUV_ConvertSurface(s, indexed, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Empty destination palette");
    // The same blank palette is passed, yet the surface is reported, so the null check comes
    // before the palette check.
    EXPECT_EQ(NUV_ConvertSurface(nullptr, indexed, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'surface' is invalid");
    EXPECT_EQ(NUV_ConvertSurface(s, nullptr, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'format' is invalid");
    NUV_FreePalette(white);
    NUV_FreeFormat(indexed);
    NUV_FreeSurface(s);
}

}  // namespace

namespace {

// Through the blitters: every 565 value against unpack-and-repack.
TEST(ConvertTest, ConvertPixelsAndSurfacesMatchTheChannelFormula) {
    // Each pixel's value is its own index, so a 256 by 256 image holds every 16-bit value once,
    // and dst[i] is the conversion of i.
    std::vector<uint16_t> src(65536);
    for (int i = 0; i < 65536; ++i) src[i] = uint16_t(i);
    std::vector<uint32_t> dst(65536);
    ASSERT_EQ(NUV_ConvertPixels(256, 256, NUV_PIXELFORMAT_RGB565, src.data(), 512,
                                NUV_PIXELFORMAT_ABGR8888, dst.data(), 1024),
              0)
        << NUV_GetError();
    // The table-driven 565 path widens by bit replication, which may sit one
    // above the expansion formula.
    for (int i = 0; i < 65536; ++i) {
        // Example of the allowed difference: the 5-bit value 4 gives 4 * 255 / 31 = 32, while
        // repeating its bits gives 33.
        const int r = ((i >> 11) & 31) * 255 / 31, g = ((i >> 5) & 63) * 255 / 63,
                  b = (i & 31) * 255 / 31;
        const uint32_t p = dst[i];
        // RGB565 has no alpha, so every result must be opaque. In ABGR8888 red sits in the low
        // byte, hence the shifts below.
        ASSERT_EQ(p >> 24, 0xFFu) << i;
        ASSERT_NEAR(int(p & 0xFF), r, 1) << i;
        ASSERT_NEAR(int((p >> 8) & 0xFF), g, 1) << i;
        ASSERT_NEAR(int((p >> 16) & 0xFF), b, 1) << i;
    }

    NUV_Surface* s = NUV_CreateRGBSurfaceWithFormatFrom(dst.data(), 256, 256, 32, 1024,
                                                        NUV_PIXELFORMAT_ABGR8888);
    NUV_Rect clip{3, 4, 50, 60};
    NUV_SetClipRect(s, &clip);
    NUV_Surface* back = NUV_ConvertSurfaceFormat(s, NUV_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(back, nullptr) << NUV_GetError();
    // The clip is carried over to the converted surface but must not limit the conversion: pixel
    // 0, checked in the loop, lies outside it.
    EXPECT_EQ(back->clip_rect.x, 3);
    EXPECT_EQ(back->clip_rect.h, 60);
    NUV_BlendMode mode;
    NUV_GetSurfaceBlendMode(back, &mode);
    EXPECT_EQ(mode, NUV_BLENDMODE_BLEND);
    // 97 shares no factor with 256, so the samples move through all columns instead of staying in
    // a few.
    for (int i = 0; i < 65536; i += 97) {
        const uint32_t p = static_cast<const uint32_t*>(back->pixels)[i], q = dst[i];
        // Alpha and green stay in place while red and blue swap: 0xFF112233 becomes 0xFF332211.
        ASSERT_EQ(p, (q & 0xFF00FF00u) | (q & 0xFF) << 16 | ((q >> 16) & 0xFF)) << i;
    }
    NUV_FreeSurface(back);
    NUV_FreeSurface(s);
}

}  // namespace

namespace {

// Linear scaling of a source the stretcher cannot take (2 bytes per pixel,
// other format) goes through temporaries and still lands every pixel.
TEST(StretchTest, LinearScaledBlitThroughTemporaries) {
    NUV_Surface* src = NUV_CreateRGBSurfaceWithFormat(0, 4, 4, 0, NUV_PIXELFORMAT_RGB565);
    NUV_Surface* dst = NUV_CreateRGBSurfaceWithFormat(0, 10, 10, 0, NUV_PIXELFORMAT_RGB888);
    // With a single colour, blending cannot change any value, so the test isolates format
    // conversion and placement.
    ASSERT_EQ(NUV_FillRect(src, nullptr, 0xF800), 0);  // pure red
    NUV_Rect to{1, 2, 8, 6};
    ASSERT_EQ(UpperBlitScaledWithMode(src, nullptr, dst, &to, 1), 0) << NUV_GetError();
    // The target lies wholly inside the destination, so the rectangle must come back unclipped.
    EXPECT_EQ(to.x, 1);
    EXPECT_EQ(to.w, 8);
    const auto* p = static_cast<const uint8_t*>(dst->pixels);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            uint32_t v;
            std::memcpy(&v, p + y * dst->pitch + x * 4, 4);
            const bool inside = x >= 1 && x < 9 && y >= 2 && y < 8;
            // The top byte of RGB888 is unused and masked off. Pixels outside the target must keep
            // their initial zero.
            ASSERT_EQ(v & 0xFFFFFF, inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    }
    // Same format, plain: straight into the stretcher.
    NUV_Surface* same = NUV_CreateRGBSurfaceWithFormat(0, 2, 2, 0, NUV_PIXELFORMAT_RGB888);
    NUV_FillRect(same, nullptr, 0x00123456);
    // A null target covers the whole 10 by 10 surface, so all of the red from the first blit must
    // be gone.
    ASSERT_EQ(UpperBlitScaledWithMode(same, nullptr, dst, nullptr, 1), 0) << NUV_GetError();
    for (int i = 0; i < 100; ++i) {
        uint32_t v;
        std::memcpy(&v, p + (i / 10) * dst->pitch + (i % 10) * 4, 4);
        ASSERT_EQ(v & 0xFFFFFF, 0x123456u) << i;
    }
    NUV_FreeSurface(same);
    NUV_FreeSurface(src);
    NUV_FreeSurface(dst);
}

}  // namespace
