// The conversions against libyuv, an independent converter: libyuv encodes
// test images into I420, rearranges them into each layout and decodes them
// with the same colour matrix; the library must land close to its picture.
#if defined(NUV_HAVE_LIBYUV)

#include <gtest/gtest.h>
#include <libyuv.h>

#include <cmath>
#include <cstdlib>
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
    explicit ModeGuard(NUV_YUV_CONVERSION_MODE mode) { NUV_SetYUVConversionMode(mode); }
    ~ModeGuard() { NUV_SetYUVConversionMode(saved); }
};

struct Matrix {
    NUV_YUV_CONVERSION_MODE mode;
    const libyuv::YuvConstants* constants;
    bool full_range;
    const char* name;
};
const Matrix kMatrices[] = {
    {NUV_YUV_CONVERSION_BT601, &libyuv::kYuvI601Constants, false, "BT.601"},
    {NUV_YUV_CONVERSION_BT709, &libyuv::kYuvH709Constants, false, "BT.709"},
    {NUV_YUV_CONVERSION_JPEG, &libyuv::kYuvJPEGConstants, true, "JPEG"},
};

struct I420 {
    int w, h, cw, ch;
    std::vector<uint8_t> y, u, v;
    I420(int width, int height)
        : w(width), h(height), cw((width + 1) / 2), ch((height + 1) / 2),
          y(size_t(w) * h), u(size_t(cw) * ch), v(size_t(cw) * ch) {}
};

I420 encode(const std::vector<uint32_t>& argb, int w, int h, bool full_range) {
    I420 img(w, h);
    const auto* src = reinterpret_cast<const uint8_t*>(argb.data());
    const int rc = full_range ? libyuv::ARGBToJ420(src, w * 4, img.y.data(), w, img.u.data(),
                                                   img.cw, img.v.data(), img.cw, w, h)
                              : libyuv::ARGBToI420(src, w * 4, img.y.data(), w, img.u.data(),
                                                   img.cw, img.v.data(), img.cw, w, h);
    EXPECT_EQ(rc, 0);
    return img;
}

// The I420 picture in one of the seven layouts, with a padded first plane.
RefYuvImage layout(const I420& s, uint32_t format, int pad) {
    const int pitch = (ref_packed(format) ? (s.w + 1) / 2 * 4 : s.w) + pad;
    RefYuvImage out(format, s.w, s.h, pitch);
    uint8_t* base = out.bytes.data();
    const int cp = (pitch + 1) / 2;
    uint8_t* first = base + size_t(pitch) * s.h;
    uint8_t* second = first + size_t(cp) * s.ch;
    switch (format) {
        case NUV_PIXELFORMAT_IYUV:
        case NUV_PIXELFORMAT_YV12: {
            const bool yv12 = format == NUV_PIXELFORMAT_YV12;
            libyuv::I420Copy(s.y.data(), s.w, s.u.data(), s.cw, s.v.data(), s.cw, base, pitch,
                             yv12 ? second : first, cp, yv12 ? first : second, cp, s.w, s.h);
            break;
        }
        case NUV_PIXELFORMAT_NV12:
            libyuv::I420ToNV12(s.y.data(), s.w, s.u.data(), s.cw, s.v.data(), s.cw, base, pitch,
                               first, 2 * cp, s.w, s.h);
            break;
        case NUV_PIXELFORMAT_NV21:
            libyuv::I420ToNV21(s.y.data(), s.w, s.u.data(), s.cw, s.v.data(), s.cw, base, pitch,
                               first, 2 * cp, s.w, s.h);
            break;
        case NUV_PIXELFORMAT_UYVY:
            libyuv::I420ToUYVY(s.y.data(), s.w, s.u.data(), s.cw, s.v.data(), s.cw, base, pitch,
                               s.w, s.h);
            break;
        default:  // YUY2, and YVYU as YUY2 with U and V exchanged
            libyuv::I420ToYUY2(s.y.data(), s.w, s.u.data(), s.cw, s.v.data(), s.cw, base, pitch,
                               s.w, s.h);
            if (format == NUV_PIXELFORMAT_YVYU) {
                for (int j = 0; j < s.h; ++j)
                    for (int i = 0; i < s.cw; ++i)
                        std::swap(base[size_t(j) * pitch + i * 4 + 1], base[size_t(j) * pitch + i * 4 + 3]);
            }
    }
    return out;
}

