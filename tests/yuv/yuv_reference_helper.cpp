/*
 * Computes, one pixel at a time, the values the YUV tests expect from the library. An image object
 * turns a pixel position into byte offsets chosen by its format field, and its sample readers go
 * through those offsets, so changing that field alone reinterprets the same bytes. Decoding runs
 * integer sums through a saturating table, while encoding uses float weights with their own
 * rounding. The matrix index selects the row in both directions and must be 0, 1 or 2. Random
 * content comes from the caller's generator, so a fixed seed and call order repeat it.
 */
#include "yuv/yuv_reference.h"

namespace nuv::test {

bool ref_packed(uint32_t f) {
    return f == NUV_PIXELFORMAT_YUY2 || f == NUV_PIXELFORMAT_UYVY || f == NUV_PIXELFORMAT_YVYU;
}
bool ref_planar(uint32_t f) { return f == NUV_PIXELFORMAT_YV12 || f == NUV_PIXELFORMAT_IYUV; }

RefYuvImage::RefYuvImage(uint32_t f, int width, int height, int p)
    : format(f), w(width), h(height), pitch(p) {
    size_t size = size_t(p) * size_t(h);
    // Chroma pitch and rows round up so an odd last column or row still has a sample: pitch 3 and
    // height 3 give 9 + 2 * 2 * 2 = 17 bytes.
    if (!ref_packed(f)) size += 2 * size_t((p + 1) / 2) * size_t((h + 1) / 2);
    bytes.assign(size, 0);
}

size_t RefYuvImage::y_at(int x, int y) const {
    if (!ref_packed(format)) return size_t(y) * pitch + x;
    // Two pixels share four bytes, so x = 3 in UYVY lands in the pair at byte 4, lane 1, giving
    // byte 7 of the row.
    const size_t pair = size_t(y) * pitch + size_t(x / 2) * 4;
    const int lane = x & 1;
    return format == NUV_PIXELFORMAT_UYVY ? pair + 1 + 2 * lane : pair + 2 * lane;
}

size_t RefYuvImage::u_at(int x, int y) const {
    const size_t luma = size_t(pitch) * h;
    const size_t half = size_t((pitch + 1) / 2), rows = size_t((h + 1) / 2);
    switch (format) {
        case NUV_PIXELFORMAT_IYUV: return luma + size_t(y / 2) * half + x / 2;
        // V comes first in YV12, so U starts one whole chroma plane, half * rows bytes, further
        // on.
        case NUV_PIXELFORMAT_YV12: return luma + half * rows + size_t(y / 2) * half + x / 2;
        case NUV_PIXELFORMAT_NV12: return luma + size_t(y / 2) * 2 * half + size_t(x / 2) * 2;
        case NUV_PIXELFORMAT_NV21: return luma + size_t(y / 2) * 2 * half + size_t(x / 2) * 2 + 1;
        case NUV_PIXELFORMAT_YUY2: return size_t(y) * pitch + size_t(x / 2) * 4 + 1;
        case NUV_PIXELFORMAT_UYVY: return size_t(y) * pitch + size_t(x / 2) * 4;
        default: return size_t(y) * pitch + size_t(x / 2) * 4 + 3;  // YVYU
    }
}

size_t RefYuvImage::v_at(int x, int y) const {
    const size_t luma = size_t(pitch) * h;
    const size_t half = size_t((pitch + 1) / 2), rows = size_t((h + 1) / 2);
    switch (format) {
        case NUV_PIXELFORMAT_YV12: return luma + size_t(y / 2) * half + x / 2;
        case NUV_PIXELFORMAT_IYUV: return luma + half * rows + size_t(y / 2) * half + x / 2;
        case NUV_PIXELFORMAT_NV21: return luma + size_t(y / 2) * 2 * half + size_t(x / 2) * 2;
        case NUV_PIXELFORMAT_NV12: return luma + size_t(y / 2) * 2 * half + size_t(x / 2) * 2 + 1;
        case NUV_PIXELFORMAT_YUY2: return size_t(y) * pitch + size_t(x / 2) * 4 + 3;
        case NUV_PIXELFORMAT_UYVY: return size_t(y) * pitch + size_t(x / 2) * 4 + 2;
        default: return size_t(y) * pitch + size_t(x / 2) * 4 + 1;  // YVYU
    }
}

void RefYuvImage::fill_random(std::mt19937& rng) {
    for (auto& b : bytes) b = uint8_t(rng());
}

namespace {

// Factors are in 64ths, matching the shift by 6 in table(); yo is subtracted from Y before
// scaling.
struct IntRow {
    int yo, yf, vr, ug, vg, ub;
};
constexpr IntRow kInt[3] = {{0, 64, 90, -22, -46, 113},
                            {16, 75, 102, -25, -52, 129},
                            {16, 75, 115, -14, -34, 135}};

struct FloatRow {
    float yo, y[3], u[3], v[3];
};
constexpr FloatRow kFloat[3] = {
    {0, {0.299f, 0.587f, 0.114f}, {-0.1687f, -0.3313f, 0.5f}, {0.5f, -0.4187f, -0.0813f}},
    {16, {0.2568f, 0.5041f, 0.0979f}, {-0.1482f, -0.291f, 0.4392f}, {0.4392f, -0.3678f, -0.0714f}},
    {16, {0.1826f, 0.6142f, 0.062f}, {-0.1006f, -0.3386f, 0.4392f}, {0.4392f, -0.3989f, -0.0403f}},
};

// The 8192 bias moves a sum of 0 to entry 128, leaving room for negative sums. Y 235 with matrix 1
// and neutral chroma gives 219 * 75 = 16425, index 384, the first entry of the 255 plateau.
uint8_t table(int sum) {
    static uint8_t t[512];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 512; ++i) t[i] = uint8_t(i <= 128 ? 0 : i < 384 ? i - 128 : 255);
        built = true;
    }
    const int index = (sum + 8192) >> 6;
    if (index < 0) return 0;
    if (index > 511) return 255;
    return t[index];
}

