// Conversions between YUV layouts, in place and between buffers, and the
// checks on bad input.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_video.h"
#include "yuv/yuv_reference.h"

namespace nuv::test {
namespace {

// Packed rows hold whole pairs of pixels, so width 13 needs 7 * 4 = 28 bytes. For the other
// layouts this is the pitch of the Y plane, from which the chroma pitch follows.
int min_pitch(uint32_t format, int w) { return ref_packed(format) ? (w + 1) / 2 * 4 : w; }

// The chroma a destination pixel must hold: the block's own for 4:2:0 or
// packed sources into layouts of the same family or a finer one; the floor
// average of the block's two rows when packed rows become 4:2:0.
void expected_chroma(const RefYuvImage& s, uint32_t dst, int x, int y, int* u, int* v) {
    // Only this direction loses chroma rows. Elsewhere the source's own lookup already maps y to
    // its chroma row, so a 4:2:0 source expanded to packed simply repeats each row.
    if (ref_packed(s.format) && !ref_packed(dst)) {
        // An odd last row has no partner and is averaged with itself, which leaves it unchanged:
        // with h = 5 and y = 4, both top and bottom are 4.
        const int top = y & ~1, bottom = top + 1 < s.h ? top + 1 : top;
        *u = (s.U(x, top) + s.U(x, bottom)) >> 1;
        *v = (s.V(x, top) + s.V(x, bottom)) >> 1;
        return;
    }
    *u = s.U(x, y);
    *v = s.V(x, y);
}

// The pairs include each layout with itself. Both images are read through the model's offsets, so
// the comparison is per pixel and ignores padding bytes.
TEST(YuvToYuv, EveryPairOfLayouts) {
    std::mt19937 rng(555);
    for (uint32_t from : kYuvFormats) {
        for (uint32_t to : kYuvFormats) {
            // Odd sizes leave a last column or row that only partly fills its chroma block, and
            // size 1 has nothing but that edge.
            for (int w : {1, 3, 8, 13}) {
                for (int h : {1, 2, 5}) {
                    RefYuvImage src(from, w, h, min_pitch(from, w) + 3);
                    src.fill_random(rng);
                    // The padding differs from the source's, so a routine that used one pitch for
                    // both buffers would put rows in the wrong place. It also makes some pitches
                    // odd, which exercises the rounded-up chroma pitch.
                    RefYuvImage dst(to, w, h, min_pitch(to, w) + 1);
                    ASSERT_EQ(NUV_ConvertPixels(w, h, from, src.bytes.data(), src.pitch, to,
                                                dst.bytes.data(), dst.pitch),
                              0)
                        << NUV_GetError();
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) {
                            int u, v;
                            expected_chroma(src, to, x, y, &u, &v);
                            ASSERT_EQ(dst.Y(x, y), src.Y(x, y));
                            ASSERT_EQ(dst.U(x, y), u) << NUV_GetPixelFormatName(from) << " -> "
                                << NUV_GetPixelFormatName(to) << " " << w << "x" << h << " at "
                                << x << "," << y << " (seed 555)";
                            ASSERT_EQ(dst.V(x, y), v) << NUV_GetPixelFormatName(from) << " -> "
                                << NUV_GetPixelFormatName(to) << " " << w << "x" << h;
                        }
                    }
                }
            }
        }
    }
}

// Reorderings inside one family work on a single buffer; changing the plane
// type in place is refused and leaves the buffer untouched.
TEST(YuvToYuv, InPlace) {
    std::mt19937 rng(8);
    struct Case {
        uint32_t from, to;
        bool ok;
    };
    // The accepted pairs stay within one arrangement: interleaved chroma, separate chroma planes
    // or packed. The refused ones cross between them, even where the total size is the same, as
    // with NV12 and IYUV.
    const Case cases[] = {
        {NUV_PIXELFORMAT_NV12, NUV_PIXELFORMAT_NV21, true},
        {NUV_PIXELFORMAT_YV12, NUV_PIXELFORMAT_IYUV, true},
        {NUV_PIXELFORMAT_YUY2, NUV_PIXELFORMAT_UYVY, true},
        {NUV_PIXELFORMAT_UYVY, NUV_PIXELFORMAT_YVYU, true},
        {NUV_PIXELFORMAT_NV12, NUV_PIXELFORMAT_NV12, true},
        {NUV_PIXELFORMAT_NV12, NUV_PIXELFORMAT_IYUV, false},
        {NUV_PIXELFORMAT_YV12, NUV_PIXELFORMAT_NV21, false},
        {NUV_PIXELFORMAT_YUY2, NUV_PIXELFORMAT_NV12, false},
    };
    for (const Case& c : cases) {
        const int w = 7, h = 5;
        RefYuvImage img(c.from, w, h, min_pitch(c.from, w));
        img.fill_random(rng);
        // The conversion overwrites its own source, so the expected samples must come from a copy
        // taken beforehand.
        const RefYuvImage before = img;
        const int rc = NUV_ConvertPixels(w, h, c.from, img.bytes.data(), img.pitch, c.to,
                                         img.bytes.data(), img.pitch);
        if (!c.ok) {
            EXPECT_EQ(rc, -1);
            // The text is compared exactly, so rewording the library's message breaks this test.
            EXPECT_STREQ(NUV_GetError(), "Can't change YUV plane types in-place");
            EXPECT_EQ(img.bytes, before.bytes);
            continue;
        }
        ASSERT_EQ(rc, 0) << NUV_GetError();
        RefYuvImage after = img;
        // Relabelling the converted bytes makes the accessors use the target layout. This works
        // because layouts within one arrangement have equal size at the same pitch.
        after.format = c.to;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(after.Y(x, y), before.Y(x, y));
                ASSERT_EQ(after.U(x, y), before.U(x, y)) << NUV_GetPixelFormatName(c.to);
                ASSERT_EQ(after.V(x, y), before.V(x, y)) << NUV_GetPixelFormatName(c.to);
            }
        }
    }
}

