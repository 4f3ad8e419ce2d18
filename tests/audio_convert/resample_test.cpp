// The resampler: its table, exact taps on an integer ratio, and the quality
// of a 1 kHz sine through the built-in filter and through libsamplerate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "NUV_audio.h"
#include "NUV_error.h"
#include "NUV_hints.h"
#include "audio/audio_internal.h"
#include "audio/convert.h"

namespace {

TEST(Resample, TableHasItsTellingEntries) {
    // Both tables hold 2561 entries. Multiples of 512 are the filter's zero crossings, so 2560 is
    // the fifth and last one.
    const float* f = nuv::audio::resampler_filter();
    const float* d = nuv::audio::resampler_filter_difference();
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_NEAR(f[1], 0.99999368, 1.2e-7);
    EXPECT_NEAR(f[256], 0.6138072, 1.2e-7);
    EXPECT_NEAR(f[1000], -0.013388360, 1.2e-7);
    // The inner crossings are computed values and come out near zero, hence a tolerance; the
    // closing entry at 2560 is checked for exact zero below.
    for (int i = 512; i <= 2560; i += 512) EXPECT_NEAR(f[i], 0.0, 3e-8) << i;
    EXPECT_NEAR(f[2559], 1.07e-6, 0.01e-6);
    EXPECT_EQ(f[2560], 0.0f);
    // The difference at i is the step to the next entry, compared bit for bit. The loop stops
    // before 2560 because f[2561] would lie past the table; the last difference is simply 0.
    for (int i = 0; i < 2560; ++i) ASSERT_EQ(d[i], f[i + 1] - f[i]) << i;
    EXPECT_EQ(d[2560], 0.0f);
}

TEST(Resample, PaddingFrames) {
    // Equal rates need no padding and upsampling needs a fixed 512 frames. Downsampling stretches
    // that by the rate ratio, rounded up: 512 * 96000 / 8000 = 6144.
    EXPECT_EQ(nuv::audio::resampler_padding(44100, 44100), 0);
    EXPECT_EQ(nuv::audio::resampler_padding(44100, 48000), 512);
    EXPECT_EQ(nuv::audio::resampler_padding(48000, 44100), 558);  // ceil(512 * 48000 / 44100)
    EXPECT_EQ(nuv::audio::resampler_padding(96000, 8000), 6144);
}

// Upsampling by 2: even output frames land on input frames, where the
// centre tap is 1 and every other tap sits on a zero crossing.
TEST(Resample, UpsamplingByTwoKeepsTheInputFrames) {
    std::vector<float> in(400);
    for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.37 * double(i)) * 0.9;
    NUV_AudioCVT cvt;
    ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_F32, 1, 22050, NUV_AUDIO_F32, 1, 44100), 1);
    // Conversion happens in place, so the buffer needs len_mult times the input's size before the
    // call, though only the first part is filled.
    std::vector<float> buf(in.size() * size_t(cvt.len_mult));
    std::memcpy(buf.data(), in.data(), in.size() * 4);
    cvt.buf = reinterpret_cast<uint8_t*>(buf.data());
    cvt.len = int(in.size() * 4);
    ASSERT_EQ(NUV_ConvertAudio(&cvt), 0);
    ASSERT_EQ(cvt.len_cvt, int(in.size() * 2 * 4));
    // Input frame i must come back at output frame 2 * i. The odd frames are interpolated and have
    // no exact value to compare with, so they are left out.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(buf[2 * i], in[i], 1e-6) << i;
}