uint8_t chroma(const float* row, int r, int g, int b) {
    int v = int(row[0] * float(r) + row[1] * float(g) + row[2] * float(b) + 0.5f);
    if (v > 127) v = 127;  // +128 would wrap to 0 through the xor
    if (v < -128) v = -128;
    return uint8_t(v ^ 0x80);
}

}  // namespace

void ref_yuv_to_rgb(int m, int y, int u, int v, uint8_t* r, uint8_t* g, uint8_t* b) {
    const IntRow& k = kInt[m];
    const int yt = (y - k.yo) * k.yf;
    u -= 128, v -= 128;
    *r = table(yt + k.vr * v);
    *g = table(yt + k.ug * u + k.vg * v);
    *b = table(yt + k.ub * u);
}

uint8_t ref_luma(int m, int r, int g, int b) {
    const FloatRow& k = kFloat[m];
    // The offset is added after rounding, as an integer: white with matrix 1 gives 219 + 16 = 235.
    const int y = int(k.yo) + int(k.y[0] * float(r) + k.y[1] * float(g) + k.y[2] * float(b) + 0.5f);
    return uint8_t(y);
}
uint8_t ref_chroma_u(int m, int r, int g, int b) { return chroma(kFloat[m].u, r, g, b); }
uint8_t ref_chroma_v(int m, int r, int g, int b) { return chroma(kFloat[m].v, r, g, b); }

std::vector<uint32_t> ref_test_image(int w, int h, std::mt19937& rng) {
    std::vector<uint32_t> px(size_t(w) * h);
    static const uint32_t kExtremes[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                         0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            // Bands of four rows repeat as noise, solid colours three pixels wide, then gradients,
            // so an image needs at least nine rows to contain all three.
            const int band = (y / 4) % 3;
            if (band == 0) p = 0xFF000000u | uint32_t(rng() & 0xFFFFFF);
            else if (band == 1) p = kExtremes[(x / 3) % 8];
            else p = 0xFF000000u | uint32_t((x * 255 / (w > 1 ? w - 1 : 1)) << 16) |
                     uint32_t((y * 255 / (h > 1 ? h - 1 : 1)) << 8) | uint32_t(x * 7 & 0xFF);
            px[size_t(y) * w + x] = p;
        }
    }
    return px;
}

}  // namespace nuv::test
