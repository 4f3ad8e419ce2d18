// NEON forms of the sample-format converters: 16 samples a step, the
// remainder with the plain rule, so both forms give identical values. The
// vector loads and stores accept unaligned addresses, so buffers need no
// alignment; the in-place order (backwards into float, forwards out of it)
// is the same as the plain loops'.
#include "audio/convert.h"

#if defined(__ARM_NEON) || defined(__ARM_NEON__)
#include <arm_neon.h>

namespace nuv::audio {
namespace {

// Turns integer samples into floats and back with a table of ten functions, which neon_converters
// hands out. Most pair a 16-sample lambda with the plain function for the same format and give
// both to a driver: backwards for formats that grow, forwards out of float. On the way in,
// integers are widened to 32 bits, converted and scaled. On the way out, floats are clamped,
// scaled, truncated, patched at full scale and narrowed. Builds without NEON return null instead
// of a table, so callers must test the pointer.
constexpr size_t kStep = 16;

// The four vectors arrive by value, so a step has loaded its 16 samples before the first store
// here can overwrite them in place. The scales passed in are powers of two and the integers fit 24
// bits, so the products are exact.
inline void store_f32x16(float* dst, int32x4_t a, int32x4_t b, int32x4_t c, int32x4_t d,
                         float scale) {
    vst1q_f32(dst + 0, vmulq_n_f32(vcvtq_f32_s32(a), scale));
    vst1q_f32(dst + 4, vmulq_n_f32(vcvtq_f32_s32(b), scale));
    vst1q_f32(dst + 8, vmulq_n_f32(vcvtq_f32_s32(c), scale));
    vst1q_f32(dst + 12, vmulq_n_f32(vcvtq_f32_s32(d), scale));
}

// Runs the plain rule over the tail first (highest indices), then whole
// steps from the end backwards, as in-place growth requires.
template <class Src, class Step>
void backwards(float* dst, const Src* src, size_t n,
               void (*plain)(float*, const Src*, size_t), Step step) {
    // Rounds down to a multiple of 16: for n = 37, whole is 32 and the plain rule takes samples 32
    // to 36. Below 16 samples, whole is 0 and the plain rule does everything.
    const size_t whole = n - n % kStep;
    plain(dst + whole, src + whole, n - whole);
    for (size_t i = whole; i > 0;) {
        // Stepping down before use lets the unsigned index end at exactly 0. The order matters in
        // place: for 8-bit input, floats 0 to 15 cover bytes 0 to 63, so source samples 16 to 63
        // must have been read by then.
        i -= kStep;
        step(dst + i, src + i);
    }
}

void s8_to_f32_neon(float* dst, const int8_t* src, size_t n) {
    backwards(dst, src, n, plain_converters().s8_to_f32, [](float* d, const int8_t* s) {
        const int8x16_t v = vld1q_s8(s);
        // Sign-extends in two stages, 8 to 16 to 32 bits. After scaling, -128 gives -1.0 and 127
        // gives 0.9921875.
        const int16x8_t lo = vmovl_s8(vget_low_s8(v)), hi = vmovl_s8(vget_high_s8(v));
        store_f32x16(d, vmovl_s16(vget_low_s16(lo)), vmovl_s16(vget_high_s16(lo)),
                     vmovl_s16(vget_low_s16(hi)), vmovl_s16(vget_high_s16(hi)), 1.0f / 128.0f);
    });
}

void u8_to_f32_neon(float* dst, const uint8_t* src, size_t n) {
    backwards(dst, src, n, plain_converters().u8_to_f32, [](float* d, const uint8_t* s) {
        const uint8x16_t v = vld1q_u8(s);
        const uint16x8_t lo = vmovl_u8(vget_low_u8(v)), hi = vmovl_u8(vget_high_u8(v));
        const uint32x4_t q[4] = {vmovl_u16(vget_low_u16(lo)), vmovl_u16(vget_high_u16(lo)),
                                 vmovl_u16(vget_low_u16(hi)), vmovl_u16(vget_high_u16(hi))};
        const float32x4_t one = vdupq_n_f32(1.0f);
        for (int k = 0; k < 4; ++k) {
            // Dividing by 128 gives 0 up to just under 2, and subtracting one centres it: 0 gives
            // -1.0, 128 gives 0.0 and 255 gives 0.9921875. q was filled from the source before
            // this loop, so the stores may overlap it.
            vst1q_f32(d + 4 * k,
                      vsubq_f32(vmulq_n_f32(vcvtq_f32_u32(q[k]), 1.0f / 128.0f), one));
        }
    });
}

void s16_to_f32_neon(float* dst, const int16_t* src, size_t n) {
    backwards(dst, src, n, plain_converters().s16_to_f32, [](float* d, const int16_t* s) {
        const int16x8_t lo = vld1q_s16(s), hi = vld1q_s16(s + 8);
        store_f32x16(d, vmovl_s16(vget_low_s16(lo)), vmovl_s16(vget_high_s16(lo)),
                     vmovl_s16(vget_low_s16(hi)), vmovl_s16(vget_high_s16(hi)),
                     1.0f / 32768.0f);
    });
}

void u16_to_f32_neon(float* dst, const uint16_t* src, size_t n) {
    backwards(dst, src, n, plain_converters().u16_to_f32, [](float* d, const uint16_t* s) {
        const uint16x8_t lo = vld1q_u16(s), hi = vld1q_u16(s + 8);
        const uint32x4_t q[4] = {vmovl_u16(vget_low_u16(lo)), vmovl_u16(vget_high_u16(lo)),
                                 vmovl_u16(vget_low_u16(hi)), vmovl_u16(vget_high_u16(hi))};
        const float32x4_t one = vdupq_n_f32(1.0f);
        for (int k = 0; k < 4; ++k) {
            // The 8-bit rule with a wider scale: 0 gives -1.0, 32768 gives 0.0, and 65535 ends
            // just below 1.0.
            vst1q_f32(d + 4 * k,
                      vsubq_f32(vmulq_n_f32(vcvtq_f32_u32(q[k]), 1.0f / 32768.0f), one));
        }
    });
}

// Same size in and out: forwards is safe.
void s32_to_f32_neon(float* dst, const int32_t* src, size_t n) {
    const size_t whole = n - n % kStep;
    for (size_t i = 0; i < whole; i += kStep) {
        // The arithmetic shift drops the low 8 bits and keeps the sign, leaving 24 bits that a
        // float holds exactly. INT32_MIN becomes -8388608 and then -1.0, while 255 becomes 0.
        store_f32x16(dst + i, vshrq_n_s32(vld1q_s32(src + i), 8),
                     vshrq_n_s32(vld1q_s32(src + i + 4), 8),
                     vshrq_n_s32(vld1q_s32(src + i + 8), 8),
                     vshrq_n_s32(vld1q_s32(src + i + 12), 8), 1.0f / 8388608.0f);
    }
    plain_converters().s32_to_f32(dst + whole, src + whole, n - whole);
}

// x clamped to [-1, 1], a NaN to -1, exactly as the plain rule clamps.
inline float32x4_t clamp_unit(float32x4_t x) {
    const float32x4_t one = vdupq_n_f32(1.0f), minus_one = vdupq_n_f32(-1.0f);
    // A comparison with NaN is false, so the select picks -1 here. The lower limit must come
    // first: testing the upper one first would turn a NaN into 1.
    const float32x4_t lo = vbslq_f32(vcgtq_f32(x, minus_one), x, minus_one);
    return vbslq_f32(vcltq_f32(lo, one), lo, one);
}

// Truncated integers of (x + offset) * scale, with the limits at and
// beyond full scale.
inline int32x4_t clamp_trunc(float32x4_t x, float offset, float scale, int32_t hi,
                             int32_t lo) {
    const float32x4_t xc = clamp_unit(x);
    // An offset of 1 moves the range from [-1, 1] to [0, 2] for the unsigned formats; signed ones
    // pass 0. The conversion that follows rounds toward zero, so 0.5 * 127 = 63.5 gives 63.
    const float32x4_t scaled = vmulq_n_f32(vaddq_f32(xc, vdupq_n_f32(offset)), scale);
    int32x4_t r = vcvtq_s32_f32(scaled);
    // Scaling alone misses some limits: -1 * 127 is -127, not -128, and (1 + 1) * 127 is 254, not
    // 255. Exact equality works because clamping puts anything out of range on exactly 1 or -1.
    r = vbslq_s32(vceqq_f32(xc, vdupq_n_f32(1.0f)), vdupq_n_s32(hi), r);
    r = vbslq_s32(vceqq_f32(xc, vdupq_n_f32(-1.0f)), vdupq_n_s32(lo), r);
    return r;
}

template <class Dst, class Step>
void forwards(Dst* dst, const float* src, size_t n,
              void (*plain)(Dst*, const float*, size_t), Step step) {
    const size_t whole = n - n % kStep;
    for (size_t i = 0; i < whole; i += kStep) step(dst + i, src + i);
    // The tail must go last. For 16-bit output and n = 37, writing samples 32 to 36 first would
    // cover bytes 64 to 73, where floats 16 to 18 still wait.
    plain(dst + whole, src + whole, n - whole);
}

inline int16x8_t narrow_pair(int32x4_t a, int32x4_t b) {
    // Keeps the low 16 bits of each lane without saturating. That lets the unsigned value 65535
    // through as 0xFFFF, but relies on clamp_trunc having bounded the values.
    return vcombine_s16(vmovn_s32(a), vmovn_s32(b));
}

void f32_to_s8_neon(int8_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_s8, [](int8_t* d, const float* s) {
        int32x4_t q[4];
        for (int k = 0; k < 4; ++k) q[k] = clamp_trunc(vld1q_f32(s + 4 * k), 0.0f, 127.0f, 127, -128);
        vst1q_s8(d, vcombine_s8(vmovn_s16(narrow_pair(q[0], q[1])),
                                vmovn_s16(narrow_pair(q[2], q[3]))));
    });
}

void f32_to_u8_neon(uint8_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_u8, [](uint8_t* d, const float* s) {
        int32x4_t q[4];
        for (int k = 0; k < 4; ++k) q[k] = clamp_trunc(vld1q_f32(s + 4 * k), 1.0f, 127.0f, 255, 0);
        const uint16x8_t lo = vreinterpretq_u16_s16(narrow_pair(q[0], q[1]));
        const uint16x8_t hi = vreinterpretq_u16_s16(narrow_pair(q[2], q[3]));
        vst1q_u8(d, vcombine_u8(vmovn_u16(lo), vmovn_u16(hi)));
    });
}

