// RGB to YUV in single-precision floats: Y per pixel, U and V from the floor
// average of the pixels that share them.
#include <cstring>
#include <limits>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_surface.h"
#include "internal.h"
#include "video/yuv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nuv::video {

namespace {

struct Rgb {
    int r, g, b;
};

inline Rgb argb_at(const uint8_t* row, int x) {
    uint32_t p;
    std::memcpy(&p, row + size_t(x) * 4, 4);
    return Rgb{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

inline uint8_t luma(const RgbToYuvMatrix& m, int r, int g, int b) {
    const int y = int(m.y_offset) + int(m.y[0] * float(r) + m.y[1] * float(g) +
                                        m.y[2] * float(b) + 0.5f);
    return uint8_t(y > 255 ? 255 : y);
}

// The rounded chroma is offset by 128 through the top bit. A full-range
// value of +128 (pure blue's U, pure red's V) would wrap to 0 there, so it
// is held at 127 first.
inline uint8_t chroma(const float* row, const Rgb& c) {
    int v = int(row[0] * float(c.r) + row[1] * float(c.g) + row[2] * float(c.b) + 0.5f);
    v = v < -128 ? -128 : v > 127 ? 127 : v;
    return uint8_t(v ^ 0x80);
}

// Floor average of one to four pixels.
inline Rgb average(const Rgb* px, int n) {
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i) r += px[i].r, g += px[i].g, b += px[i].b;
    return Rgb{r / n, g / n, b / n};
}

}  // namespace

#if defined(__x86_64__)
// Sixteen pixels a step in 256-bit lanes; the operations are the SSE2 ones
// (no fused multiply-add), so the result is bit-identical.
// Coefficient vectors held in locals: the byte stores of the loops could
// alias the matrix, which would make the compiler reload it every step.
struct Avx2Row {
    __m256 c0, c1, c2;
};

__attribute__((target("avx2"))) inline Avx2Row avx2_row(const float* row) {
    return Avx2Row{_mm256_set1_ps(row[0]), _mm256_set1_ps(row[1]), _mm256_set1_ps(row[2])};
}

// Scalar order: ((c0 * r + c1 * g) + c2 * b) + 0.5, no fused multiply-add.
__attribute__((target("avx2"))) inline __m256 dot_avx2(const Avx2Row& k, __m256 r, __m256 g,
                                                       __m256 b) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(k.c0, r), _mm256_mul_ps(k.c1, g)),
                                       _mm256_mul_ps(k.c2, b)),
                         _mm256_set1_ps(0.5f));
}

// One channel of eight pixels as int32 lanes: a byte shuffle per channel
// instead of a shift and a mask.
__attribute__((target("avx2"))) inline __m256 channel_avx2(__m256i px, int byte) {
    const __m256i pick = _mm256_setr_epi8(
        char(byte), -1, -1, -1, char(byte + 4), -1, -1, -1, char(byte + 8), -1, -1, -1,
        char(byte + 12), -1, -1, -1, char(byte), -1, -1, -1, char(byte + 4), -1, -1, -1,
        char(byte + 8), -1, -1, -1, char(byte + 12), -1, -1, -1);
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(px, pick));
}

// Y of eight pixels without the offset, which is added once the results
// are packed to 16 bits (they stay far below the saturation there).
__attribute__((target("avx2"))) inline __m256i luma8_avx2(const uint8_t* p, const Avx2Row& k) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_cvttps_epi32(
        dot_avx2(k, channel_avx2(px, 2), channel_avx2(px, 1), channel_avx2(px, 0)));
}

// Thirty-two pixels a step in 256-bit lanes; the float operations are the
// SSE2 ones, so the result is bit-identical.
__attribute__((target("avx2"))) int argb_row_to_luma_avx2(const uint8_t* argb, int width,
                                                          uint8_t* y_out,
                                                          const RgbToYuvMatrix& m) {
    const Avx2Row k = avx2_row(m.y);
    const __m256i offset = _mm256_set1_epi16(short(m.y_offset));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = argb + size_t(x) * 4;
        // The packs work inside 128-bit halves; the permute restores order.
        const __m256i a = _mm256_add_epi16(
            _mm256_packs_epi32(luma8_avx2(p, k), luma8_avx2(p + 32, k)), offset);
        const __m256i b = _mm256_add_epi16(
            _mm256_packs_epi32(luma8_avx2(p + 64, k), luma8_avx2(p + 96, k)), offset);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_out + x),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
    return x;
}

bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

