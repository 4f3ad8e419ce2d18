// Files written by sox in every encoding it can put into a WAV, at several
// rates and channel counts, decoded by the loader and by sox itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "wav_util.h"

namespace {

using wavtest::Bytes;

Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

bool run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()) == 0; }

struct Encoding {
    const char* name;
    const char* write;    // sox output options for the WAV
    const char* raw;      // sox options for the raw decode of it
    NUV_AudioFormat format;
    int tolerance;        // largest sample difference allowed (0: exact)
    int max_channels;
};

// G.711 decoders follow the standard tables, so they must agree exactly,
// and so does IMA ADPCM. For Microsoft ADPCM our predictor divides by 256
// (rounding toward zero) where sox shifts (rounding down); the one-LSB
// difference feeds back through the predictor and reaches 56 on these
// files (an arithmetic shift in our decoder makes all of them identical).
const Encoding kEncodings[] = {
    {"u8", "-e unsigned -b 8", "-e unsigned -b 8", NUV_AUDIO_U8, 0, 6},
    {"s16", "-e signed -b 16", "-e signed -b 16", NUV_AUDIO_S16LSB, 0, 6},
    {"s24", "-e signed -b 24", "-e signed -b 32", NUV_AUDIO_S32LSB, 0, 6},
    {"s32", "-e signed -b 32", "-e signed -b 32", NUV_AUDIO_S32LSB, 0, 6},
    {"f32", "-e floating-point -b 32", "-e floating-point -b 32", NUV_AUDIO_F32LSB, 0, 6},
    {"alaw", "-e a-law", "-e signed -b 16", NUV_AUDIO_S16LSB, 0, 6},
    {"ulaw", "-e u-law", "-e signed -b 16", NUV_AUDIO_S16LSB, 0, 6},
    {"ima", "-e ima-adpcm", "-e signed -b 16", NUV_AUDIO_S16LSB, 0, 2},
    {"msadpcm", "-e ms-adpcm", "-e signed -b 16", NUV_AUDIO_S16LSB, 64, 2},
};

int64_t sample_at(const Bytes& b, NUV_AudioFormat f, size_t i) {
    const int bytes = NUV_AUDIO_BITSIZE(f) / 8;
    const uint8_t* p = &b[i * size_t(bytes)];
    switch (bytes) {
    case 1: return p[0];
    case 2: return int16_t(p[0] | p[1] << 8);
    default: return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
}

TEST(WavSox, EveryEncodingDecodesLikeSox) {
    if (!run("sox --version >/dev/null")) GTEST_SKIP() << "sox is not installed";
    const std::string dir = NUV_TEST_BINARY_DIR;
    for (const Encoding& e : kEncodings) {
        for (int rate : {8000, 22050, 44100}) {
            for (int channels : {1, 2, 6}) {
                if (channels > e.max_channels) continue;
                const std::string tag = std::string(e.name) + "_" + std::to_string(rate) + "_" + std::to_string(channels);
                SCOPED_TRACE(tag);
                const std::string wav = dir + "/sox_" + tag + ".wav", raw = dir + "/sox_" + tag + ".raw";
                ASSERT_TRUE(run("sox -R -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " +
                                e.write + " " + wav + " synth 0.3 sine 200:3000 vol 0.9"));
                ASSERT_TRUE(run("sox -R -D " + wav + " -t raw " + e.raw + " " + raw));
                const Bytes want = read_file(raw);
                const wavtest::Loaded got = wavtest::load(read_file(wav));
                ASSERT_TRUE(got.ok) << got.error;
                EXPECT_EQ(got.spec.format, e.format);
                EXPECT_EQ(got.spec.freq, rate);
                EXPECT_EQ(got.spec.channels, channels);
                EXPECT_EQ(got.spec.samples, 4096);
                const int sample_bytes = NUV_AUDIO_BITSIZE(e.format) / 8;
                EXPECT_EQ(got.audio.size(), want.size());
                const size_t n = std::min(got.audio.size(), want.size()) / size_t(sample_bytes);
                ASSERT_GT(n, size_t(rate) / 5);
                int64_t worst = 0;
                size_t worst_at = 0;
                for (size_t i = 0; i < n; ++i) {
                    const int64_t d = std::llabs(sample_at(got.audio, e.format, i) - sample_at(want, e.format, i));
                    if (d > worst) { worst = d; worst_at = i; }
                }
                EXPECT_LE(worst, e.tolerance) << "at sample " << worst_at;
                std::remove(wav.c_str());
                std::remove(raw.c_str());
            }
        }
    }
}

}  // namespace