// Bad input is refused before any sample is touched; under AddressSanitizer
// these also show that nothing reads or writes outside the buffers.
TEST(YuvErrors, BadInputIsRefused) {
    // These buffers are far smaller than some sizes claimed below, so those cases depend on the
    // refusal coming before any pixel access.
    std::vector<uint8_t> src(64, 128), dst(256, 0);
    struct Case {
        int w, h;
        uint32_t from;
        int src_pitch;
        uint32_t to;
        int dst_pitch;
        const char* error;
    };
    // Pitch cases sit one byte under the limit where possible: five YUY2 pixels need 3 * 4 = 12
    // bytes and get 11. A negative source pitch is reported as too large, not too small. The
    // external format appears twice because RGB and YUV targets produce different messages.
    const Case cases[] = {
        {4, 2, NUV_PIXELFORMAT_IYUV, 3, NUV_PIXELFORMAT_ARGB8888, 16,
         "Source pitch is too small, expected at least 4"},
        {5, 2, NUV_PIXELFORMAT_YUY2, 11, NUV_PIXELFORMAT_ARGB8888, 20,
         "Source pitch is too small, expected at least 12"},
        {4, 2, NUV_PIXELFORMAT_NV12, 4, NUV_PIXELFORMAT_ARGB8888, 15,
         "Destination pitch is too small, expected at least 16\n"},
        {4, 2, NUV_PIXELFORMAT_NV12, 4, NUV_PIXELFORMAT_RGB24, 11,
         "Destination pitch is too small, expected at least 12\n"},
        {4, 2, NUV_PIXELFORMAT_NV12, -4, NUV_PIXELFORMAT_ARGB8888, 16,
         "YUV image is too large"},
        {4, 2, NUV_PIXELFORMAT_YV12, 4, NUV_PIXELFORMAT_YUY2, 7,
         "Destination pitch is too small, expected at least 8\n"},
        {4, 2, NUV_PIXELFORMAT_YUY2, 8, NUV_PIXELFORMAT_NV12, 3,
         "Destination pitch is too small, expected at least 4\n"},
        // The first plane alone would pass 4 GiB.
        {70000, 70000, NUV_PIXELFORMAT_NV12, 70000, NUV_PIXELFORMAT_ARGB8888, 280000,
         "YUV image is too large"},
        {INT_MAX, 2, NUV_PIXELFORMAT_YUY2, INT_MAX, NUV_PIXELFORMAT_ARGB8888, INT_MAX,
         "YUV image is too large"},
        {4, 2, NUV_PIXELFORMAT_EXTERNAL_OES, 16, NUV_PIXELFORMAT_ARGB8888, 16,
         "GetYUVPlanes(): Unsupported YUV format: NUV_PIXELFORMAT_EXTERNAL_OES"},
        {4, 2, NUV_PIXELFORMAT_EXTERNAL_OES, 16, NUV_PIXELFORMAT_NV12, 16,
         "NUV_ConvertPixels_YUV_to_YUV: Unsupported YUV conversion: "
         "NUV_PIXELFORMAT_EXTERNAL_OES -> NUV_PIXELFORMAT_NV12"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = dst;
        EXPECT_EQ(NUV_ConvertPixels(c.w, c.h, c.from, src.data(), c.src_pitch, c.to, dst.data(),
                                    c.dst_pitch),
                  -1)
            << c.error;
        // Destination pitch messages end in a newline and source ones do not; this comparison is
        // exact, so the difference matters.
        EXPECT_EQ(std::string(NUV_GetError()), c.error);
        // The whole destination is compared, so even a partial write before the failure would
        // show.
        EXPECT_EQ(dst, before) << c.error;
    }
    // Null buffers are caught by the general converter's own checks.
    EXPECT_EQ(NUV_ConvertPixels(4, 2, NUV_PIXELFORMAT_NV12, nullptr, 4, NUV_PIXELFORMAT_ARGB8888,
                                dst.data(), 16),
              -1);
    // The encoding direction is checked too, this time with the destination missing. Only the
    // return code is tested.
    EXPECT_EQ(NUV_ConvertPixels(4, 2, NUV_PIXELFORMAT_ARGB8888, src.data(), 16,
                                NUV_PIXELFORMAT_NV12, nullptr, 4),
              -1);
}

TEST(YuvErrors, UnknownModeFailsTheConversion) {
    // The mode is global to the library, so it has to be put back or later conversions would fail
    // as well.
    const NUV_YUV_CONVERSION_MODE saved = NUV_GetYUVConversionMode();
    NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_MODE(7));
    // A 1 x 1 IYUV image at pitch 1 is exactly three bytes, one for each plane.
    const uint8_t iyuv[3] = {1, 2, 3};
    uint32_t out = 0;
    EXPECT_EQ(NUV_ConvertPixels(1, 1, NUV_PIXELFORMAT_IYUV, iyuv, 1, NUV_PIXELFORMAT_ARGB8888,
                                &out, 4),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Unexpected YUV conversion mode");
    // Encoding must reject the mode too. One pixel of YUY2 still occupies a full four-byte pair,
    // which fits in out.
    EXPECT_EQ(NUV_ConvertPixels(1, 1, NUV_PIXELFORMAT_ARGB8888, &out, 4, NUV_PIXELFORMAT_YUY2,
                                &out, 4),
              -1);
    // The checks above are EXPECT rather than ASSERT so that a failure still reaches this restore;
    // an ASSERT would return early with mode 7 left set.
    NUV_SetYUVConversionMode(saved);
}

}  // namespace
}  // namespace nuv::test
