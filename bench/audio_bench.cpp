// Conversion, channel mixing and resampling of one second of 48 kHz audio,
// each beside a peer library in the same run so the figures are ratios.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/convert.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Times the library's sample converters, channel mixers and resampler against swresample, soxr and
// libsamplerate on generated sine waves. Small BM_ functions choose the formats or channel counts
// and pass them to shared templates and helpers, which prepare the input and any swresample
// context outside the timed loop. Conversions report bytes of source samples, while mixing and
// resampling report input frames, so partners can be compared directly. A change to the input or
// the accounting on one side must be made on the other too.
constexpr int kRate = 48000;

// Interleaved samples with a peak of 0.5, where channel c carries 1000 + 100c Hz so that the
// channels differ. At 48000 Hz channel 0 repeats every 48 frames, and frame 12 is its peak, 0.5.
std::vector<float> sine(int frames, int channels, int rate) {
    std::vector<float> v(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            v[size_t(i * channels + c)] = float(0.5 * std::sin(2 * M_PI * (1000.0 + 100 * c) * i / rate));
        }
    }
    return v;
}

// The caller owns the context and must release it with swr_free. Equal rates on both sides leave
// only format or layout work.
SwrContext* make_swr(int in_channels, AVSampleFormat in_fmt, int in_rate, int out_channels,
                     AVSampleFormat out_fmt, int out_rate) {
    AVChannelLayout in_layout, out_layout;
    av_channel_layout_default(&in_layout, in_channels);
    av_channel_layout_default(&out_layout, out_channels);
    SwrContext* swr = nullptr;
    // swresample takes the output settings before the input ones, the reverse of this helper's own
    // parameter order.
    swr_alloc_set_opts2(&swr, &out_layout, out_fmt, out_rate, &in_layout, in_fmt, in_rate, 0, nullptr);
    swr_init(swr);
    return swr;
}

// Integer samples of the sine, as a format of the given scale and offset.
template <class T>
std::vector<T> to_ints(const std::vector<float>& f, float scale, float offset) {
    std::vector<T> s(f.size());
    // The offset is added before scaling, which centres unsigned formats. With scale 127 and
    // offset 1, silence becomes 127 and the peaks 0.5 and -0.5 become 190 and 63, since the cast
    // drops the fraction.
    for (size_t i = 0; i < f.size(); ++i) s[i] = T((f[i] + offset) * scale);
    return s;
}

// fn is a pointer to a data member of SampleConverters that itself holds a function pointer, so
// one template can time whichever table entry the caller names.
template <class Src>
void into_float_nuv(benchmark::State& state, void (*nuv::audio::SampleConverters::*fn)(float*, const Src*, size_t),
                    const std::vector<Src>& src) {
    std::vector<float> dst(src.size());
    // Looked up once before the loop, so the timing covers the conversion and not the choice of
    // converter.
    const auto convert = nuv::audio::active_converters().*fn;
    for (auto _ : state) {
        convert(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    // Counts source bytes: 96000 S16 samples make 192000 bytes a pass, the same figure the
    // swresample partner reports.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * sizeof(Src)));
}

template <class Dst>
void out_of_float_nuv(benchmark::State& state, void (*nuv::audio::SampleConverters::*fn)(Dst*, const float*, size_t)) {
    const auto src = sine(kRate, 2, kRate);
    std::vector<Dst> dst(src.size());
    const auto convert = nuv::audio::active_converters().*fn;
    for (auto _ : state) {
        convert(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    // The source is float, so each sample counts 4 bytes whatever Dst is: 384000 a pass.
    // swresample_convert gets the same number from sizeof(Src).
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()) * 4);
}

// The peer converts interleaved stereo between the same two formats.
template <class Src, class Dst>
void swresample_convert(benchmark::State& state, const std::vector<Src>& src, AVSampleFormat in_fmt,
                        AVSampleFormat out_fmt) {
    std::vector<Dst> dst(src.size());
    SwrContext* swr = make_swr(2, in_fmt, kRate, 2, out_fmt, kRate);
    for (auto _ : state) {
        // Interleaved formats use a single plane, hence the one-element arrays. swr_convert counts
        // frames per channel, so kRate covers the 2 * kRate samples, and src must hold at least
        // that many.
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(src.data())};
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst.data())};
        benchmark::DoNotOptimize(swr_convert(swr, out, kRate, in, kRate));
    }
    swr_free(&swr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * sizeof(Src)));
}

