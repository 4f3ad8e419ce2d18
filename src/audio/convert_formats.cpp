// Sample-format converters between the integer formats and native float,
// and the byte-swap filter. The plain loops are the reference; the NEON
// loops in convert_neon.cpp must give identical values.
#include <cstring>

#include "audio/audio_internal.h"
#include "audio/convert.h"
#include "internal.h"

namespace nuv::audio {
namespace {

constexpr float kDivBy128 = 1.0f / 128.0f;
constexpr float kDivBy32768 = 1.0f / 32768.0f;
constexpr float kDivBy8388608 = 1.0f / 8388608.0f;

// Into float the samples grow, so walk from the end: the source bytes of
// sample i are never overwritten before sample i is read.
void s8_to_f32_plain(float* dst, const int8_t* src, size_t n) {
    for (size_t i = n; i-- > 0;) dst[i] = float(src[i]) * kDivBy128;
}
void u8_to_f32_plain(float* dst, const uint8_t* src, size_t n) {
    for (size_t i = n; i-- > 0;) dst[i] = float(src[i]) * kDivBy128 - 1.0f;
}
void s16_to_f32_plain(float* dst, const int16_t* src, size_t n) {
    for (size_t i = n; i-- > 0;) dst[i] = float(src[i]) * kDivBy32768;
}
void u16_to_f32_plain(float* dst, const uint16_t* src, size_t n) {
    for (size_t i = n; i-- > 0;) dst[i] = float(src[i]) * kDivBy32768 - 1.0f;
}
void s32_to_f32_plain(float* dst, const int32_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = float(src[i] >> 8) * kDivBy8388608;
}

void f32_to_s8_plain(int8_t* dst, const float* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[i];
        dst[i] = x >= 1.0f ? 127 : x <= -1.0f ? -128 : int8_t(x * 127.0f);
    }
}
void f32_to_u8_plain(uint8_t* dst, const float* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[i];
        dst[i] = x >= 1.0f ? 255 : x <= -1.0f ? 0 : uint8_t((x + 1.0f) * 127.0f);
    }
}
void f32_to_s16_plain(int16_t* dst, const float* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[i];
        dst[i] = x >= 1.0f ? 32767 : x <= -1.0f ? -32768 : int16_t(x * 32767.0f);
    }
}
void f32_to_u16_plain(uint16_t* dst, const float* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[i];
        dst[i] = x >= 1.0f ? 65535 : x <= -1.0f ? 0 : uint16_t((x + 1.0f) * 32767.0f);
    }
}
void f32_to_s32_plain(int32_t* dst, const float* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[i];
        // The shift is done unsigned: shifting a negative value is undefined.
        dst[i] = x >= 1.0f    ? INT32_MAX
                 : x <= -1.0f ? INT32_MIN
                              : int32_t(uint32_t(int32_t(x * 8388607.0f)) << 8);
    }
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