// Both sides use 6-bit fixed point with differently rounded factors (75/64
// for 255/219 against libyuv's finer Y scale, for one) and different
// rounding of the products, so a channel may differ by up to 3 levels.
// libyuv also caps its U to blue factor at 128/64, below BT.709's 2.112
// (135/64 here), so for BT.709 blue is compared only where U stays within
// 16 of neutral, where the cap costs under 2 levels. Everything else both
// define is compared: limited-range samples outside the nominal range
// clamp on both sides.
constexpr int kDecodeTolerance = 3;

int worst_channel(const uint32_t* got, const uint32_t* want, const uint8_t* u_row, int n,
                  bool skip_strong_blue) {
    int worst = 0;
    for (int i = 0; i < n; ++i) {
        const bool blue_defined = !skip_strong_blue || std::abs(u_row[i / 2] - 128) <= 16;
        for (int shift = blue_defined ? 0 : 8; shift < 32; shift += 8) {
            const int d = std::abs(int(got[i] >> shift & 0xFF) - int(want[i] >> shift & 0xFF));
            worst = d > worst ? d : worst;
        }
    }
    return worst;
}

TEST(LibyuvOracle, DecodeEveryLayoutAndMatrix) {
    std::mt19937 rng(31337);
    for (const Matrix& m : kMatrices) {
        ModeGuard guard(m.mode);
        for (const auto& size : {std::pair<int, int>{64, 32}, {37, 19}}) {
            const int w = size.first, h = size.second;
            const std::vector<uint32_t> argb = ref_test_image(w, h, rng);
            const I420 yuv = encode(argb, w, h, m.full_range);
            std::vector<uint32_t> want(size_t(w) * h);
            ASSERT_EQ(libyuv::I420ToARGBMatrix(yuv.y.data(), w, yuv.u.data(), yuv.cw, yuv.v.data(),
                                               yuv.cw, reinterpret_cast<uint8_t*>(want.data()),
                                               w * 4, m.constants, w, h),
                      0);
            for (uint32_t format : kYuvFormats) {
                const RefYuvImage img = layout(yuv, format, 3);
                std::vector<uint32_t> got(size_t(w + 2) * h);
                ASSERT_EQ(NUV_ConvertPixels(w, h, format, img.bytes.data(), img.pitch,
                                            NUV_PIXELFORMAT_ARGB8888, got.data(), (w + 2) * 4),
                          0)
                    << NUV_GetError();
                for (int j = 0; j < h; ++j) {
                    ASSERT_LE(worst_channel(&got[size_t(j) * (w + 2)], &want[size_t(j) * w],
                                            &yuv.u[size_t(j / 2) * yuv.cw], w,
                                            m.mode == NUV_YUV_CONVERSION_BT709),
                              kDecodeTolerance)
                        << m.name << " " << NUV_GetPixelFormatName(format) << " " << w << "x" << h
                        << " row " << j;
                }
            }
        }
    }
}

// libyuv's encoders use 8-bit factors and average chroma with rounding,
// the library floats and a floor average, so samples may differ by 2.
constexpr int kEncodeTolerance = 2;

TEST(LibyuvOracle, EncodeBt601AndJpeg) {
    std::mt19937 rng(4242);
    for (const Matrix& m : kMatrices) {
        if (m.mode == NUV_YUV_CONVERSION_BT709) continue;  // no BT.709 encoder in libyuv
        ModeGuard guard(m.mode);
        const int w = 38, h = 22;
        const std::vector<uint32_t> argb = ref_test_image(w, h, rng);
        const I420 want = encode(argb, w, h, m.full_range);
        RefYuvImage got(NUV_PIXELFORMAT_IYUV, w, h, w);
        ASSERT_EQ(NUV_ConvertPixels(w, h, NUV_PIXELFORMAT_ARGB8888, argb.data(), w * 4,
                                    got.format, got.bytes.data(), w),
                  0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_LE(std::abs(got.Y(x, y) - want.y[size_t(y) * w + x]), kEncodeTolerance)
                    << m.name << " Y at " << x << "," << y;
                const size_t c = size_t(y / 2) * want.cw + x / 2;
                ASSERT_LE(std::abs(got.U(x, y) - want.u[c]), kEncodeTolerance) << m.name << " U at " << x << "," << y;
                ASSERT_LE(std::abs(got.V(x, y) - want.v[c]), kEncodeTolerance) << m.name << " V at " << x << "," << y;
            }
        }
    }
}

