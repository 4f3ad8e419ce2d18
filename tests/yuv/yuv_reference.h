// Plain YUV models for the tests, written from the layout tables and the
// arithmetic as stated: one sample at a time, the clamping table built
// entry by entry, no shared code with the library.
#ifndef NUV_TESTS_YUV_YUV_REFERENCE_H_
#define NUV_TESTS_YUV_YUV_REFERENCE_H_

#include <cstdint>
#include <random>
#include <vector>

#include "NUV_pixels.h"

namespace nuv::test {

constexpr uint32_t kYuvFormats[] = {NUV_PIXELFORMAT_YV12, NUV_PIXELFORMAT_IYUV,
                                    NUV_PIXELFORMAT_NV12, NUV_PIXELFORMAT_NV21,
                                    NUV_PIXELFORMAT_YUY2, NUV_PIXELFORMAT_UYVY,
                                    NUV_PIXELFORMAT_YVYU};

bool ref_packed(uint32_t format);
bool ref_planar(uint32_t format);

// A YUV image in the caller-pitch layout: pitch is the first plane's.
struct RefYuvImage {
    uint32_t format;
    int w, h, pitch;
    std::vector<uint8_t> bytes;

    RefYuvImage(uint32_t format, int w, int h, int pitch);
    // Byte offsets of pixel (x, y)'s Y, U and V samples.
    size_t y_at(int x, int y) const;
    size_t u_at(int x, int y) const;
    size_t v_at(int x, int y) const;
    uint8_t Y(int x, int y) const { return bytes[y_at(x, y)]; }
    uint8_t U(int x, int y) const { return bytes[u_at(x, y)]; }
    uint8_t V(int x, int y) const { return bytes[v_at(x, y)]; }
    void fill_random(std::mt19937& rng);
};

// YUV to RGB of one pixel with matrix index 0 (JPEG), 1 (BT.601), 2 (BT.709).
// Sums outside the 512-entry table saturate.
void ref_yuv_to_rgb(int matrix, int y, int u, int v, uint8_t* r, uint8_t* g, uint8_t* b);

// RGB to YUV of one pixel (or an averaged block) in floats.
uint8_t ref_luma(int matrix, int r, int g, int b);
uint8_t ref_chroma_u(int matrix, int r, int g, int b);
uint8_t ref_chroma_v(int matrix, int r, int g, int b);

// Random ARGB8888 pixels mixed with flat areas and extremes.
std::vector<uint32_t> ref_test_image(int w, int h, std::mt19937& rng);

}  // namespace nuv::test

#endif
