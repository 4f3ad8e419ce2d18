// Vector row kernel for YUV to ARGB8888. The arithmetic is the scalar one in
// 16-bit lanes: every product and the chroma sum fit, and only the final
// add can leave the lane range. A saturating add there gives the same
// channel, because any sum past +-32767 clamps to 255 or 0 anyway; the
// unsigned saturating pack then does the 0..255 clamp.
#include <cstring>

#include "video/yuv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace nuv::video {

namespace {

// The three sample layouts the kernel reads: planar (Y and chroma each
// contiguous), semi-planar (chroma pairs) and packed pairs of pixels.
enum class Layout { kPlanar, kSemiPlanar, kPacked };

#if defined(__SSE2__)

// Spreads the matrix over eight lanes once per row call, so the pixel loop does not rebuild the
// constants.
struct Sse2Coefficients {
    __m128i y_offset, y_factor, bias, v_to_r, u_to_g, v_to_g, u_to_b;
    explicit Sse2Coefficients(const YuvToRgbMatrix& m)
        : y_offset(_mm_set1_epi16(short(m.y_offset))),
          y_factor(_mm_set1_epi16(short(m.y_factor))),
          bias(_mm_set1_epi16(128)),
          v_to_r(_mm_set1_epi16(short(m.v_to_r))),
          u_to_g(_mm_set1_epi16(short(m.u_to_g))),
          v_to_g(_mm_set1_epi16(short(m.v_to_g))),
          u_to_b(_mm_set1_epi16(short(m.u_to_b))) {}
};

// Eight pixels: Y, U and V widened to 16 bits, chroma repeated per pair.
template <Layout L>
inline void load8(const uint8_t* y, const uint8_t* u, const uint8_t* v, __m128i* ys,
                  __m128i* us, __m128i* vs) {
    const __m128i zero = _mm_setzero_si128();
    if (L == Layout::kPlanar) {
        // Eight pixels use only four samples from each chroma plane. Loading eight bytes could run
        // past the end of the last chroma row.
        int u4, v4;
        std::memcpy(&u4, u, 4);
        std::memcpy(&v4, v, 4);
        *ys = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
        // Interleaving with zero widens bytes to words; interleaving the words with themselves
        // then gives u0 u0 u1 u1 and so on.
        const __m128i uw = _mm_unpacklo_epi8(_mm_cvtsi32_si128(u4), zero);
        const __m128i vw = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v4), zero);
        *us = _mm_unpacklo_epi16(uw, uw);
        *vs = _mm_unpacklo_epi16(vw, vw);
    } else if (L == Layout::kSemiPlanar) {
        // The lower of the two pointers is where the interleaved bytes begin: U for NV12, V for
        // NV21. The same comparison later decides which half is U.
        const uint8_t* pairs = u < v ? u : v;
        const __m128i c = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs)), zero);
        // c holds first0 second0 first1 second1 ... as words; the shuffles
        // repeat each pair's sample over its two pixels.
        const __m128i first = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xA0), 0xA0);
        // Control 0xA0 picks words 0, 0, 2, 2 of each half and 0xF5 picks words 1, 1, 3, 3.
        const __m128i second = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xF5), 0xF5);
        *us = u < v ? first : second;
        *vs = u < v ? second : first;
        *ys = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
    } else {
        // The lowest pointer marks the start of the group, so the 16 bytes loaded cover exactly
        // eight pixels. That is Y for YUY2 and YVYU, and U for UYVY.
        const uint8_t* base = y < u ? (y < v ? y : v) : (u < v ? u : v);
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base));
        const __m128i lo = _mm_and_si128(raw, _mm_set1_epi16(0xFF));
        // A logical shift leaves zeros above the odd bytes, so both halves are already widened to
        // 16 bits.
        const __m128i hi = _mm_srli_epi16(raw, 8);
        const bool y_low = y == base;
        *ys = y_low ? lo : hi;
        // Chroma sits in whichever bytes luma does not: the odd ones for YUY2, the even ones for
        // UYVY.
        const __m128i c = y_low ? hi : lo;  // first0 second0 first1 second1 ...
        const __m128i first = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xA0), 0xA0);
        const __m128i second = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xF5), 0xF5);
        *us = u < v ? first : second;
        *vs = u < v ? second : first;
    }
}