void argb_row_to_luma(const uint8_t* argb, int width, uint8_t* y_out, int y_step,
                      const RgbToYuvMatrix& m) {
    int x = 0;
#if defined(__x86_64__)
    if (y_step == 1 && have_avx2()) x = argb_row_to_luma_avx2(argb, width, y_out, m);
#endif
#if defined(__SSE2__)
    if (y_step == 1) {
        const __m128i low = _mm_set1_epi32(0xFF);
        const __m128 cr = _mm_set1_ps(m.y[0]), cg = _mm_set1_ps(m.y[1]), cb = _mm_set1_ps(m.y[2]);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128i offset = _mm_set1_epi32(int(m.y_offset));
        auto four = [&](const uint8_t* p) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(px, low));
            const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 8), low));
            const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 16), low));
            // Same order as the scalar sum, so both round identically.
            const __m128 sum = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(cr, r), _mm_mul_ps(cg, g)), _mm_mul_ps(cb, b)),
                half);
            return _mm_add_epi32(_mm_cvttps_epi32(sum), offset);
        };
        for (; x + 16 <= width; x += 16) {
            const uint8_t* p = argb + size_t(x) * 4;
            const __m128i a = _mm_packs_epi32(four(p), four(p + 16));
            const __m128i b = _mm_packs_epi32(four(p + 32), four(p + 48));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y_out + x), _mm_packus_epi16(a, b));
        }
    }
#endif
    for (; x < width; ++x) {
        const Rgb c = argb_at(argb, x);
        y_out[size_t(x) * y_step] = luma(m, c.r, c.g, c.b);
    }
}

#if defined(__SSE2__)
// Four whole 2 x 2 blocks (eight pixels of two rows) per step. Sums are
// exact in 16 bits, the floor average is a shift, and the float products
// run in the scalar order so both paths round the same; the two saturating
// packs are the clamp to -128..127.
int argb_blocks_to_chroma_sse2(const uint8_t* row0, const uint8_t* row1, int width,
                               uint8_t* u_out, uint8_t* v_out, int uv_step,
                               const RgbToYuvMatrix& m) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 ur = _mm_set1_ps(m.u[0]), ug = _mm_set1_ps(m.u[1]), ub = _mm_set1_ps(m.u[2]);
    const __m128 vr = _mm_set1_ps(m.v[0]), vg = _mm_set1_ps(m.v[1]), vb = _mm_set1_ps(m.v[2]);
    const __m128 half = _mm_set1_ps(0.5f);
    // Two blocks from four pixels of each row: B G R A sums as words.
    auto two_blocks = [&](const uint8_t* a, const uint8_t* b) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        return _mm_srli_epi16(_mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                                 _mm_add_epi16(hi, _mm_srli_si128(hi, 8))),
                              2);
    };
    auto chroma4 = [&](__m128 r, __m128 g, __m128 b, __m128 cr, __m128 cg, __m128 cb) {
        const __m128 sum =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(cr, r), _mm_mul_ps(cg, g)), _mm_mul_ps(cb, b)),
                       half);
        const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(sum), zero);
        return _mm_xor_si128(_mm_packs_epi16(words, zero), _mm_set1_epi8(char(0x80)));
    };
    int x = 0, i = 0;
    for (; x + 8 <= width; x += 8, i += 4) {
        const __m128i b01 = two_blocks(row0 + size_t(x) * 4, row1 + size_t(x) * 4);
        const __m128i b23 = two_blocks(row0 + size_t(x) * 4 + 16, row1 + size_t(x) * 4 + 16);
        __m128 k0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(b01, zero));
        __m128 k1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(b01, zero));
        __m128 k2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(b23, zero));
        __m128 k3 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(b23, zero));
        _MM_TRANSPOSE4_PS(k0, k1, k2, k3);  // k0 = B, k1 = G, k2 = R of the four blocks
        const int u4 = _mm_cvtsi128_si32(chroma4(k2, k1, k0, ur, ug, ub));
        const int v4 = _mm_cvtsi128_si32(chroma4(k2, k1, k0, vr, vg, vb));
        for (int k = 0; k < 4; ++k) {
            u_out[size_t(i + k) * uv_step] = uint8_t(u4 >> (8 * k));
            v_out[size_t(i + k) * uv_step] = uint8_t(v4 >> (8 * k));
        }
    }
    return x;
}
#endif

