// SSE2 forms of the converters out of float, for x86 hosts. Without
// SSE4.1 the compiler has neither a blend nor a narrowing move, so its own
// vector code for the clamps and the 32-to-16-bit step is long chains of
// masks and shuffles; here the clamps are single min/max instructions and
// the narrowing is the saturating pack (the values are in range already,
// so saturation never changes one). Whole steps of 16 samples, the rest
// with the plain rule, so both forms give identical values; loads come
// before stores in every step, so walking forwards is safe in place.
#include "audio/convert.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace nuv::audio {
namespace {

constexpr size_t kStep = 16;

// x clamped to [-1, 1]. maxps returns its second operand when either is a
// NaN, so a NaN becomes -1 as in the plain rule.
inline __m128 clamp_unit(__m128 x) {
    return _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
}

inline __m128 load(const float* s, int k) { return _mm_loadu_ps(s + 4 * k); }

// Truncated x x scale for four clamped samples.
inline __m128i scaled(__m128 xc, float scale) {
    return _mm_cvttps_epi32(_mm_mul_ps(xc, _mm_set1_ps(scale)));
}

// Truncated (x + 1) x scale, one more where x is 1 (the unsigned top).
inline __m128i scaled_unsigned(__m128 x, float scale) {
    const __m128 xc = clamp_unit(x);
    const __m128i v = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(xc, _mm_set1_ps(1.0f)), _mm_set1_ps(scale)));
    return _mm_sub_epi32(v, _mm_castps_si128(_mm_cmpeq_ps(xc, _mm_set1_ps(1.0f))));
}

template <class Dst, class Step>
void forwards(Dst* dst, const float* src, size_t n, void (*plain)(Dst*, const float*, size_t), Step step) {
    const size_t whole = n - n % kStep;
    for (size_t i = 0; i < whole; i += kStep) step(dst + i, src + i);
    plain(dst + whole, src + whole, n - whole);
}

// The signed formats need no clamp to -1: truncation turns a NaN, an
// infinity or anything too large into the integer 0x80000000, which the
// saturating packs carry to the negative limit along with everything else
// below it. Only the top needs a clamp (the same 0x80000000 would stand for
// a huge positive value), taken with the scaled full scale first so that a
// NaN stays a NaN. -1 itself scales to one above the limit, and nothing
// above -1 lands there, so those lanes step down by one (the comparison
// mask is -1).
inline __m128i signed_scaled(const float* s, int k, float scale) {
    const __m128 top = _mm_set1_ps(scale);
    return _mm_cvttps_epi32(_mm_min_ps(top, _mm_mul_ps(load(s, k), top)));
}

inline __m128i patch_low_16(__m128i v, int16_t above_limit) {
    return _mm_add_epi16(v, _mm_cmpeq_epi16(v, _mm_set1_epi16(above_limit)));
}

void f32_to_s16_sse2(int16_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_s16, [](int16_t* d, const float* s) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) q[k] = signed_scaled(s, k, 32767.0f);
        const __m128i a = patch_low_16(_mm_packs_epi32(q[0], q[1]), -32767);
        const __m128i b = patch_low_16(_mm_packs_epi32(q[2], q[3]), -32767);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), b);
    });
}

void f32_to_s8_sse2(int8_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_s8, [](int8_t* d, const float* s) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) q[k] = signed_scaled(s, k, 127.0f);
        __m128i v = _mm_packs_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
        v = _mm_add_epi8(v, _mm_cmpeq_epi8(v, _mm_set1_epi8(-127)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    });
}

void f32_to_u8_sse2(uint8_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_u8, [](uint8_t* d, const float* s) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) q[k] = scaled_unsigned(load(s, k), 127.0f);
        const __m128i v = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    });
}

void f32_to_u16_sse2(uint16_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_u16, [](uint16_t* d, const float* s) {
        // No unsigned 32-to-16 pack in SSE2: shift into the signed range,
        // pack, and flip the top bit back.
        const __m128i bias = _mm_set1_epi32(32768), flip = _mm_set1_epi16(int16_t(0x8000));
        __m128i q[4];
        for (int k = 0; k < 4; ++k) q[k] = _mm_sub_epi32(scaled_unsigned(load(s, k), 32767.0f), bias);
        const __m128i a = _mm_xor_si128(_mm_packs_epi32(q[0], q[1]), flip);
        const __m128i b = _mm_xor_si128(_mm_packs_epi32(q[2], q[3]), flip);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), b);
    });
}

void f32_to_s32_sse2(int32_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_s32, [](int32_t* d, const float* s) {
        const __m128 one = _mm_set1_ps(1.0f), minus_one = _mm_set1_ps(-1.0f);
        for (int k = 0; k < 4; ++k) {
            const __m128 xc = clamp_unit(load(s, k));
            // The limits on the shifted value: 0x7FFFFF00 + 0xFF and
            // -0x7FFFFF00 - 0x100.
            __m128i v = _mm_slli_epi32(scaled(xc, 8388607.0f), 8);
            v = _mm_add_epi32(v, _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(xc, one)), _mm_set1_epi32(0xFF)));
            v = _mm_sub_epi32(v, _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(xc, minus_one)), _mm_set1_epi32(0x100)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * k), v);
        }
    });
}

// The compiler's own vector code for the widenings into float is as fast
// as hand-written SSE2 (measured), so those stay plain.
SampleConverters make_sse2() {
    SampleConverters c = plain_converters();
    c.f32_to_s8 = f32_to_s8_sse2;
    c.f32_to_u8 = f32_to_u8_sse2;
    c.f32_to_s16 = f32_to_s16_sse2;
    c.f32_to_u16 = f32_to_u16_sse2;
    c.f32_to_s32 = f32_to_s32_sse2;
    return c;
}

}  // namespace

const SampleConverters* sse2_converters() {
    static const SampleConverters set = make_sse2();
    return &set;
}

}  // namespace nuv::audio

#else

namespace nuv::audio {
const SampleConverters* sse2_converters() { return nullptr; }
}  // namespace nuv::audio

#endif
