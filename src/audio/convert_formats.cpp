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

// The per-sample rules. Each is a handful of arithmetic steps with no
// branch, so that a loop of them becomes straight vector code.

// Clamped to [-1, 1]. A NaN fails the first comparison and becomes -1,
// the same as in the vector forms.
inline float clamp_unit(float x) { return std::min(std::max(-1.0f, x), 1.0f); }

// For the signed formats full scale gives scale x 1 and needs no patch;
// -1 gives -scale where the limit is one lower, and nothing above -1 can
// truncate to -scale (the nearest float above -1 scales to -scale + 0.002
// or more), so the integer alone tells where the limit goes.
inline int8_t s8_of(float x) {
    const int32_t v = int32_t(clamp_unit(x) * 127.0f);
    return int8_t(v - (v == -127));
}
inline int16_t s16_of(float x) {
    const int32_t v = int32_t(clamp_unit(x) * 32767.0f);
    return int16_t(v - (v == -32767));
}
// For the unsigned ones -1 gives 0, the limit, and +1 gives one below the
// top; the float just under 1 gives that same value (1 + x rounds to 2),
// so the patch looks at the clamped input.
inline uint8_t u8_of(float x) {
    const float xc = clamp_unit(x);
    return uint8_t(int32_t((xc + 1.0f) * 127.0f) + (xc == 1.0f));
}
inline uint16_t u16_of(float x) {
    const float xc = clamp_unit(x);
    return uint16_t(int32_t((xc + 1.0f) * 32767.0f) + (xc == 1.0f));
}
// Shifted unsigned (shifting a negative value is undefined); the limits
// are patched in on the shifted value: 0x7FFFFF00 + 0xFF and
// -0x7FFFFF00 - 0x100.
inline int32_t s32_of(float x) {
    const float xc = clamp_unit(x);
    uint32_t v = uint32_t(int32_t(xc * 8388607.0f)) << 8;
    v += (xc == 1.0f) ? 0xFFu : 0u;
    v -= (xc == -1.0f) ? 0x100u : 0u;
    return int32_t(v);
}

// Whole-array loops over buffers that do not overlap. The inner loop has a
// fixed count so that the vectorizer takes it even where it would not add
// a scalar epilogue of its own (-O2); the rest goes one sample at a time.
constexpr size_t kLanes = 16;

template <class Dst, class Src, class Rule>
inline void run(Dst* __restrict out, const Src* __restrict in, size_t n, Rule rule) {
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (size_t j = 0; j < kLanes; ++j) out[i + j] = rule(in[i + j]);
    }
    for (; i < n; ++i) out[i] = rule(in[i]);
}

void s8_to_f32_run(float* __restrict out, const int8_t* __restrict in, size_t n) {
    run(out, in, n, [](int8_t s) { return float(s) * kDivBy128; });
}
void u8_to_f32_run(float* __restrict out, const uint8_t* __restrict in, size_t n) {
    run(out, in, n, [](uint8_t s) { return float(s) * kDivBy128 - 1.0f; });
}
void s16_to_f32_run(float* __restrict out, const int16_t* __restrict in, size_t n) {
    run(out, in, n, [](int16_t s) { return float(s) * kDivBy32768; });
}
void u16_to_f32_run(float* __restrict out, const uint16_t* __restrict in, size_t n) {
    run(out, in, n, [](uint16_t s) { return float(s) * kDivBy32768 - 1.0f; });
}
void s32_to_f32_run(float* __restrict out, const int32_t* __restrict in, size_t n) {
    run(out, in, n, [](int32_t s) { return float(s >> 8) * kDivBy8388608; });
}
void f32_to_s8_run(int8_t* __restrict out, const float* __restrict in, size_t n) { run(out, in, n, [](float x) { return s8_of(x); }); }
void f32_to_u8_run(uint8_t* __restrict out, const float* __restrict in, size_t n) { run(out, in, n, [](float x) { return u8_of(x); }); }
void f32_to_s16_run(int16_t* __restrict out, const float* __restrict in, size_t n) { run(out, in, n, [](float x) { return s16_of(x); }); }
void f32_to_u16_run(uint16_t* __restrict out, const float* __restrict in, size_t n) { run(out, in, n, [](float x) { return u16_of(x); }); }
void f32_to_s32_run(int32_t* __restrict out, const float* __restrict in, size_t n) { run(out, in, n, [](float x) { return s32_of(x); }); }

// Converters run in place inside a plan, so source and destination may
// overlap. Overlapping pieces are copied out block by block first; into
// float the samples grow, so those blocks go from the end and the source
// bytes of a block are never overwritten before the block is copied out.
constexpr size_t kBlock = 256;

inline bool disjoint(const void* a, size_t a_bytes, const void* b, size_t b_bytes) {
    const uintptr_t a0 = reinterpret_cast<uintptr_t>(a), b0 = reinterpret_cast<uintptr_t>(b);
    return a0 + a_bytes <= b0 || b0 + b_bytes <= a0;
}

