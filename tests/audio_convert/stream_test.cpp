// Audio streams: pieces of random sizes in and out must give the same
// audio as one whole conversion plan over the same input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "NUV_audio.h"
#include "NUV_error.h"
#include "NUV_hints.h"
#include "audio/audio_internal.h"
#include "audio/convert.h"

namespace {

struct Desc { NUV_AudioFormat format; int channels, rate; };

// Bytes of one sample times the channels: S16 stereo gives 16 / 8 * 2 = 4, S32 with six channels
// gives 24.
int frame_bytes(const Desc& d) { return NUV_AUDIO_BITSIZE(d.format) / 8 * d.channels; }

// A smooth two-tone signal in the source format.
std::vector<uint8_t> make_input(const Desc& d, int frames) {
    std::vector<float> f(size_t(frames) * size_t(d.channels));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < d.channels; ++c) {
            // The phase and the second tone depend on the channel, so swapped or wrongly mixed
            // channels change the result. The peaks add up to at most 0.7, which keeps the signal
            // clear of clipping.
            f[size_t(i * d.channels + c)] =
                float(0.4 * std::sin(0.05 * i + c) + 0.3 * std::sin(0.011 * i * (c + 1)));
        }
    }
    NUV_AudioCVT cvt;
    // Rate and channels stay the same, so this plan changes the sample format alone.
    NUV_BuildAudioCVT(&cvt, NUV_AUDIO_F32, uint8_t(d.channels), d.rate, d.format, uint8_t(d.channels), d.rate);
    // Four bytes a sample is enough room for the in-place conversion, since no source format used
    // here is wider than F32. A wider one would need len_mult as in whole_conversion.
    std::vector<uint8_t> bytes(f.size() * 4);
    std::memcpy(bytes.data(), f.data(), bytes.size());
    // For an F32 source there is nothing to convert and the copied floats are already the answer.
    if (cvt.needed) {
        cvt.buf = bytes.data();
        cvt.len = int(bytes.size());
        NUV_ConvertAudio(&cvt);
        bytes.resize(size_t(cvt.len_cvt));
    }
    return bytes;
}

std::vector<uint8_t> whole_conversion(const Desc& s, const Desc& d, const std::vector<uint8_t>& in) {
    NUV_AudioCVT cvt;
    // Zero means no conversion is needed and 1 means there is one, so only negative results are
    // errors.
    EXPECT_GE(NUV_BuildAudioCVT(&cvt, s.format, uint8_t(s.channels), s.rate, d.format,
                                uint8_t(d.channels), d.rate), 0) << NUV_GetError();
    std::vector<uint8_t> buf(in.size() * size_t(cvt.len_mult));
    std::memcpy(buf.data(), in.data(), in.size());
    cvt.buf = buf.data();
    cvt.len = int(in.size());
    EXPECT_EQ(NUV_ConvertAudio(&cvt), 0);
    // The buffer was sized for the largest stage of the plan; cut it to the bytes that hold audio.
    // Without a needed conversion the input's own length counts, not len_cvt.
    buf.resize(size_t(cvt.needed ? cvt.len_cvt : int(in.size())));
    return buf;
}

struct Case { Desc src, dst; };
// The cases mix what a stream has to chain: rate changes up and down, byte order, sample width,
// and channel counts going both ways. The last two keep the rate, so they run without resampling.
const Case kCases[] = {
    {{NUV_AUDIO_S16, 2, 44100}, {NUV_AUDIO_S16, 2, 48000}},
    {{NUV_AUDIO_F32, 2, 48000}, {NUV_AUDIO_S16, 1, 44100}},
    {{NUV_AUDIO_S16MSB, 1, 22050}, {NUV_AUDIO_F32, 2, 44100}},
    {{NUV_AUDIO_U8, 2, 8000}, {NUV_AUDIO_S32, 6, 44100}},
    {{NUV_AUDIO_S16, 6, 48000}, {NUV_AUDIO_F32MSB, 2, 48000}},
    {{NUV_AUDIO_S16, 2, 44100}, {NUV_AUDIO_U16, 1, 44100}},
};