using nuv::audio::SampleConverters;
// Built once before main and shared read-only by the conversion cases: 48000 stereo frames, or
// 96000 floats.
const std::vector<float> kSine = sine(kRate, 2, kRate);

void BM_S16ToF32_nuv(benchmark::State& s) {
    into_float_nuv(s, &SampleConverters::s16_to_f32, to_ints<int16_t>(kSine, 32767.0f, 0.0f));
}
void BM_S16ToF32_swresample(benchmark::State& s) {
    swresample_convert<int16_t, float>(s, to_ints<int16_t>(kSine, 32767.0f, 0.0f), AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLT);
}
void BM_F32ToS16_nuv(benchmark::State& s) { out_of_float_nuv(s, &SampleConverters::f32_to_s16); }
void BM_F32ToS16_swresample(benchmark::State& s) {
    swresample_convert<float, int16_t>(s, kSine, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16);
}
void BM_U8ToF32_nuv(benchmark::State& s) {
    into_float_nuv(s, &SampleConverters::u8_to_f32, to_ints<uint8_t>(kSine, 127.0f, 1.0f));
}
void BM_U8ToF32_swresample(benchmark::State& s) {
    swresample_convert<uint8_t, float>(s, to_ints<uint8_t>(kSine, 127.0f, 1.0f), AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_FLT);
}
void BM_F32ToU8_nuv(benchmark::State& s) { out_of_float_nuv(s, &SampleConverters::f32_to_u8); }
void BM_F32ToU8_swresample(benchmark::State& s) {
    swresample_convert<float, uint8_t>(s, kSine, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_U8);
}
void BM_S32ToF32_nuv(benchmark::State& s) {
    // 2147483647 is not representable as a float and rounds to 2^31. The sine's peak of 0.5 keeps
    // the products within plus or minus 2^30, so the cast to int32_t stays in range.
    into_float_nuv(s, &SampleConverters::s32_to_f32, to_ints<int32_t>(kSine, 2147483647.0f, 0.0f));
}
void BM_S32ToF32_swresample(benchmark::State& s) {
    swresample_convert<int32_t, float>(s, to_ints<int32_t>(kSine, 2147483647.0f, 0.0f), AV_SAMPLE_FMT_S32,
                                       AV_SAMPLE_FMT_FLT);
}
void BM_F32ToS32_nuv(benchmark::State& s) { out_of_float_nuv(s, &SampleConverters::f32_to_s32); }
void BM_F32ToS32_swresample(benchmark::State& s) {
    swresample_convert<float, int32_t>(s, kSine, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32);
}
// The peer has no signed 8-bit or unsigned 16-bit samples; these have no
// partner and are compared with their neighbours U8 and S16 above.
void BM_S8ToF32_nuv(benchmark::State& s) {
    into_float_nuv(s, &SampleConverters::s8_to_f32, to_ints<int8_t>(kSine, 127.0f, 0.0f));
}
void BM_F32ToS8_nuv(benchmark::State& s) { out_of_float_nuv(s, &SampleConverters::f32_to_s8); }
void BM_U16ToF32_nuv(benchmark::State& s) {
    // Offset 1 puts silence at 32767, and the peaks fall at 49150 and 16383.
    into_float_nuv(s, &SampleConverters::u16_to_f32, to_ints<uint16_t>(kSine, 32767.0f, 1.0f));
}
void BM_F32ToU16_nuv(benchmark::State& s) { out_of_float_nuv(s, &SampleConverters::f32_to_u16); }