// BT.709 from its defining constants (Kr 0.2126, Kb 0.0722) in doubles.
TEST(LibyuvOracle, EncodeBt709AgainstItsDefinition) {
    ModeGuard guard(NUV_YUV_CONVERSION_BT709);
    std::mt19937 rng(709);
    const int w = 16, h = 16;
    std::vector<uint32_t> argb(size_t(w) * h);
    // Flat 2 x 2 blocks so the chroma average is the block's colour.
    for (int by = 0; by < h; by += 2)
        for (int bx = 0; bx < w; bx += 2) {
            const uint32_t c = 0xFF000000u | (rng() & 0xFFFFFF);
            for (int y = by; y < by + 2; ++y)
                for (int x = bx; x < bx + 2; ++x) argb[size_t(y) * w + x] = c;
        }
    RefYuvImage got(NUV_PIXELFORMAT_NV12, w, h, w);
    ASSERT_EQ(NUV_ConvertPixels(w, h, NUV_PIXELFORMAT_ARGB8888, argb.data(), w * 4, got.format,
                                got.bytes.data(), w),
              0);
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = argb[size_t(y) * w + x];
            const double r = (p >> 16 & 0xFF) / 255.0, g = (p >> 8 & 0xFF) / 255.0, b = (p & 0xFF) / 255.0;
            const double luma = kr * r + kg * g + kb * b;
            const double yv = 16 + 219 * luma, u = 128 + 224 * (b - luma) / (2 * (1 - kb)),
                         v = 128 + 224 * (r - luma) / (2 * (1 - kr));
            // The four-digit factors and the truncation of negative chroma
            // leave at most about one level.
            ASSERT_LE(std::fabs(got.Y(x, y) - yv), 1.0) << x << "," << y;
            ASSERT_LE(std::fabs(got.U(x, y) - u), 1.5) << x << "," << y;
            ASSERT_LE(std::fabs(got.V(x, y) - v), 1.5) << x << "," << y;
        }
    }
}

// Rearranging layouts is exact against libyuv; packed to 4:2:0 averages the
// two rows of a block with a floor where libyuv rounds, so by at most 1.
TEST(LibyuvOracle, LayoutChanges) {
    std::mt19937 rng(99);
    const int w = 21, h = 9;
    I420 src(w, h);
    for (auto* plane : {&src.y, &src.u, &src.v})
        for (auto& b : *plane) b = uint8_t(rng());
    for (uint32_t to : {NUV_PIXELFORMAT_NV12, NUV_PIXELFORMAT_NV21, NUV_PIXELFORMAT_YUY2,
                        NUV_PIXELFORMAT_UYVY}) {
        const RefYuvImage iyuv = layout(src, NUV_PIXELFORMAT_IYUV, 0);
        const RefYuvImage want = layout(src, to, 0);
        RefYuvImage got(to, w, h, want.pitch);
        ASSERT_EQ(NUV_ConvertPixels(w, h, NUV_PIXELFORMAT_IYUV, iyuv.bytes.data(), iyuv.pitch, to,
                                    got.bytes.data(), got.pitch),
                  0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(got.Y(x, y), want.Y(x, y));
                ASSERT_EQ(got.U(x, y), want.U(x, y)) << NUV_GetPixelFormatName(to);
                ASSERT_EQ(got.V(x, y), want.V(x, y)) << NUV_GetPixelFormatName(to);
            }
    }
    RefYuvImage yuy2(NUV_PIXELFORMAT_YUY2, w, h, (w + 1) / 2 * 4);
    yuy2.fill_random(rng);
    I420 want(w, h);
    ASSERT_EQ(libyuv::YUY2ToI420(yuy2.bytes.data(), yuy2.pitch, want.y.data(), w, want.u.data(),
                                 want.cw, want.v.data(), want.cw, w, h),
              0);
    RefYuvImage got(NUV_PIXELFORMAT_IYUV, w, h, w);
    ASSERT_EQ(NUV_ConvertPixels(w, h, yuy2.format, yuy2.bytes.data(), yuy2.pitch, got.format,
                                got.bytes.data(), w),
              0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(got.Y(x, y), want.y[size_t(y) * w + x]);
            const size_t c = size_t(y / 2) * want.cw + x / 2;
            ASSERT_LE(std::abs(got.U(x, y) - want.u[c]), 1) << x << "," << y;
            ASSERT_LE(std::abs(got.V(x, y) - want.v[c]), 1) << x << "," << y;
        }
}

}  // namespace
}  // namespace nuv::test

#endif  // NUV_HAVE_LIBYUV