#if defined(__x86_64__)
// Two blocks per 128-bit half from eight pixels of each row.
__attribute__((target("avx2"))) inline __m256i two_blocks_avx2(const uint8_t* a,
                                                               const uint8_t* b) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i lo =
        _mm256_add_epi16(_mm256_unpacklo_epi8(pa, zero), _mm256_unpacklo_epi8(pb, zero));
    const __m256i hi =
        _mm256_add_epi16(_mm256_unpackhi_epi8(pa, zero), _mm256_unpackhi_epi8(pb, zero));
    return _mm256_srli_epi16(_mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                                                   _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8))),
                             2);
}

__attribute__((target("avx2"))) inline __m256i chroma8_avx2(__m256 r, __m256 g, __m256 b,
                                                            const Avx2Row& k) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i words = _mm256_packs_epi32(_mm256_cvttps_epi32(dot_avx2(k, r, g, b)), zero);
    return _mm256_xor_si256(_mm256_packs_epi16(words, zero), _mm256_set1_epi8(char(0x80)));
}

// Eight blocks (sixteen pixels of two rows) per step, the SSE2 arithmetic in
// 256-bit lanes. The in-lane unpacks leave the blocks in the order
// 0 1 4 5 | 2 3 6 7, which the stores undo.
__attribute__((target("avx2"))) int argb_blocks_to_chroma_avx2(const uint8_t* row0,
                                                               const uint8_t* row1, int width,
                                                               uint8_t* u_out, uint8_t* v_out,
                                                               int uv_step,
                                                               const RgbToYuvMatrix& m) {
    const __m256i zero = _mm256_setzero_si256();
    const Avx2Row ku = avx2_row(m.u), kv = avx2_row(m.v);
    // Byte of output block k: lane 0 holds blocks 0 1 4 5, lane 1 2 3 6 7.
    static constexpr int kByteOf[8] = {0, 1, 16, 17, 2, 3, 18, 19};
    int x = 0, i = 0;
    for (; x + 16 <= width; x += 16, i += 8) {
        const __m256i b01 = two_blocks_avx2(row0 + size_t(x) * 4, row1 + size_t(x) * 4);
        const __m256i b23 = two_blocks_avx2(row0 + size_t(x) * 4 + 32, row1 + size_t(x) * 4 + 32);
        const __m256 k0 = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(b01, zero));
        const __m256 k1 = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(b01, zero));
        const __m256 k2 = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(b23, zero));
        const __m256 k3 = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(b23, zero));
        // Per-lane 4 x 4 transpose: channel rows B, G, R of the blocks.
        const __m256 t0 = _mm256_unpacklo_ps(k0, k1), t1 = _mm256_unpacklo_ps(k2, k3);
        const __m256 t2 = _mm256_unpackhi_ps(k0, k1), t3 = _mm256_unpackhi_ps(k2, k3);
        const __m256 b = _mm256_shuffle_ps(t0, t1, 0x44), g = _mm256_shuffle_ps(t0, t1, 0xEE);
        const __m256 r = _mm256_shuffle_ps(t2, t3, 0x44);
        const __m256i u = chroma8_avx2(r, g, b, ku), v = chroma8_avx2(r, g, b, kv);
        alignas(32) uint8_t ub[32], vb[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ub), u);
        _mm256_store_si256(reinterpret_cast<__m256i*>(vb), v);
        for (int k = 0; k < 8; ++k) {
            u_out[size_t(i + k) * uv_step] = ub[kByteOf[k]];
            v_out[size_t(i + k) * uv_step] = vb[kByteOf[k]];
        }
    }
    return x;
}
#endif

// Chroma of one row of blocks: rows is one or two ARGB rows, each block two
// pixels wide (one at an odd right edge).
void argb_rows_to_chroma(const uint8_t* row0, const uint8_t* row1, int width, uint8_t* u_out,
                         uint8_t* v_out, int uv_step, const RgbToYuvMatrix& m) {
    int start = 0;
#if defined(__SSE2__)
    if (row1) {
#if defined(__x86_64__)
        if (have_avx2()) {
            start = argb_blocks_to_chroma_avx2(row0, row1, width, u_out, v_out, uv_step, m);
        }
#endif
        start += argb_blocks_to_chroma_sse2(row0 + size_t(start) * 4, row1 + size_t(start) * 4,
                                            width - start, u_out + size_t(start / 2) * uv_step,
                                            v_out + size_t(start / 2) * uv_step, uv_step, m);
    }
#endif
    Rgb px[4];
    for (int x = start, i = start / 2; x < width; x += 2, ++i) {
        int n = 0;
        px[n++] = argb_at(row0, x);
        if (x + 1 < width) px[n++] = argb_at(row0, x + 1);
        if (row1) {
            px[n++] = argb_at(row1, x);
            if (x + 1 < width) px[n++] = argb_at(row1, x + 1);
        }
        const Rgb avg = average(px, n);
        u_out[size_t(i) * uv_step] = chroma(m.u, avg);
        v_out[size_t(i) * uv_step] = chroma(m.v, avg);
    }
}