// In place inside one buffer, as a conversion plan runs: the source is
// copied in first, so the peer copies the same bytes before converting.
void BM_F32ToS16_inplace_nuv(benchmark::State& state) {
    std::vector<float> buf(kSine.size());
    const auto& conv = nuv::audio::active_converters();
    for (auto _ : state) {
        // The conversion overwrites its own input, so the floats have to be restored inside the
        // timed loop; otherwise the second pass would read 16-bit results as floats.
        std::memcpy(buf.data(), kSine.data(), kSine.size() * 4);
        conv.f32_to_s16(reinterpret_cast<int16_t*>(buf.data()), buf.data(), buf.size());
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSine.size()) * 4);
}
void BM_F32ToS16_inplace_swresample(benchmark::State& state) {
    std::vector<float> buf(kSine.size());
    // The peer writes to a buffer of its own, so only the refill is shared with the in-place case.
    std::vector<int16_t> dst(kSine.size());
    SwrContext* swr = make_swr(2, AV_SAMPLE_FMT_FLT, kRate, 2, AV_SAMPLE_FMT_S16, kRate);
    for (auto _ : state) {
        std::memcpy(buf.data(), kSine.data(), kSine.size() * 4);
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(buf.data())};
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst.data())};
        benchmark::DoNotOptimize(swr_convert(swr, out, kRate, in, kRate));
    }
    swr_free(&swr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSine.size()) * 4);
}
void BM_S16ToF32_inplace_nuv(benchmark::State& state) {
    const auto src = to_ints<int16_t>(kSine, 32767.0f, 0.0f);
    // Sized for the wider output. The 16-bit input fills the first 192000 of its 384000 bytes, and
    // the converter gets the same start address for both sides.
    std::vector<float> buf(src.size());
    const auto& conv = nuv::audio::active_converters();
    for (auto _ : state) {
        std::memcpy(buf.data(), src.data(), src.size() * 2);
        conv.s16_to_f32(buf.data(), reinterpret_cast<int16_t*>(buf.data()), src.size());
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()) * 2);
}
void BM_S16ToF32_inplace_swresample(benchmark::State& state) {
    const auto src = to_ints<int16_t>(kSine, 32767.0f, 0.0f);
    // Holds the refilled input, so that the peer pays for the same 192000-byte copy as the
    // in-place case.
    std::vector<int16_t> copy(src.size());
    std::vector<float> dst(src.size());
    SwrContext* swr = make_swr(2, AV_SAMPLE_FMT_S16, kRate, 2, AV_SAMPLE_FMT_FLT, kRate);
    for (auto _ : state) {
        std::memcpy(copy.data(), src.data(), src.size() * 2);
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(copy.data())};
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst.data())};
        benchmark::DoNotOptimize(swr_convert(swr, out, kRate, in, kRate));
    }
    swr_free(&swr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()) * 2);
}

// Mixing runs in place, as in a plan; the buffer keeps valid samples from
// one pass to the next because every layout's weights sum to about 1.
void mix_nuv(benchmark::State& state, int src_channels, int dst_channels) {
    // Sized by the source channel count, which is enough because the registered cases only reduce
    // channels. A case that adds channels would need room for dst_channels.
    auto buf = sine(kRate, src_channels, kRate);
    const auto fn = nuv::audio::channel_function(src_channels, dst_channels);
    for (auto _ : state) {
        // The count is in frames, not samples: 48000 for stereo and 5.1 alike.
        fn(buf.data(), size_t(kRate));
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRate);
}

void mix_swresample(benchmark::State& state, int src_channels, int dst_channels) {
    const auto src = sine(kRate, src_channels, kRate);
    std::vector<float> dst(size_t(kRate) * size_t(dst_channels));
    // Format and rate match on both sides, so the context only changes the channel layout. Source
    // and destination are separate here, and each pass reads the same input.
    SwrContext* swr = make_swr(src_channels, AV_SAMPLE_FMT_FLT, kRate, dst_channels, AV_SAMPLE_FMT_FLT, kRate);
    for (auto _ : state) {
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(src.data())};
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst.data())};
        benchmark::DoNotOptimize(swr_convert(swr, out, kRate, in, kRate));
    }
    swr_free(&swr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRate);
}

void BM_StereoToMono_nuv(benchmark::State& s) { mix_nuv(s, 2, 1); }
void BM_StereoToMono_swresample(benchmark::State& s) { mix_swresample(s, 2, 1); }
// Six channels give the 5.1 layout as swresample's default, so both sides start from the same
// channel count.
void BM_51ToStereo_nuv(benchmark::State& s) { mix_nuv(s, 6, 2); }
void BM_51ToStereo_swresample(benchmark::State& s) { mix_swresample(s, 6, 2); }