template <class Src>
void grow_via_copies(float* dst, const Src* src, size_t n, void (*kernel)(float*, const Src*, size_t)) {
    Src tmp[kBlock];
    for (size_t end = n; end > 0;) {
        const size_t k = end < kBlock ? end : kBlock;
        end -= k;
        std::memcpy(tmp, src + end, k * sizeof(Src));
        kernel(dst + end, tmp, k);
    }
}

template <class Src>
void grow_to_float(float* dst, const Src* src, size_t n, void (*kernel)(float*, const Src*, size_t)) {
    if (disjoint(dst, n * sizeof(float), src, n * sizeof(Src))) return kernel(dst, src, n);
    size_t end = n;
    if (sizeof(Src) < sizeof(float) && static_cast<void*>(dst) == static_cast<const void*>(src)) {
        // In place from the end: samples [start, end) read bytes below
        // sizeof(Src) x end and write from 4 x start up, so once start is
        // at least sizeof(Src) / 4 of end the two do not meet; nothing
        // below start has been written yet. Pieces shrink geometrically.
        while (end >= kBlock) {
            const size_t start = (end * sizeof(Src) + sizeof(float) - 1) / sizeof(float);
            kernel(dst + start, src + start, end - start);
            end = start;
        }
    }
    grow_via_copies(dst, src, end, kernel);
}

template <class Dst>
void shrink_via_copies(Dst* dst, const float* src, size_t n, void (*kernel)(Dst*, const float*, size_t)) {
    float tmp[kBlock];
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t k = n - start < kBlock ? n - start : kBlock;
        std::memcpy(tmp, src + start, k * sizeof(float));
        kernel(dst + start, tmp, k);
    }
}

// Out of float the samples shrink (or keep their size), so blocks go
// forwards.
template <class Dst>
void shrink_from_float(Dst* dst, const float* src, size_t n, void (*kernel)(Dst*, const float*, size_t)) {
    if (disjoint(dst, n * sizeof(Dst), src, n * sizeof(float))) return kernel(dst, src, n);
    if (sizeof(Dst) < sizeof(float) && static_cast<void*>(dst) == static_cast<const void*>(src) &&
        n > kBlock) {
        // In place from the start: after the first block, samples
        // [start, start + k) write below sizeof(Dst) x (start + k) and read
        // from 4 x start up, which do not meet while k stays within
        // start x (4 - sizeof(Dst)) / sizeof(Dst); later input lies above.
        shrink_via_copies(dst, src, kBlock, kernel);
        for (size_t start = kBlock; start < n;) {
            const size_t room = start * (sizeof(float) - sizeof(Dst)) / sizeof(Dst);
            const size_t k = std::min(n - start, room);
            kernel(dst + start, src + start, k);
            start += k;
        }
        return;
    }
    shrink_via_copies(dst, src, n, kernel);
}

void s8_to_f32_plain(float* dst, const int8_t* src, size_t n) { grow_to_float(dst, src, n, s8_to_f32_run); }
void u8_to_f32_plain(float* dst, const uint8_t* src, size_t n) { grow_to_float(dst, src, n, u8_to_f32_run); }
void s16_to_f32_plain(float* dst, const int16_t* src, size_t n) { grow_to_float(dst, src, n, s16_to_f32_run); }
void u16_to_f32_plain(float* dst, const uint16_t* src, size_t n) { grow_to_float(dst, src, n, u16_to_f32_run); }
void s32_to_f32_plain(float* dst, const int32_t* src, size_t n) { grow_to_float(dst, src, n, s32_to_f32_run); }
void f32_to_s8_plain(int8_t* dst, const float* src, size_t n) { shrink_from_float(dst, src, n, f32_to_s8_run); }
void f32_to_u8_plain(uint8_t* dst, const float* src, size_t n) { shrink_from_float(dst, src, n, f32_to_u8_run); }
void f32_to_s16_plain(int16_t* dst, const float* src, size_t n) { shrink_from_float(dst, src, n, f32_to_s16_run); }
void f32_to_u16_plain(uint16_t* dst, const float* src, size_t n) { shrink_from_float(dst, src, n, f32_to_u16_run); }
void f32_to_s32_plain(int32_t* dst, const float* src, size_t n) { shrink_from_float(dst, src, n, f32_to_s32_run); }

constexpr SampleConverters kPlain = {
    s8_to_f32_plain,  u8_to_f32_plain,  s16_to_f32_plain, u16_to_f32_plain, s32_to_f32_plain,
    f32_to_s8_plain,  f32_to_u8_plain,  f32_to_s16_plain, f32_to_u16_plain, f32_to_s32_plain,
};

const SampleConverters& choose_converters() {
    if (const SampleConverters* neon = neon_converters()) return *neon;
    if (const SampleConverters* sse2 = sse2_converters()) return *sse2;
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