void f32_to_s16_neon(int16_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_s16, [](int16_t* d, const float* s) {
        int32x4_t q[4];
        for (int k = 0; k < 4; ++k) q[k] = clamp_trunc(vld1q_f32(s + 4 * k), 0.0f, 32767.0f, 32767, -32768);
        vst1q_s16(d, narrow_pair(q[0], q[1]));
        vst1q_s16(d + 8, narrow_pair(q[2], q[3]));
    });
}

void f32_to_u16_neon(uint16_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_u16, [](uint16_t* d, const float* s) {
        int32x4_t q[4];
        for (int k = 0; k < 4; ++k) q[k] = clamp_trunc(vld1q_f32(s + 4 * k), 1.0f, 32767.0f, 65535, 0);
        // The top value 65535 is -1 while typed as signed; the reinterpretation changes the type
        // and no bits.
        vst1q_u16(d, vreinterpretq_u16_s16(narrow_pair(q[0], q[1])));
        vst1q_u16(d + 8, vreinterpretq_u16_s16(narrow_pair(q[2], q[3])));
    });
}

void f32_to_s32_neon(int32_t* dst, const float* src, size_t n) {
    forwards(dst, src, n, plain_converters().f32_to_s32, [](int32_t* d, const float* s) {
        for (int k = 0; k < 4; ++k) {
            const float32x4_t xc = clamp_unit(vld1q_f32(s + 4 * k));
            // Scales to 24 bits, then shifts up, so the low byte is zero: 0.5 gives 4194303, then
            // 1073741568. Full scale would stop at 0x7FFFFF00, hence the two selects below.
            int32x4_t r = vshlq_n_s32(vcvtq_s32_f32(vmulq_n_f32(xc, 8388607.0f)), 8);
            r = vbslq_s32(vceqq_f32(xc, vdupq_n_f32(1.0f)), vdupq_n_s32(INT32_MAX), r);
            r = vbslq_s32(vceqq_f32(xc, vdupq_n_f32(-1.0f)), vdupq_n_s32(INT32_MIN), r);
            vst1q_s32(d + 4 * k, r);
        }
    });
}

// Filled by position, so the order must follow the fields of SampleConverters.
constexpr SampleConverters kNeon = {
    s8_to_f32_neon, u8_to_f32_neon, s16_to_f32_neon, u16_to_f32_neon, s32_to_f32_neon,
    f32_to_s8_neon, f32_to_u8_neon, f32_to_s16_neon, f32_to_u16_neon, f32_to_s32_neon,
};

}  // namespace

const SampleConverters* neon_converters() { return &kNeon; }

}  // namespace nuv::audio

#else

namespace nuv::audio {
const SampleConverters* neon_converters() { return nullptr; }
}  // namespace nuv::audio

#endif