TEST(AudioStream, RandomPiecesGiveTheWholeConversion) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        for (const Case& c : kCases) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " " + std::to_string(c.src.rate) + "->" +
                         std::to_string(c.dst.rate) + " ch " + std::to_string(c.src.channels) + "->" +
                         std::to_string(c.dst.channels));
            // Seeding anew for each case makes its piece sizes independent of the cases before it,
            // so the traced seed is enough to repeat a failure.
            std::mt19937 rng(seed);
            const auto input = make_input(c.src, 20000);
            const auto want = whole_conversion(c.src, c.dst, input);
            NUV_AudioStream* s = NUV_NewAudioStream(c.src.format, uint8_t(c.src.channels), c.src.rate,
                                                    c.dst.format, uint8_t(c.dst.channels), c.dst.rate);
            ASSERT_NE(s, nullptr) << NUV_GetError();
            const int sf = frame_bytes(c.src), df = frame_bytes(c.dst);
            std::vector<uint8_t> got;
            // Room for 8192 output frames, the largest request made below; a bigger drain needs a
            // bigger chunk.
            std::vector<uint8_t> chunk(8192 * size_t(df));
            auto drain = [&](int max_frames) {
                // The stream may hold less than was asked for, so n and not the request says how
                // many bytes to keep.
                const int n = NUV_AudioStreamGet(s, chunk.data(), max_frames * df);
                ASSERT_GE(n, 0);
                got.insert(got.end(), chunk.begin(), chunk.begin() + n);
            };
            size_t pos = 0;
            while (pos < input.size()) {
                const size_t frames = std::uniform_int_distribution<size_t>(1, 1500)(rng);
                // The last piece is cut to what remains. Input and pieces both consist of whole
                // frames, so the rest is whole too, as Put demands.
                const size_t n = std::min(frames * size_t(sf), input.size() - pos);
                ASSERT_EQ(NUV_AudioStreamPut(s, input.data() + pos, int(n)), 0) << NUV_GetError();
                pos += n;
                // The amount taken is drawn separately from the amount put in, so the stream
                // sometimes runs empty and sometimes carries a backlog into the next Put.
                drain(int(std::uniform_int_distribution<int>(1, 2000)(rng)));
            }
            // Flush releases the frames held back for input that might still follow; without it
            // the end of the audio would be missing from the comparison.
            ASSERT_EQ(NUV_AudioStreamFlush(s), 0);
            while (NUV_AudioStreamAvailable(s) > 0) drain(8192);
            NUV_FreeAudioStream(s);

            // The flush may end a few frames off the plan's length; the
            // frames both have must be identical.
            const long diff = long(got.size() / size_t(df)) - long(want.size() / size_t(df));
            EXPECT_LE(std::labs(diff), 2) << got.size() / size_t(df) << " vs " << want.size() / size_t(df);
            const size_t common = std::min(got.size(), want.size());
            // Starting at common means "no difference found", which lets the check below compare
            // the two. Dividing the byte offset by df names the frame: byte 10 with 4-byte frames
            // lies in frame 2.
            size_t first_bad = common;
            for (size_t i = 0; i < common; ++i) {
                if (got[i] != want[i]) { first_bad = i; break; }
            }
            EXPECT_EQ(first_bad, common) << "first difference at frame " << first_bad / size_t(df)
                                         << ": byte " << int(got[std::min(first_bad, common - 1)])
                                         << " vs " << int(want[std::min(first_bad, common - 1)]);
        }
    }
}

TEST(AudioStream, IdenticalDescriptionsPassThroughAtOnce) {
    NUV_AudioStream* s = NUV_NewAudioStream(NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 2, 44100);
    ASSERT_NE(s, nullptr);
    // Three stereo frames with both extremes of the range, so rounding or clipping on the way
    // through would show in the byte comparison.
    const int16_t in[6] = {1, -2, 3, -4, 32767, -32768};
    ASSERT_EQ(NUV_AudioStreamPut(s, in, sizeof in), 0);
    // All 12 bytes are ready without a flush, because equal descriptions leave nothing to hold
    // back.
    EXPECT_EQ(NUV_AudioStreamAvailable(s), int(sizeof in));
    int16_t out[6] = {};
    EXPECT_EQ(NUV_AudioStreamGet(s, out, sizeof out), int(sizeof out));
    EXPECT_EQ(0, std::memcmp(in, out, sizeof in));
    NUV_FreeAudioStream(s);
}

