// The conversion machinery that plans (NUV_AudioCVT) and streams share:
// sample-format converters over float, the channel-converter table and the
// band-limited resampler. Everything works on native-order float samples.
#ifndef NUV_SRC_AUDIO_CONVERT_H_
#define NUV_SRC_AUDIO_CONVERT_H_

#include <cstddef>
#include <cstdint>

#include "NUV_audio.h"

namespace nuv::audio {

// Sample-format converters over arrays of n samples. The ones into float
// may run in place with src at the start of dst (they walk backwards); the
// ones out of float may run in place likewise (they walk forwards).
struct SampleConverters {
    void (*s8_to_f32)(float* dst, const int8_t* src, size_t n);
    void (*u8_to_f32)(float* dst, const uint8_t* src, size_t n);
    void (*s16_to_f32)(float* dst, const int16_t* src, size_t n);
    void (*u16_to_f32)(float* dst, const uint16_t* src, size_t n);
    void (*s32_to_f32)(float* dst, const int32_t* src, size_t n);
    void (*f32_to_s8)(int8_t* dst, const float* src, size_t n);
    void (*f32_to_u8)(uint8_t* dst, const float* src, size_t n);
    void (*f32_to_s16)(int16_t* dst, const float* src, size_t n);
    void (*f32_to_u16)(uint16_t* dst, const float* src, size_t n);
    void (*f32_to_s32)(int32_t* dst, const float* src, size_t n);
};

// The plain set, and the vector sets (null where the build has no NEON,
// or no SSE2 for the x86 host set).
const SampleConverters& plain_converters();
const SampleConverters* neon_converters();
const SampleConverters* sse2_converters();
// The set in use, chosen once on first call.
const SampleConverters& active_converters();

// Filters of a conversion plan.
void filter_byteswap(NUV_AudioCVT* cvt, NUV_AudioFormat format);
NUV_AudioFilter filter_to_float(NUV_AudioFormat format);    // null: none
NUV_AudioFilter filter_from_float(NUV_AudioFormat format);  // null: none
// Continues the chain after a filter has updated cvt->len_cvt.
void call_next_filter(NUV_AudioCVT* cvt, NUV_AudioFormat format);

// Channel converter from src to dst channels (1..8), null for equal
// counts. Works in place on float frames.
NUV_AudioFilter channel_converter(int src_channels, int dst_channels);
// The same converters over arrays (in place allowed), for streams and
// benchmarks.
using ChannelFn = void (*)(float* buf, size_t frames);
ChannelFn channel_function(int src_channels, int dst_channels);

// Resampler.
constexpr int kZeroCrossings = 5;
constexpr int kSamplesPerZeroCrossing = 512;
constexpr int kFilterSize = kZeroCrossings * kSamplesPerZeroCrossing + 1;  // 2561
const float* resampler_filter();
const float* resampler_filter_difference();

// Frames of padding each side needs.
int resampler_padding(int inrate, int outrate);
// Returns bytes written to outbuf.
int resample_audio(int channels, int inrate, int outrate, const float* lpadding,
                   const float* rpadding, const float* inbuf, int inbuflen, float* outbuf,
                   int outbuflen);
// The same over consecutive blocks of one stream: the position carries the
// output phase from block to block, so pieces join without a jump.
struct ResamplePosition {
    int64_t in_frames = 0;
    int64_t out_frames = 0;
};
int resample_audio_at(int channels, int inrate, int outrate, const float* lpadding,
                      const float* rpadding, const float* inbuf, int inbuflen, float* outbuf,
                      int outbuflen, ResamplePosition& position);

// Plans for streams (same rules as the public calls), and the mark a
// failing filter leaves so that the run reports it.
int build_audio_cvt(NUV_AudioCVT* cvt, NUV_AudioFormat src_format, int src_channels,
                    int src_rate, NUV_AudioFormat dst_format, int dst_channels, int dst_rate);
int convert_audio(NUV_AudioCVT* cvt);
void mark_chain_failed();

// Resampler filter of a plan for a channel count (1, 2, 4, 6, 8), else null.
NUV_AudioFilter resampler_filter_for(int channels);

// The optional library resampler.
struct SrcState;
bool resampler_library_available();
int resampler_library_converter();
// One-shot conversion; frames generated or -1 (logged).
long library_resample_simple(const float* in, long in_frames, float* out, long out_frames,
                             double ratio, int channels);
SrcState* library_state_new(int channels);  // null with the error set
// Frames generated, or -1 with the error set.
long library_state_process(SrcState* state, const float* in, long in_frames, float* out,
                           long out_frames, double ratio);
void library_state_reset(SrcState* state);
void library_state_delete(SrcState* state);

}  // namespace nuv::audio

#endif
