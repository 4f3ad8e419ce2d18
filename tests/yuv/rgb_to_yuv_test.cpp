// RGB to YUV through NUV_ConvertPixels against the float model, round trips
// back to RGB, and the pitch and format checks.
#include <gtest/gtest.h>

#include <cstdlib>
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

struct Rgb {
    int r, g, b;
};
Rgb split(uint32_t p) { return Rgb{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// The expected image: Y per pixel, chroma from the floor average of the
// block (two by two for 4:2:0, a pair for packed), cut at odd edges.
RefYuvImage model_encode(int mode, uint32_t format, const std::vector<uint32_t>& px, int w, int h,
                         int pitch) {
    RefYuvImage out(format, w, h, pitch);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = split(px[size_t(y) * w + x]);
            out.bytes[out.y_at(x, y)] = ref_luma(mode, c.r, c.g, c.b);
        }
        // A last odd pixel of a packed row fills both Y slots.
        if (ref_packed(format) && (w & 1)) out.bytes[out.y_at(w - 1, y) + 2] = out.Y(w - 1, y);
    }
    const int block_h = ref_packed(format) ? 1 : 2;
    for (int by = 0; by < h; by += block_h) {
        for (int bx = 0; bx < w; bx += 2) {
            int sr = 0, sg = 0, sb = 0, n = 0;
            for (int y = by; y < by + block_h && y < h; ++y) {
                for (int x = bx; x < bx + 2 && x < w; ++x) {
                    const Rgb c = split(px[size_t(y) * w + x]);
                    sr += c.r, sg += c.g, sb += c.b, ++n;
                }
            }
            out.bytes[out.u_at(bx, by)] = ref_chroma_u(mode, sr / n, sg / n, sb / n);
            out.bytes[out.v_at(bx, by)] = ref_chroma_v(mode, sr / n, sg / n, sb / n);
        }
    }
    return out;
}

struct Size {
    int w, h, extra_pitch;
};
constexpr Size kSizes[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 1}, {5, 4, 0}, {15, 3, 0},
                           {16, 2, 4}, {17, 5, 3}, {33, 4, 0}, {48, 7, 1}};

TEST(RgbToYuv, MatchesModelForEveryLayoutAndMatrix) {
    std::mt19937 rng(4321);
    for (int mode = 0; mode < 3; ++mode) {
        ModeGuard guard(mode);
        for (uint32_t format : kYuvFormats) {
            for (const Size& s : kSizes) {
                const std::vector<uint32_t> px = ref_test_image(s.w, s.h, rng);
                const int pitch = (ref_packed(format) ? (s.w + 1) / 2 * 4 : s.w) + s.extra_pitch;
                const RefYuvImage want = model_encode(mode, format, px, s.w, s.h, pitch);
                RefYuvImage got(format, s.w, s.h, pitch);
                ASSERT_EQ(NUV_ConvertPixels(s.w, s.h, NUV_PIXELFORMAT_ARGB8888, px.data(), s.w * 4,
                                            format, got.bytes.data(), pitch),
                          0)
                    << NUV_GetError();
                // Compare only the samples the layout defines; padding is free.
                for (int y = 0; y < s.h; ++y) {
                    for (int x = 0; x < s.w; ++x) {
                        ASSERT_EQ(got.Y(x, y), want.Y(x, y)) << NUV_GetPixelFormatName(format)
                            << " mode " << mode << " " << s.w << "x" << s.h << " at " << x << "," << y;
                        ASSERT_EQ(got.U(x, y), want.U(x, y)) << NUV_GetPixelFormatName(format)
                            << " mode " << mode << " " << s.w << "x" << s.h << " at " << x << "," << y;
                        ASSERT_EQ(got.V(x, y), want.V(x, y)) << NUV_GetPixelFormatName(format)
                            << " mode " << mode << " " << s.w << "x" << s.h << " at " << x << "," << y;
                    }
                    if (ref_packed(format) && (s.w & 1)) {
                        EXPECT_EQ(got.bytes[got.y_at(s.w - 1, y) + 2], got.Y(s.w - 1, y));
                    }
                }
            }
        }
    }
}

// Pure blue's U and pure red's V reach +128 in full range; they stay at the
// top of the chroma scale instead of wrapping to its bottom.
TEST(RgbToYuv, FullRangeChromaExtremesDoNotWrap) {
    ModeGuard guard(NUV_YUV_CONVERSION_JPEG);
    const uint32_t px[2] = {0xFF0000FF, 0xFFFF0000};  // blue, red
    uint8_t yuy2[2][4];
    ASSERT_EQ(NUV_ConvertPixels(1, 2, NUV_PIXELFORMAT_ARGB8888, px, 4, NUV_PIXELFORMAT_YUY2,
                                yuy2, 4),
              0);
    EXPECT_EQ(yuy2[0][1], 255);  // U of blue
    EXPECT_EQ(yuy2[1][3], 255);  // V of red
    EXPECT_EQ(yuy2[0][0], 29);   // (int)(0.114 * 255 + 0.5)
}

