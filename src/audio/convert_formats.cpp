// Sample-format converters between the integer formats and native float,
// and the byte-swap filter. The plain loops are the reference; the NEON
// loops in convert_neon.cpp must give identical values.
// Nothing here reads the floating-point exception flags, so the compiler
// may treat comparisons as free of side effects; that is what lets it turn
// the clamps into vector selects. Results are unchanged.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-trapping-math")
#endif

#include <algorithm>
#include <cstring>

#include "audio/audio_internal.h"
#include "audio/convert.h"
#include "internal.h"

namespace nuv::audio {
namespace {

constexpr float kDivBy128 = 1.0f / 128.0f;
constexpr float kDivBy32768 = 1.0f / 32768.0f;
constexpr float kDivBy8388608 = 1.0f / 8388608.0f;

// Converters run in place inside a plan, so source and destination may
// overlap. Each block of samples is first copied out, which keeps the
// per-sample loops free of aliasing (the compiler vectorizes them).
// Into float the samples grow, so blocks go from the end: the source bytes
// of a block are never overwritten before the block is copied out.
constexpr size_t kBlock = 64;

template <class A, class B>
inline bool disjoint(const A* a, size_t a_count, const B* b, size_t b_count) {
    const uintptr_t a0 = reinterpret_cast<uintptr_t>(a), b0 = reinterpret_cast<uintptr_t>(b);
    return a0 + a_count * sizeof(A) <= b0 || b0 + b_count * sizeof(B) <= a0;
}

template <class Src, class F>
inline void grow_to_float(float* dst, const Src* src, size_t n, F rule) {
    if (disjoint(dst, n, src, n)) {
        float* __restrict out = dst;
        const Src* __restrict in = src;
        for (size_t i = 0; i < n; ++i) out[i] = rule(in[i]);
        return;
    }
    Src tmp[kBlock];
    for (size_t end = n; end > 0;) {
        const size_t k = end < kBlock ? end : kBlock;
        end -= k;
        std::memcpy(tmp, src + end, k * sizeof(Src));
        float* out = dst + end;
        for (size_t j = 0; j < k; ++j) out[j] = rule(tmp[j]);
    }
}

// Out of float the samples shrink (or keep their size), so blocks go
// forwards.
template <class Dst, class F>
inline void shrink_from_float(Dst* dst, const float* src, size_t n, F rule) {
    if (disjoint(dst, n, src, n)) {
        Dst* __restrict out = dst;
        const float* __restrict in = src;
        for (size_t i = 0; i < n; ++i) out[i] = rule(in[i]);
        return;
    }
    float tmp[kBlock];
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t k = n - start < kBlock ? n - start : kBlock;
        std::memcpy(tmp, src + start, k * sizeof(float));
        Dst* out = dst + start;
        for (size_t j = 0; j < k; ++j) out[j] = rule(tmp[j]);
    }
}

// Full scale and beyond give the limits; inside, the scaled value is
// truncated. The value is clamped to full scale first and the limits are
// selected on the clamped value, all as selects that vectorize. (A NaN
// clamps to -1, the same in the vector forms.)
inline float clamp_unit(float x) {
    const float lo = x > -1.0f ? x : -1.0f;
    return lo < 1.0f ? lo : 1.0f;
}

template <class T, int kHi, int kLo, int kOffset, int kScale>
inline T clamp_truncate(float x) {
    const float xc = clamp_unit(x);
    float y = (xc + float(kOffset)) * float(kScale);
    y = xc == 1.0f ? float(kHi) : y;
    y = xc == -1.0f ? float(kLo) : y;
    return T(int(y));
}

void s8_to_f32_plain(float* dst, const int8_t* src, size_t n) {
    grow_to_float(dst, src, n, [](int8_t s) { return float(s) * kDivBy128; });
}
void u8_to_f32_plain(float* dst, const uint8_t* src, size_t n) {
    grow_to_float(dst, src, n, [](uint8_t s) { return float(s) * kDivBy128 - 1.0f; });
}
void s16_to_f32_plain(float* dst, const int16_t* src, size_t n) {
    grow_to_float(dst, src, n, [](int16_t s) { return float(s) * kDivBy32768; });
}
void u16_to_f32_plain(float* dst, const uint16_t* src, size_t n) {
    grow_to_float(dst, src, n, [](uint16_t s) { return float(s) * kDivBy32768 - 1.0f; });
}
void s32_to_f32_plain(float* dst, const int32_t* src, size_t n) {
    grow_to_float(dst, src, n, [](int32_t s) { return float(s >> 8) * kDivBy8388608; });
}

void f32_to_s8_plain(int8_t* dst, const float* src, size_t n) {
    shrink_from_float(dst, src, n, [](float x) { return clamp_truncate<int8_t, 127, -128, 0, 127>(x); });
}
void f32_to_u8_plain(uint8_t* dst, const float* src, size_t n) {
    shrink_from_float(dst, src, n, [](float x) { return clamp_truncate<uint8_t, 255, 0, 1, 127>(x); });
}
void f32_to_s16_plain(int16_t* dst, const float* src, size_t n) {
    shrink_from_float(dst, src, n, [](float x) { return clamp_truncate<int16_t, 32767, -32768, 0, 32767>(x); });
}
void f32_to_u16_plain(uint16_t* dst, const float* src, size_t n) {
    shrink_from_float(dst, src, n, [](float x) { return clamp_truncate<uint16_t, 65535, 0, 1, 32767>(x); });
}
void f32_to_s32_plain(int32_t* dst, const float* src, size_t n) {
    shrink_from_float(dst, src, n, [](float x) {
        const float xc = clamp_unit(x);
        // Shifted unsigned (shifting a negative value is undefined); the
        // limits are patched in as above: 0x7FFFFF00 + 0xFF, -0x7FFFFF00 - 0x100.
        uint32_t v = uint32_t(int32_t(xc * 8388607.0f)) << 8;
        v += (xc == 1.0f) ? 0xFFu : 0u;
        v -= (xc == -1.0f) ? 0x100u : 0u;
        return int32_t(v);
    });
}

constexpr SampleConverters kPlain = {
    s8_to_f32_plain,  u8_to_f32_plain,  s16_to_f32_plain, u16_to_f32_plain, s32_to_f32_plain,
    f32_to_s8_plain,  f32_to_u8_plain,  f32_to_s16_plain, f32_to_u16_plain, f32_to_s32_plain,
};

const SampleConverters& choose_converters() {
    if (const SampleConverters* neon = neon_converters()) return *neon;
    return kPlain;
}

template <class Src, void (*SampleConverters::*Fn)(float*, const Src*, size_t),
          NUV_AudioFormat kNext>
void filter_into_float(NUV_AudioCVT* cvt, NUV_AudioFormat) {
    const size_t n = size_t(cvt->len_cvt) / sizeof(Src);
    (active_converters().*Fn)(reinterpret_cast<float*>(cvt->buf),
                              reinterpret_cast<const Src*>(cvt->buf), n);
    cvt->len_cvt = int(n * sizeof(float));
    call_next_filter(cvt, kNext);
}

template <class Dst, void (*SampleConverters::*Fn)(Dst*, const float*, size_t),
          NUV_AudioFormat kNext>
void filter_out_of_float(NUV_AudioCVT* cvt, NUV_AudioFormat) {
    const size_t n = size_t(cvt->len_cvt) / sizeof(float);
    (active_converters().*Fn)(reinterpret_cast<Dst*>(cvt->buf),
                              reinterpret_cast<const float*>(cvt->buf), n);
    cvt->len_cvt = int(n * sizeof(Dst));
    call_next_filter(cvt, kNext);
}

template <size_t kBytes>
void swap_samples(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i, p += kBytes) {
        for (size_t b = 0; b < kBytes / 2; ++b) {
            const uint8_t t = p[b];
            p[b] = p[kBytes - 1 - b];
            p[kBytes - 1 - b] = t;
        }
    }
}

}  // namespace

