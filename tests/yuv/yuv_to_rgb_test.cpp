// YUV to RGB through NUV_ConvertPixels against the plain per-pixel model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_video.h"
#include "yuv/yuv_reference.h"

namespace nuv::test {
namespace {

struct ModeGuard {
    NUV_YUV_CONVERSION_MODE saved = NUV_GetYUVConversionMode();
    explicit ModeGuard(int mode) { NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_MODE(mode)); }
    ~ModeGuard() { NUV_SetYUVConversionMode(saved); }
};

struct RgbTarget {
    uint32_t format;
    int bytes;
};

// Channel bytes as the destination stores them.
void ref_store(uint32_t format, uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
    uint32_t v = 0;
    switch (format) {
        case NUV_PIXELFORMAT_ARGB8888: v = 0xFF000000u | r << 16 | g << 8 | b; break;
        case NUV_PIXELFORMAT_RGB888: v = 0xFF000000u | r << 16 | g << 8 | b; break;
        case NUV_PIXELFORMAT_ABGR8888:
        case NUV_PIXELFORMAT_BGR888: v = 0xFF000000u | b << 16 | g << 8 | r; break;
        case NUV_PIXELFORMAT_RGBA8888:
        case NUV_PIXELFORMAT_RGBX8888: v = uint32_t(r) << 24 | g << 16 | b << 8 | 0xFF; break;
        case NUV_PIXELFORMAT_BGRA8888:
        case NUV_PIXELFORMAT_BGRX8888: v = uint32_t(b) << 24 | g << 16 | r << 8 | 0xFF; break;
        case NUV_PIXELFORMAT_RGB24: p[0] = r, p[1] = g, p[2] = b; return;
        case NUV_PIXELFORMAT_RGB565: {
            const uint16_t s = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            std::memcpy(p, &s, 2);
            return;
        }
    }
    std::memcpy(p, &v, 4);
}

constexpr RgbTarget kTargets[] = {
    {NUV_PIXELFORMAT_ARGB8888, 4}, {NUV_PIXELFORMAT_RGB888, 4},   {NUV_PIXELFORMAT_ABGR8888, 4},
    {NUV_PIXELFORMAT_BGR888, 4},   {NUV_PIXELFORMAT_RGBA8888, 4}, {NUV_PIXELFORMAT_RGBX8888, 4},
    {NUV_PIXELFORMAT_BGRA8888, 4}, {NUV_PIXELFORMAT_BGRX8888, 4}, {NUV_PIXELFORMAT_RGB24, 3},
    {NUV_PIXELFORMAT_RGB565, 2}};

struct Size {
    int w, h, extra_pitch;
};
// Odd and even sides around the vector width, with and without padding.
constexpr Size kSizes[] = {{1, 1, 0}, {2, 2, 3}, {3, 3, 0}, {7, 5, 1},  {8, 2, 0},
                           {9, 3, 7}, {16, 4, 0}, {17, 7, 5}, {33, 6, 0}, {64, 3, 2}};

// Every layout, matrix, destination and size against the model, bit for bit,
// with random samples so that sums beyond both ends of the table occur.
TEST(YuvToRgb, MatchesModelForEveryLayoutMatrixAndTarget) {
    std::mt19937 rng(1234);
    for (int mode = 0; mode < 3; ++mode) {
        ModeGuard guard(mode);
        for (uint32_t format : kYuvFormats) {
            for (const Size& s : kSizes) {
                const int min_pitch = ref_packed(format) ? (s.w + 1) / 2 * 4 : s.w;
                RefYuvImage img(format, s.w, s.h, min_pitch + s.extra_pitch);
                img.fill_random(rng);
                for (const RgbTarget& t : kTargets) {
                    const int pitch = s.w * t.bytes + s.extra_pitch;
                    std::vector<uint8_t> got(size_t(pitch) * s.h, 0xAB), want = got;
                    for (int y = 0; y < s.h; ++y) {
                        for (int x = 0; x < s.w; ++x) {
                            uint8_t r, g, b;
                            ref_yuv_to_rgb(mode, img.Y(x, y), img.U(x, y), img.V(x, y), &r, &g, &b);
                            ref_store(t.format, &want[size_t(y) * pitch + size_t(x) * t.bytes], r, g, b);
                        }
                    }
                    ASSERT_EQ(NUV_ConvertPixels(s.w, s.h, format, img.bytes.data(), img.pitch,
                                                t.format, got.data(), pitch),
                              0)
                        << NUV_GetError();
                    ASSERT_EQ(got, want) << NUV_GetPixelFormatName(format) << " -> "
                                         << NUV_GetPixelFormatName(t.format) << " mode " << mode
                                         << " " << s.w << "x" << s.h << " (seed 1234)";
                }
            }
        }
    }
}

uint32_t one_pixel(int mode, uint8_t y, uint8_t u, uint8_t v) {
    ModeGuard guard(mode);
    const uint8_t iyuv[3] = {y, u, v};
    uint32_t out = 0;
    EXPECT_EQ(NUV_ConvertPixels(1, 1, NUV_PIXELFORMAT_IYUV, iyuv, 1, NUV_PIXELFORMAT_ARGB8888,
                                &out, 4),
              0);
    return out;
}

TEST(YuvToRgb, DocumentedPoints) {
    EXPECT_EQ(one_pixel(1, 16, 128, 128), 0xFF000000u);
    EXPECT_EQ(one_pixel(1, 235, 128, 128), 0xFFFFFFFFu);
    EXPECT_EQ(one_pixel(0, 128, 128, 128), 0xFF808080u);
}

// Sums past the top or bottom of the clamping table saturate rather than
// wrapping round inside its 9-bit index.
TEST(YuvToRgb, ExtremeSumsSaturate) {
    // Limited range, Y 255 with V 255: (239 * 75 + 102 * 127 + 8192) >> 6 = 610.
    EXPECT_EQ(one_pixel(1, 255, 128, 255) >> 16 & 0xFF, 255u);
    EXPECT_EQ(one_pixel(2, 255, 255, 128) & 0xFF, 255u);   // blue from U 255
    EXPECT_EQ(one_pixel(1, 0, 128, 0) >> 16 & 0xFF, 0u);   // red far below zero
    EXPECT_EQ(one_pixel(2, 0, 0, 128) & 0xFF, 0u);
}

TEST(YuvToRgb, AutomaticModeFollowsHeight) {
    ModeGuard guard(NUV_YUV_CONVERSION_AUTOMATIC);
    // A sample whose red differs between BT.601 and BT.709.
    for (const Size s : {Size{1280, 720, 0}, Size{720, 576, 0}}) {
        RefYuvImage img(NUV_PIXELFORMAT_NV12, s.w, s.h, s.w);
        std::fill(img.bytes.begin(), img.bytes.begin() + size_t(s.w) * s.h, 100);
        std::fill(img.bytes.begin() + size_t(s.w) * s.h, img.bytes.end(), 200);
        std::vector<uint32_t> out(size_t(s.w) * s.h);
        ASSERT_EQ(NUV_ConvertPixels(s.w, s.h, NUV_PIXELFORMAT_NV12, img.bytes.data(), s.w,
                                    NUV_PIXELFORMAT_ARGB8888, out.data(), s.w * 4),
                  0);
        uint8_t r, g, b;
        ref_yuv_to_rgb(s.h > 576 ? 2 : 1, 100, 200, 200, &r, &g, &b);
        EXPECT_EQ(out.back(), 0xFF000000u | r << 16 | g << 8 | b) << s.w << "x" << s.h;
    }
    uint8_t r601, r709, g, b;
    ref_yuv_to_rgb(1, 100, 200, 200, &r601, &g, &b);
    ref_yuv_to_rgb(2, 100, 200, 200, &r709, &g, &b);
    EXPECT_NE(r601, r709);
}

// The third column and row of a 3 x 3 image share the chroma of the last
// block; every pixel is opaque.
TEST(YuvToRgb, OddEdgesUseTheirBlocksChroma) {
    ModeGuard guard(0);
    // Y plane 3x3 all 128, U plane 2x2, V plane 2x2.
    const uint8_t iyuv[9 + 4 + 4] = {128, 128, 128, 128, 128, 128, 128, 128, 128,
                                     128, 160, 128, 200, 128, 128, 128, 60};
    uint32_t out[9];
    ASSERT_EQ(NUV_ConvertPixels(3, 3, NUV_PIXELFORMAT_IYUV, iyuv, 3, NUV_PIXELFORMAT_ARGB8888,
                                out, 12),
              0);
    for (uint32_t p : out) EXPECT_EQ(p >> 24, 255u);
    uint8_t r, g, b;
    ref_yuv_to_rgb(0, 128, 160, 128, &r, &g, &b);  // block (1, 0)
    EXPECT_EQ(out[2], 0xFF000000u | r << 16 | g << 8 | b);
    ref_yuv_to_rgb(0, 128, 128, 128, &r, &g, &b);  // block (0, 0)
    EXPECT_EQ(out[0], 0xFF000000u | r << 16 | g << 8 | b);
    ref_yuv_to_rgb(0, 128, 200, 60, &r, &g, &b);  // block (1, 1)
    EXPECT_EQ(out[8], 0xFF000000u | r << 16 | g << 8 | b);
    EXPECT_NE(out[8], out[0]);
}

// Destinations without a direct routine go through ARGB8888 and the general
// converter, so they equal the two steps done by hand.
TEST(YuvToRgb, OtherTargetsGoThroughArgb) {
    std::mt19937 rng(99);
    RefYuvImage img(NUV_PIXELFORMAT_YUY2, 13, 5, 28);
    img.fill_random(rng);
    for (uint32_t target : {NUV_PIXELFORMAT_RGB332, NUV_PIXELFORMAT_ARGB1555,
                            NUV_PIXELFORMAT_ARGB2101010, NUV_PIXELFORMAT_BGR24}) {
        std::vector<uint32_t> argb(13 * 5);
        ASSERT_EQ(NUV_ConvertPixels(13, 5, img.format, img.bytes.data(), img.pitch,
                                    NUV_PIXELFORMAT_ARGB8888, argb.data(), 52),
                  0);
        std::vector<uint8_t> want(64 * 5), got(64 * 5);
        ASSERT_EQ(NUV_ConvertPixels(13, 5, NUV_PIXELFORMAT_ARGB8888, argb.data(), 52, target,
                                    want.data(), 64),
                  0);
        ASSERT_EQ(NUV_ConvertPixels(13, 5, img.format, img.bytes.data(), img.pitch, target,
                                    got.data(), 64),
                  0)
            << NUV_GetError();
        EXPECT_EQ(got, want) << NUV_GetPixelFormatName(target);
    }
}

}  // namespace
}  // namespace nuv::test