// SNR in dB of a 1 kHz sine at half scale after one whole-plan conversion,
// against the ideal sine at the output rate, skipping the edges.
double sine_snr(int inrate, int outrate) {
    const int inframes = inrate;  // one second
    std::vector<float> in(static_cast<size_t>(inframes));
    for (int i = 0; i < inframes; ++i) in[size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * i / inrate));
    NUV_AudioCVT cvt;
    // A failed build or conversion gives -1, which lies below all the floors in kPairs, so the
    // caller's EXPECT_GT reports it.
    if (NUV_BuildAudioCVT(&cvt, NUV_AUDIO_F32, 1, inrate, NUV_AUDIO_F32, 1, outrate) != 1) return -1;
    std::vector<float> buf(size_t(inframes) * size_t(cvt.len_mult));
    std::memcpy(buf.data(), in.data(), in.size() * 4);
    cvt.buf = reinterpret_cast<uint8_t*>(buf.data());
    cvt.len = inframes * 4;
    if (NUV_ConvertAudio(&cvt) != 0) return -1;
    const int outframes = cvt.len_cvt / 4;
    double signal = 0, noise = 0;
    // A twentieth of a second is dropped at both ends, 2400 frames at 48000, because the filter
    // there reaches past the input and the result fades from the ideal sine.
    for (int i = outrate / 20; i < outframes - outrate / 20; ++i) {
        const double want = 0.5 * std::sin(2 * M_PI * 1000.0 * i / outrate);
        signal += want * want;
        noise += (buf[size_t(i)] - want) * (buf[size_t(i)] - want);
    }
    // Both sums are powers, hence 10 and not 20 times the logarithm. A floor of 77 dB allows noise
    // of about 2e-8 of the signal's power.
    return 10 * std::log10(signal / noise);
}

struct RatePair { int in, out; double builtin_floor, library_floor; };
// Floors sit a few dB under the measured values: built-in 81.3, 81.7 and
// 77.8 dB; the library's fastest sinc 107.8, 102.6 and 118.7 dB.
const RatePair kPairs[] = {
    {44100, 48000, 77.0, 100.0},
    {48000, 44100, 77.0, 97.0},
    {22050, 44100, 74.0, 110.0},
};

TEST(Resample, BuiltInSineQuality) {
    for (const RatePair& p : kPairs) {
        const double snr = sine_snr(p.in, p.out);
        std::cout << "built-in " << p.in << "->" << p.out << " SNR " << snr << " dB\n";
        EXPECT_GT(snr, p.builtin_floor) << p.in << "->" << p.out;
    }
}

TEST(Resample, LibrarySineQuality) {
    // The hint has to be in place before the load, which picks the converter from it.
    NUV_SetHint("NUV_AUDIO_RESAMPLING_MODE", "fast");
    nuv::audio::load_resampler_library();
    if (!nuv::audio::resampler_library_available()) {
        // Hints outlive a test, so the early exit resets this one too; otherwise later tests would
        // run with it.
        NUV_ResetHint("NUV_AUDIO_RESAMPLING_MODE");
        GTEST_SKIP() << "libsamplerate is not installed for this target";
    }
    EXPECT_EQ(nuv::audio::resampler_library_converter(), 2);
    for (const RatePair& p : kPairs) {
        const double snr = sine_snr(p.in, p.out);
        std::cout << "libsamplerate fast " << p.in << "->" << p.out << " SNR " << snr << " dB\n";
        EXPECT_GT(snr, p.library_floor) << p.in << "->" << p.out;
    }
    // Unloading puts later conversions back on the built-in filter, which the last check of this
    // test confirms.
    nuv::audio::unload_resampler_library();
    NUV_ResetHint("NUV_AUDIO_RESAMPLING_MODE");
    EXPECT_FALSE(nuv::audio::resampler_library_available());
}

TEST(Resample, HintValuesSelectTheConverter) {
    // Converter values are libsamplerate's own: 0 is the best sinc, 1 the medium, 2 the fastest
    // and 4 linear. The hint's digits run the other way, so "1" gives 2 and "3" gives 0. Words
    // match in either case, and -1 marks hints that must leave the library unused.
    struct Case { const char* hint; int converter; } cases[] = {
        {"1", 2}, {"FAST", 2}, {"medium", 1}, {"2x", 1}, {"Best", 0}, {"3", 0}, {"linear", 4}, {"4", 4},
        {"0", -1}, {"default", -1}, {"", -1}, {"quick", -1},
    };
    for (const Case& c : cases) {
        NUV_SetHint("NUV_AUDIO_RESAMPLING_MODE", c.hint);
        nuv::audio::load_resampler_library();
        const bool available = nuv::audio::resampler_library_available();
        // Hints without a converter must leave the library unavailable whether or not it is
        // installed. The others are checked only where it could be loaded, so this test needs no
        // skip.
        if (c.converter < 0) {
            EXPECT_FALSE(available) << c.hint;
        } else if (available) {
            EXPECT_EQ(nuv::audio::resampler_library_converter(), c.converter) << c.hint;
        }
        nuv::audio::unload_resampler_library();
    }
    NUV_ResetHint("NUV_AUDIO_RESAMPLING_MODE");
}

}  // namespace