const SampleConverters& plain_converters() { return kPlain; }

const SampleConverters& active_converters() {
    static const SampleConverters& chosen = choose_converters();
    return chosen;
}

void call_next_filter(NUV_AudioCVT* cvt, NUV_AudioFormat format) {
    cvt->filter_index++;
    if (cvt->filter_index < NUV_AUDIOCVT_MAX_FILTERS + 1) {
        if (NUV_AudioFilter next = cvt->filters[cvt->filter_index]) next(cvt, format);
    }
}

void filter_byteswap(NUV_AudioCVT* cvt, NUV_AudioFormat format) {
    uint8_t* p = cvt->buf;
    const size_t len = size_t(cvt->len_cvt);
    switch (NUV_AUDIO_BITSIZE(format)) {
    case 16: swap_samples<2>(p, len / 2); break;
    case 32: swap_samples<4>(p, len / 4); break;
    case 64: swap_samples<8>(p, len / 8); break;
    default: break;
    }
    call_next_filter(cvt, NUV_AudioFormat(format ^ NUV_AUDIO_MASK_ENDIAN));
}

NUV_AudioFilter filter_to_float(NUV_AudioFormat format) {
    switch (format & ~NUV_AUDIO_MASK_ENDIAN) {
    case NUV_AUDIO_S8: return filter_into_float<int8_t, &SampleConverters::s8_to_f32, NUV_AUDIO_F32SYS>;
    case NUV_AUDIO_U8: return filter_into_float<uint8_t, &SampleConverters::u8_to_f32, NUV_AUDIO_F32SYS>;
    case NUV_AUDIO_S16: return filter_into_float<int16_t, &SampleConverters::s16_to_f32, NUV_AUDIO_F32SYS>;
    case NUV_AUDIO_U16: return filter_into_float<uint16_t, &SampleConverters::u16_to_f32, NUV_AUDIO_F32SYS>;
    case NUV_AUDIO_S32: return filter_into_float<int32_t, &SampleConverters::s32_to_f32, NUV_AUDIO_F32SYS>;
    default: return nullptr;
    }
}

NUV_AudioFilter filter_from_float(NUV_AudioFormat format) {
    switch (format & ~NUV_AUDIO_MASK_ENDIAN) {
    case NUV_AUDIO_U8: return filter_out_of_float<uint8_t, &SampleConverters::f32_to_u8, NUV_AUDIO_U8>;
    case NUV_AUDIO_U16: return filter_out_of_float<uint16_t, &SampleConverters::f32_to_u16, NUV_AUDIO_U16SYS>;
    case NUV_AUDIO_S8: return filter_out_of_float<int8_t, &SampleConverters::f32_to_s8, NUV_AUDIO_S8>;
    case NUV_AUDIO_S16: return filter_out_of_float<int16_t, &SampleConverters::f32_to_s16, NUV_AUDIO_S16SYS>;
    case NUV_AUDIO_S32: return filter_out_of_float<int32_t, &SampleConverters::f32_to_s32, NUV_AUDIO_S32SYS>;
    default: return nullptr;
    }
}

}  // namespace nuv::audio