namespace {

void argb_to_yuv(const uint8_t* argb, int argb_pitch, int width, int height,
                 const YuvPlanes& planes, uint32_t dst_format, const RgbToYuvMatrix& m) {
    auto* y_plane = const_cast<uint8_t*>(planes.y);
    auto* u_plane = const_cast<uint8_t*>(planes.u);
    auto* v_plane = const_cast<uint8_t*>(planes.v);
    const size_t src_pitch = size_t(argb_pitch);
    if (is_packed_422(dst_format)) {
        for (int j = 0; j < height; ++j) {
            const uint8_t* row = argb + size_t(j) * src_pitch;
            const size_t off = size_t(j) * size_t(planes.y_pitch);
            argb_row_to_luma(row, width, y_plane + off, 2, m);
            // A last odd pixel fills both Y slots of its pair.
            if (width & 1) y_plane[off + size_t(width) * 2] = y_plane[off + size_t(width - 1) * 2];
            argb_rows_to_chroma(row, nullptr, width, u_plane + off, v_plane + off, 4, m);
        }
        return;
    }
    // Row pairs in one pass, so the chroma reads the rows while they are
    // still in cache from the luma.
    for (int j = 0; j < height; j += 2) {
        const uint8_t* row0 = argb + size_t(j) * src_pitch;
        const uint8_t* row1 = j + 1 < height ? row0 + src_pitch : nullptr;
        argb_row_to_luma(row0, width, y_plane + size_t(j) * size_t(planes.y_pitch), 1, m);
        if (row1) {
            argb_row_to_luma(row1, width, y_plane + size_t(j + 1) * size_t(planes.y_pitch), 1, m);
        }
        const size_t off = size_t(j / 2) * size_t(planes.uv_pitch);
        argb_rows_to_chroma(row0, row1, width, u_plane + off, v_plane + off, planes.uv_step, m);
    }
}

}  // namespace

int convert_rgb_to_yuv(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch) {
    if (!is_yuv_format(dst_format)) {
        return set_error("Unsupported YUV destination format: %s",
                         NUV_GetPixelFormatName(dst_format));
    }
    int64_t min_dst = min_yuv_pitch(dst_format, width);
    if (is_packed_422(dst_format)) min_dst &= ~int64_t(3);
    if (dst_pitch < min_dst) {
        return set_error("Destination pitch is too small, expected at least %d\n",
                         min_dst > INT32_MAX ? INT32_MAX : int(min_dst));
    }
    YuvPlanes planes;
    if (get_yuv_planes(width, height, dst_format, dst, dst_pitch, &planes) < 0) return -1;
    const int index = yuv_matrix_index(height);
    if (index < 0) return -1;
    const RgbToYuvMatrix& m = rgb_to_yuv_matrix(index);

    if (src_format == NUV_PIXELFORMAT_ARGB8888) {
        if (src_pitch < int64_t(width) * 4) {
            return set_error("Source pitch is too small, expected at least %d",
                             int64_t(width) * 4 > INT32_MAX ? INT32_MAX : width * 4);
        }
        argb_to_yuv(static_cast<const uint8_t*>(src), src_pitch, width, height, planes,
                    dst_format, m);
        return 0;
    }
    const uint64_t tmp_pitch = uint64_t(width) * 4;
    const uint64_t tmp_bytes = tmp_pitch * uint64_t(height);
    if (tmp_pitch > uint64_t(INT32_MAX) || tmp_bytes > std::numeric_limits<size_t>::max()) {
        return out_of_memory();
    }
    UniqueBuffer<> tmp(static_cast<unsigned char*>(NUV_malloc(size_t(tmp_bytes))));
    if (!tmp) return out_of_memory();
    if (NUV_ConvertPixels(width, height, src_format, src, src_pitch, NUV_PIXELFORMAT_ARGB8888,
                          tmp.get(), int(tmp_pitch)) < 0) {
        return -1;
    }
    argb_to_yuv(tmp.get(), int(tmp_pitch), width, height, planes, dst_format, m);
    return 0;
}

}  // namespace nuv::video