// 44100 -> 48000, one second of stereo float.
constexpr int kInRate = 44100, kOutRate = 48000;

void BM_Resample_nuv(benchmark::State& state) {
    const auto src = sine(kInRate, 2, kInRate);
    // One second comes to 48000 output frames; the 16 spare frames give 48016 * 2 = 96032 floats
    // of room.
    std::vector<float> dst(size_t(kOutRate + 16) * 2);
    // Two floats for each padding frame, all zero. The same silent block is passed for both
    // padding arguments, since the clip has no neighbouring audio.
    std::vector<float> padding(size_t(nuv::audio::resampler_padding(kInRate, kOutRate)) * 2, 0.0f);
    for (auto _ : state) {
        // Buffer sizes are passed in bytes: 88200 input floats are 352800 bytes.
        benchmark::DoNotOptimize(nuv::audio::resample_audio(
            2, kInRate, kOutRate, padding.data(), padding.data(), src.data(), int(src.size() * 4),
            dst.data(), int(dst.size() * 4)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInRate);
}

void BM_Resample_soxr_hq(benchmark::State& state) {
    const auto src = sine(kInRate, 2, kInRate);
    std::vector<float> dst(size_t(kOutRate + 16) * 2);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    for (auto _ : state) {
        size_t done = 0;
        // Lengths here are frames per channel, unlike the byte sizes above. The one-shot call
        // builds and releases its resampler each time, so that set-up is part of the measured
        // time.
        soxr_oneshot(kInRate, kOutRate, 2, src.data(), kInRate, nullptr, dst.data(), kOutRate + 16,
                     &done, &io, &q, nullptr);
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInRate);
}

void BM_Resample_libsamplerate_fastest(benchmark::State& state) {
    const auto src = sine(kInRate, 2, kInRate);
    std::vector<float> dst(size_t(kOutRate + 16) * 2);
    for (auto _ : state) {
        // Filled afresh on each pass because src_simple also writes its results, such as the
        // frames produced, into this struct.
        SRC_DATA d{};
        d.data_in = src.data();
        d.data_out = dst.data();
        d.input_frames = kInRate;
        d.output_frames = kOutRate + 16;
        // The ratio is output over input, about 1.088; inverting it would shorten the audio
        // instead.
        d.src_ratio = double(kOutRate) / kInRate;
        benchmark::DoNotOptimize(src_simple(&d, SRC_SINC_FASTEST, 2));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInRate);
}

// Registration stays inside the unnamed namespace, where the functions are visible. Partners are
// registered next to each other so that their results print together.
BENCHMARK(BM_S16ToF32_nuv);
BENCHMARK(BM_S16ToF32_swresample);
BENCHMARK(BM_F32ToS16_nuv);
BENCHMARK(BM_F32ToS16_swresample);
BENCHMARK(BM_U8ToF32_nuv);
BENCHMARK(BM_U8ToF32_swresample);
BENCHMARK(BM_F32ToU8_nuv);
BENCHMARK(BM_F32ToU8_swresample);
BENCHMARK(BM_S32ToF32_nuv);
BENCHMARK(BM_S32ToF32_swresample);
BENCHMARK(BM_F32ToS32_nuv);
BENCHMARK(BM_F32ToS32_swresample);
BENCHMARK(BM_S8ToF32_nuv);
BENCHMARK(BM_F32ToS8_nuv);
BENCHMARK(BM_U16ToF32_nuv);
BENCHMARK(BM_F32ToU16_nuv);
BENCHMARK(BM_F32ToS16_inplace_nuv);
BENCHMARK(BM_F32ToS16_inplace_swresample);
BENCHMARK(BM_S16ToF32_inplace_nuv);
BENCHMARK(BM_S16ToF32_inplace_swresample);
BENCHMARK(BM_StereoToMono_nuv);
BENCHMARK(BM_StereoToMono_swresample);
BENCHMARK(BM_51ToStereo_nuv);
BENCHMARK(BM_51ToStereo_swresample);
// One pass here takes far longer than a plain conversion, so the time is shown in milliseconds.
BENCHMARK(BM_Resample_nuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_soxr_hq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_libsamplerate_fastest)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the namespace.
BENCHMARK_MAIN();
