// Each vector row kernel against its plain twin, at every width around the
// vector steps and with alpha patterns that take the all-clear and
// all-opaque shortcuts as well as the blending lanes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "video/blit_alpha.h"
#include "video/blit_convert.h"

namespace nuv::video {
namespace {

// Builds source pixels in blocks of 16, one alpha kind per block. The seed shifts the cycle of
// five kinds, so seeds 1 to 5 put every kind in the first block, even at small widths; seed 1
// starts with an opaque block.
std::vector<uint32_t> argb_pattern(int width, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> v(size_t(width) + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t p = rng();
        // Blocks as long as the widest vector step (16 pixels of 565).
        switch ((i / 16 + seed) % 5) {
        case 0: p &= 0x00FFFFFF; break;   // a clear block
        case 1: p |= 0xFF000000; break;   // an opaque block
        case 4: p = (p & 0x07FFFFFF) | 1u << 24; break;  // alpha 1-7: nothing at 5 bits
        case 2: break;                    // anything
        // Mixes alphas within one block: about a third of the pixels clear, a third opaque and a
        // third with their random alpha, so neither shortcut fits a whole step.
        default: p = (p & 0x00FFFFFF) | (rng() % 3 == 0 ? 0 : rng() % 2 ? 0xFF000000 : p & 0xFF000000);
        }
        v[i] = p;
    }
    return v;
}

template <class Pixel>
using Row = void (*)(const uint32_t*, Pixel*, int);

// Both kernels start from the same random destination, since blending reads it. The vectors hold
// one pixel more than width, and comparing them whole also catches a kernel that changes the pixel
// just past the row.
template <class Pixel>
void expect_twins(Row<Pixel> fast, Row<Pixel> plain) {
    for (int width = 0; width <= 70; ++width) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            std::vector<uint32_t> src = argb_pattern(width, seed);
            std::mt19937 rng(seed * 31 + uint32_t(width));
            std::vector<Pixel> a(size_t(width) + 1);
            for (Pixel& p : a) p = Pixel(rng());
            std::vector<Pixel> b = a;
            fast(src.data(), a.data(), width);
            plain(src.data(), b.data(), width);
            ASSERT_EQ(a, b) << "width " << width << " seed " << seed;
        }
    }
}

TEST(RowTwins, ArgbOver32) {
    expect_twins<uint32_t>(blend_argb_row, blend_argb_row_plain);
#if defined(__SSE2__)
    expect_twins<uint32_t>(blend_argb_row_sse2, blend_argb_row_plain);
    // Runtime checks guard these calls because running instructions the processor lacks would
    // crash the test; SSE2 is already assumed by the build.
    if (cpu_has_sse41()) expect_twins<uint32_t>(blend_argb_row_sse41, blend_argb_row_plain);
    if (cpu_has_avx2()) expect_twins<uint32_t>(blend_argb_row_avx2, blend_argb_row_plain);
#endif
}

TEST(RowTwins, ArgbOver565) {
    expect_twins<uint16_t>(blend_argb_to_565_row, blend_argb_to_565_row_plain);
#if defined(__SSE2__)
    expect_twins<uint16_t>(blend_argb_to_565_row_sse2, blend_argb_to_565_row_plain);
    if (cpu_has_sse41()) expect_twins<uint16_t>(blend_argb_to_565_row_sse41, blend_argb_to_565_row_plain);
    if (cpu_has_avx2()) expect_twins<uint16_t>(blend_argb_to_565_row_avx2, blend_argb_to_565_row_plain);
#endif
}

TEST(RowTwins, Expand24To32) {
    std::mt19937 rng(5);
    for (int width = 0; width <= 70; ++width) {
        for (uint32_t fill : {0u, 0xFF000000u}) {
            // The spare byte keeps the buffer non-empty at width 0 and leaves room for a 4-byte
            // read at the last pixel.
            std::vector<uint8_t> src(size_t(width) * 3 + 1);
            for (uint8_t& b : src) b = uint8_t(rng());
            std::vector<uint32_t> a(size_t(width) + 1, 0xDEADBEEF), b = a;
            expand_24_to_32_row(src.data(), a.data(), width, fill);
            expand_24_to_32_row_plain(src.data(), b.data(), width, fill);
            ASSERT_EQ(a, b) << "width " << width;
        }
    }
}

}  // namespace
}  // namespace nuv::video