inline void store8_argb(uint8_t* dst, __m128i ys, __m128i us, __m128i vs,
                        const Sse2Coefficients& k) {
    // The largest product is (255 - 16) * 75 = 17925, so keeping only the low 16 bits loses
    // nothing.
    const __m128i yt = _mm_mullo_epi16(_mm_sub_epi16(ys, k.y_offset), k.y_factor);
    const __m128i cu = _mm_sub_epi16(us, k.bias);
    const __m128i cv = _mm_sub_epi16(vs, k.bias);
    // The arithmetic shift keeps negative sums negative, and the unsigned pack then turns them
    // into 0.
    const __m128i r = _mm_srai_epi16(_mm_adds_epi16(yt, _mm_mullo_epi16(cv, k.v_to_r)), 6);
    // The two chroma products are joined with a plain add because their sum stays within about
    // 9900 either way; only adding luma needs saturation.
    const __m128i g = _mm_srai_epi16(
        _mm_adds_epi16(yt, _mm_add_epi16(_mm_mullo_epi16(cu, k.u_to_g),
                                         _mm_mullo_epi16(cv, k.v_to_g))),
        6);
    // Blue in BT.709 can reach 17925 + 127 * 135 = 35070. It saturates to 32767, which shifts to
    // 511 and packs to 255, the same result as the exact sum.
    const __m128i b = _mm_srai_epi16(_mm_adds_epi16(yt, _mm_mullo_epi16(cu, k.u_to_b)), 6);
    // Interleaving bytes and then words lays pixels out as B, G, R, 255 in memory, which is
    // ARGB8888 as a little-endian integer.
    const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    const __m128i ra = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_set1_epi8(-1));
    // The low halves hold pixels 0 to 3 and the high halves pixels 4 to 7; the unaligned stores
    // put no demand on dst.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi16(bg, ra));
}

// Converts whole blocks of eight and returns how many pixels were done, leaving the rest to the
// caller. Width 21 returns 16, and a width below 8 returns 0 with nothing read.
template <Layout L>
int rows8(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* dst,
          const YuvToRgbMatrix& m) {
    // These steps must equal the y_step and uv_step that select this layout in yuv_row_to_argb, or
    // the vector part and the scalar tail would read different samples.
    constexpr int kYStep = L == Layout::kPacked ? 2 : 1;
    constexpr int kUvStep = L == Layout::kPlanar ? 1 : L == Layout::kSemiPlanar ? 2 : 4;
    const Sse2Coefficients k(m);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m128i ys, us, vs;
        // x is a multiple of 8, so halving it is exact. At x = 8 the chroma offset is 4 bytes for
        // planar, 8 for semi-planar and 16 for packed.
        load8<L>(y + x * kYStep, u + (x / 2) * kUvStep, v + (x / 2) * kUvStep, &ys, &us, &vs);
        store8_argb(dst + x * 4, ys, us, vs, k);
    }
    return x;
}

#elif defined(__ARM_NEON)

// Leaves the samples as bytes, unlike the SSE2 loader; the widening happens in rows8.
template <Layout L>
inline void load8(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8x8_t* ys,
                  uint8x8_t* us, uint8x8_t* vs) {
    if (L == Layout::kPlanar) {
        uint32_t u4, v4;
        std::memcpy(&u4, u, 4);
        std::memcpy(&v4, v, 4);
        *ys = vld1_u8(y);
        // Repeats the four samples across the vector; zipping it with itself and keeping the low
        // half doubles them for their two pixels.
        const uint8x8_t uq = vreinterpret_u8_u32(vdup_n_u32(u4));
        const uint8x8_t vq = vreinterpret_u8_u32(vdup_n_u32(v4));
        *us = vzip_u8(uq, uq).val[0];
        *vs = vzip_u8(vq, vq).val[0];
    } else {
        uint8x8_t c;
        if (L == Layout::kSemiPlanar) {
            *ys = vld1_u8(y);
            c = vld1_u8(u < v ? u : v);
        } else {
            const uint8_t* base = y < u ? (y < v ? y : v) : (u < v ? u : v);
            // Splits 16 packed bytes into even and odd ones, so one half is luma and the other
            // holds the chroma pairs.
            const uint8x8x2_t raw = vld2_u8(base);
            *ys = y == base ? raw.val[0] : raw.val[1];
            c = y == base ? raw.val[1] : raw.val[0];
        }
        // Separates the pairs into first and second samples. Only the low four results are used,
        // so the repeated second operand is just filler.
        const uint8x8x2_t split = vuzp_u8(c, c);
        const uint8x8_t first = vzip_u8(split.val[0], split.val[0]).val[0];
        const uint8x8_t second = vzip_u8(split.val[1], split.val[1]).val[0];
        *us = u < v ? first : second;
        *vs = u < v ? second : first;
    }
}