// Sources other than ARGB8888 are widened first and give the same planes.
TEST(RgbToYuv, OtherSourcesGoThroughArgb) {
    std::mt19937 rng(7);
    const int w = 11, h = 6;
    const std::vector<uint32_t> px = ref_test_image(w, h, rng);
    for (uint32_t src : {NUV_PIXELFORMAT_ABGR8888, NUV_PIXELFORMAT_RGB24, NUV_PIXELFORMAT_RGB565}) {
        std::vector<uint8_t> converted(size_t(w) * 4 * h);
        ASSERT_EQ(NUV_ConvertPixels(w, h, NUV_PIXELFORMAT_ARGB8888, px.data(), w * 4, src,
                                    converted.data(), w * 4),
                  0);
        std::vector<uint32_t> widened(size_t(w) * h);
        ASSERT_EQ(NUV_ConvertPixels(w, h, src, converted.data(), w * 4, NUV_PIXELFORMAT_ARGB8888,
                                    widened.data(), w * 4),
                  0);
        RefYuvImage want(NUV_PIXELFORMAT_NV21, w, h, w), got = want;
        ASSERT_EQ(NUV_ConvertPixels(w, h, NUV_PIXELFORMAT_ARGB8888, widened.data(), w * 4,
                                    want.format, want.bytes.data(), w),
                  0);
        ASSERT_EQ(NUV_ConvertPixels(w, h, src, converted.data(), w * 4, got.format,
                                    got.bytes.data(), w),
                  0)
            << NUV_GetError();
        EXPECT_EQ(got.bytes, want.bytes) << NUV_GetPixelFormatName(src);
    }
}

// RGB -> YUV -> RGB on images whose colour is constant over each 2 x 2
// block, so subsampling loses nothing and only quantisation remains. Each
// step rounds once (floats to bytes, 6-bit fixed point back); the limited
// ranges also squeeze 256 levels into 220 and the integer factors are up to
// about 1% off the float ones, so a channel may move by a few levels.
TEST(RgbToYuv, RoundTripStaysClose) {
    std::mt19937 rng(2024);
    const int kTolerance[3] = {3, 4, 4};  // JPEG, BT.601, BT.709
    for (int mode = 0; mode < 3; ++mode) {
        ModeGuard guard(mode);
        for (uint32_t format : kYuvFormats) {
            const int w = 37, h = 9;
            std::vector<uint32_t> px(size_t(w) * h);
            for (int by = 0; by < h; by += 2) {
                for (int bx = 0; bx < w; bx += 2) {
                    // Keep away from the gamut edges, where the matrices clip.
                    const uint32_t c = 0xFF000000u | (40 + rng() % 176) << 16 |
                                       (40 + rng() % 176) << 8 | (40 + rng() % 176);
                    for (int y = by; y < by + 2 && y < h; ++y)
                        for (int x = bx; x < bx + 2 && x < w; ++x) px[size_t(y) * w + x] = c;
                }
            }
            const int pitch = ref_packed(format) ? (w + 1) / 2 * 4 : w;
            RefYuvImage yuv(format, w, h, pitch);
            ASSERT_EQ(NUV_ConvertPixels(w, h, NUV_PIXELFORMAT_ARGB8888, px.data(), w * 4, format,
                                        yuv.bytes.data(), pitch),
                      0);
            std::vector<uint32_t> back(px.size());
            ASSERT_EQ(NUV_ConvertPixels(w, h, format, yuv.bytes.data(), pitch,
                                        NUV_PIXELFORMAT_ARGB8888, back.data(), w * 4),
                      0);
            int worst = 0;
            for (size_t i = 0; i < px.size(); ++i) {
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = std::abs(int(px[i] >> shift & 0xFF) - int(back[i] >> shift & 0xFF));
                    worst = d > worst ? d : worst;
                }
            }
            EXPECT_LE(worst, kTolerance[mode]) << NUV_GetPixelFormatName(format) << " mode " << mode;
        }
    }
}

TEST(RgbToYuv, PitchAndFormatChecks) {
    std::vector<uint32_t> px(5 * 2, 0xFF336699);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(NUV_ConvertPixels(5, 2, NUV_PIXELFORMAT_ARGB8888, px.data(), 20,
                                NUV_PIXELFORMAT_YUY2, out.data(), 11),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Destination pitch is too small, expected at least 12\n");
    EXPECT_EQ(NUV_ConvertPixels(5, 2, NUV_PIXELFORMAT_ARGB8888, px.data(), 20,
                                NUV_PIXELFORMAT_YUY2, out.data(), 12),
              0);
    EXPECT_EQ(NUV_ConvertPixels(5, 2, NUV_PIXELFORMAT_ARGB8888, px.data(), 20,
                                NUV_PIXELFORMAT_IYUV, out.data(), 4),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Destination pitch is too small, expected at least 5\n");
    EXPECT_EQ(NUV_ConvertPixels(5, 2, NUV_PIXELFORMAT_ARGB8888, px.data(), 16,
                                NUV_PIXELFORMAT_IYUV, out.data(), 5),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Source pitch is too small, expected at least 20");
    EXPECT_EQ(NUV_ConvertPixels(5, 2, NUV_PIXELFORMAT_ARGB8888, px.data(), 20,
                                NUV_PIXELFORMAT_EXTERNAL_OES, out.data(), 20),
              -1);
    EXPECT_STREQ(NUV_GetError(), "Unsupported YUV destination format: NUV_PIXELFORMAT_EXTERNAL_OES");
}

}  // namespace
}  // namespace nuv::test