TEST(AudioStream, StagingHoldsBackTheFirstSmallPiece) {
    NUV_AudioStream* s = NUV_NewAudioStream(NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 2, 48000);
    ASSERT_NE(s, nullptr);
    const auto input = make_input({NUV_AUDIO_S16, 2, 44100}, 44100);
    // 500 frames are fewer than the 512 padding frames the resampler uses for this rate pair, so
    // no output can be finished yet.
    ASSERT_EQ(NUV_AudioStreamPut(s, input.data(), 500 * 4), 0);
    EXPECT_EQ(NUV_AudioStreamAvailable(s), 0);
    // Continues at byte 2000, right after the 500 frames of 4 bytes already put in.
    ASSERT_EQ(NUV_AudioStreamPut(s, input.data() + 2000, int(input.size() - 2000)), 0);
    EXPECT_GT(NUV_AudioStreamAvailable(s), 0);
    ASSERT_EQ(NUV_AudioStreamFlush(s), 0);
    // Bytes divided by 4 are stereo S16 frames. One second went in, so 48000 frames must come out,
    // give or take the two that rounding at the flush may cost or add.
    EXPECT_NEAR(NUV_AudioStreamAvailable(s) / 4, 48000, 2);
    NUV_FreeAudioStream(s);
}

TEST(AudioStream, ClearForgetsThePreviousTail) {
    NUV_AudioStream* s = NUV_NewAudioStream(NUV_AUDIO_S16, 1, 48000, NUV_AUDIO_S16, 1, 44100);
    ASSERT_NE(s, nullptr);
    // A loud constant followed by pure silence: one leftover sample of the first part would leak
    // through the filter into the second as a value other than 0.
    std::vector<int16_t> loud(5000, 20000), silence(5000, 0);
    ASSERT_EQ(NUV_AudioStreamPut(s, loud.data(), int(loud.size() * 2)), 0);
    NUV_AudioStreamClear(s);
    EXPECT_EQ(NUV_AudioStreamAvailable(s), 0);
    ASSERT_EQ(NUV_AudioStreamPut(s, silence.data(), int(silence.size() * 2)), 0);
    ASSERT_EQ(NUV_AudioStreamFlush(s), 0);
    // Filled with 1 so that samples Get counts but does not write fail the zero check. 5000 frames
    // become about 4594 at the new rate, so 8000 leaves room.
    std::vector<int16_t> out(8000, 1);
    const int n = NUV_AudioStreamGet(s, out.data(), int(out.size() * 2));
    ASSERT_GT(n, 0);
    for (int i = 0; i < n / 2; ++i) ASSERT_EQ(out[size_t(i)], 0) << i;
    NUV_FreeAudioStream(s);
}