// Follows the same block loop and return rule as the SSE2 version, so the tail handling in
// yuv_row_to_argb works for either.
template <Layout L>
int rows8(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* dst,
          const YuvToRgbMatrix& m) {
    constexpr int kYStep = L == Layout::kPacked ? 2 : 1;
    constexpr int kUvStep = L == Layout::kPlanar ? 1 : L == Layout::kSemiPlanar ? 2 : 4;
    const int16x8_t y_offset = vdupq_n_s16(int16_t(m.y_offset));
    const int16x8_t bias = vdupq_n_s16(128);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint8x8_t y8, u8, v8;
        load8<L>(y + x * kYStep, u + (x / 2) * kUvStep, v + (x / 2) * kUvStep, &y8, &u8, &v8);
        // Widened bytes are at most 255, so viewing them as signed is exact and lets luma below
        // the offset go negative.
        const int16x8_t yt = vmulq_n_s16(
            vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(y8)), y_offset), int16_t(m.y_factor));
        const int16x8_t cu = vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(u8)), bias);
        const int16x8_t cv = vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(v8)), bias);
        const int16x8_t r = vqaddq_s16(yt, vmulq_n_s16(cv, int16_t(m.v_to_r)));
        const int16x8_t g = vqaddq_s16(yt, vaddq_s16(vmulq_n_s16(cu, int16_t(m.u_to_g)),
                                                     vmulq_n_s16(cv, int16_t(m.v_to_g))));
        const int16x8_t b = vqaddq_s16(yt, vmulq_n_s16(cu, int16_t(m.u_to_b)));
        uint8x8x4_t out;
        // The narrowing step clamps signed words to 0..255, so no separate clamp is needed after
        // the shift.
        out.val[0] = vqmovun_s16(vshrq_n_s16(b, 6));
        out.val[1] = vqmovun_s16(vshrq_n_s16(g, 6));
        out.val[2] = vqmovun_s16(vshrq_n_s16(r, 6));
        out.val[3] = vdup_n_u8(255);
        // Interleaves the four channel vectors into 32 bytes, so their order in out sets the byte
        // order of the pixel: B, G, R, 255.
        vst4_u8(dst + x * 4, out);
    }
    return x;
}

#endif

}  // namespace

// Picks a vector loop from the step pair alone, then hands the remaining pixels to the scalar
// kernel. Any other step pair, or a build with neither instruction set, leaves done at 0 and the
// whole row goes through the scalar code.
void yuv_row_to_argb(const uint8_t* y, const uint8_t* u, const uint8_t* v, int y_step,
                     int uv_step, int width, uint8_t* dst, const YuvToRgbMatrix& m) {
    int done = 0;
#if defined(__SSE2__) || defined(__ARM_NEON)
    if (y_step == 1 && uv_step == 1) {
        done = rows8<Layout::kPlanar>(y, u, v, width, dst, m);
    } else if (y_step == 1 && uv_step == 2) {
        done = rows8<Layout::kSemiPlanar>(y, u, v, width, dst, m);
    } else if (y_step == 2 && uv_step == 4) {
        done = rows8<Layout::kPacked>(y, u, v, width, dst, m);
    }
#endif
    // done is a multiple of 8, so the tail starts on a chroma pair boundary. For width 21 it
    // covers 5 pixels, starting at luma sample 16 and chroma sample 8.
    if (done < width) {
        yuv_row_to_argb_scalar(y + done * y_step, u + (done / 2) * uv_step,
                               v + (done / 2) * uv_step, y_step, uv_step, width - done,
                               dst + done * 4, m);
    }
}

}  // namespace nuv::video