TEST(AudioStream, Errors) {
    // The error text is read straight after each failing creation, before another call can replace
    // it.
    EXPECT_EQ(NUV_NewAudioStream(NUV_AUDIO_S16, 0, 44100, NUV_AUDIO_S16, 2, 44100), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'src_channels' is invalid");
    EXPECT_EQ(NUV_NewAudioStream(NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 0, 44100), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'dst_channels' is invalid");
    EXPECT_EQ(NUV_NewAudioStream(NUV_AUDIO_S16, 2, 0, NUV_AUDIO_S16, 2, 44100), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Source rate is equal to or less than zero");
    EXPECT_EQ(NUV_NewAudioStream(0x0018, 2, 44100, NUV_AUDIO_S16, 2, 48000), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Invalid source format");

    NUV_AudioStream* s = NUV_NewAudioStream(NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_F32, 2, 48000);
    ASSERT_NE(s, nullptr);
    char buf[16] = {};
    // A source frame is 4 bytes and a destination frame 8, so 3 bytes are a partial frame on both
    // sides.
    EXPECT_EQ(NUV_AudioStreamPut(s, buf, 3), -1);
    EXPECT_STREQ(NUV_GetError(), "Can't add partial sample frames");
    EXPECT_EQ(NUV_AudioStreamGet(s, buf, 3), -1);
    EXPECT_STREQ(NUV_GetError(), "Can't request partial sample frames");
    // Zero bytes are a valid request in both directions and succeed without doing anything.
    EXPECT_EQ(NUV_AudioStreamPut(s, buf, 0), 0);
    EXPECT_EQ(NUV_AudioStreamGet(s, buf, 0), 0);
    EXPECT_EQ(NUV_AudioStreamPut(s, nullptr, 4), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'buf' is invalid");
    EXPECT_EQ(NUV_AudioStreamPut(nullptr, buf, 4), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'stream' is invalid");
    EXPECT_EQ(NUV_AudioStreamFlush(nullptr), -1);
    // Available reports 0 for a missing stream, where Put and Flush report -1, so a loop on "more
    // than 0" simply ends.
    EXPECT_EQ(NUV_AudioStreamAvailable(nullptr), 0);
    NUV_AudioStreamClear(nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'stream' is invalid");
    NUV_FreeAudioStream(s);
    // Freeing a null stream must be harmless.
    NUV_FreeAudioStream(nullptr);
}

}  // namespace

namespace {

// With "NUV_AUDIO_RESAMPLING_MODE" set, streams resample through the
// library's streaming state; the output must still be the sine, at the
// new rate, in full.
TEST(AudioStream, LibraryResamplerStream) {
    // The library is loaded before the stream is created, so that the stream picks it up for its
    // resampling.
    NUV_SetHint("NUV_AUDIO_RESAMPLING_MODE", "medium");
    nuv::audio::load_resampler_library();
    if (!nuv::audio::resampler_library_available()) {
        NUV_ResetHint("NUV_AUDIO_RESAMPLING_MODE");
        GTEST_SKIP() << "libsamplerate is not installed for this target";
    }
    NUV_AudioStream* s = NUV_NewAudioStream(NUV_AUDIO_F32, 1, 44100, NUV_AUDIO_F32, 1, 48000);
    ASSERT_NE(s, nullptr) << NUV_GetError();
    std::vector<float> in(44100);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / 44100));
    // Pieces of 1000 frames, 44 full ones and a last one of 100, make the library carry its state
    // from one Put to the next.
    for (size_t pos = 0; pos < in.size(); pos += 1000) {
        const size_t n = std::min<size_t>(1000, in.size() - pos);
        ASSERT_EQ(NUV_AudioStreamPut(s, in.data() + pos, int(n * 4)), 0) << NUV_GetError();
    }
    ASSERT_EQ(NUV_AudioStreamFlush(s), 0);
    std::vector<float> out(60000);
    const int frames = NUV_AudioStreamGet(s, out.data(), int(out.size() * 4)) / 4;
    // The stream goes before the library is unloaded, because its resampling state belongs to the
    // library. The samples read below are already in out.
    NUV_FreeAudioStream(s);
    nuv::audio::unload_resampler_library();
    NUV_ResetHint("NUV_AUDIO_RESAMPLING_MODE");
    // One percent of slack, 480 frames, for the library's own handling of start and end.
    EXPECT_NEAR(frames, 48000, 480);
    // The library delays its output; compare the level, not the phase.
    double power = 0;
    // A tenth of a second is left out at both ends. The 38400 frames between hold exactly 800
    // periods of 48 frames, so the mean power does not depend on where the delayed sine starts.
    for (int i = 4800; i < 43200; ++i) power += double(out[size_t(i)]) * out[size_t(i)];
    EXPECT_NEAR(power / (43200 - 4800), 0.125, 0.005);  // 0.5^2 / 2
}

}  // namespace
