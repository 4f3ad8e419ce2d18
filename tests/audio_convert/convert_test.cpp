// Conversion plans against the reference arithmetic: every format pair,
// every channel pair, the plan bookkeeping and the planning errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "NUV_audio.h"
#include "NUV_error.h"
#include "audio/convert.h"
#include "reference.h"

namespace {

// Runs conversion plans from build to result and compares each output sample with the slow model
// in namespace ref. A plan is built from source and destination descriptions, then given a buffer
// and a byte length, and the conversion works in place in that buffer, which therefore needs len
// times len_mult bytes. Further tests look at the plan's own fields and at the error texts. The
// last three go below the plans and call the sample converters directly, with the plain set as the
// yardstick for the vector sets.
constexpr NUV_AudioFormat kFormats[] = {
    NUV_AUDIO_U8,     NUV_AUDIO_S8,     NUV_AUDIO_U16LSB, NUV_AUDIO_S16LSB, NUV_AUDIO_U16MSB,
    NUV_AUDIO_S16MSB, NUV_AUDIO_S32LSB, NUV_AUDIO_S32MSB, NUV_AUDIO_F32LSB, NUV_AUDIO_F32MSB,
};

// Random bytes for integer formats; for float, values spread over and
// beyond full scale, with the exact limits included.
std::vector<uint8_t> random_samples(NUV_AudioFormat f, size_t samples, std::mt19937& rng) {
    const int bytes = NUV_AUDIO_BITSIZE(f) / 8;
    std::vector<uint8_t> out(samples * size_t(bytes));
    if (!NUV_AUDIO_ISFLOAT(f)) {
        for (auto& b : out) b = uint8_t(rng());
        return out;
    }
    // The range passes full scale on both sides, so that some samples take the limiting branches
    // and others the scaling ones.
    std::uniform_real_distribution<float> dist(-1.2f, 1.2f);
    const float specials[] = {1.0f, -1.0f, 0.999f, -0.999f, 0.0f, 0.99999994f, -0.99999994f};
    for (size_t i = 0; i < samples; ++i) {
        // The first seven samples are the fixed edge values, so a caller has to ask for at least
        // seven to cover them all. 0.99999994f is the largest float below 1.
        const float x = i < 7 ? specials[i] : dist(rng);
        ref::from_float(f, x, &out[i * size_t(bytes)]);
    }
    return out;
}

std::string format_name(NUV_AudioFormat f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", f);
    return buf;
}

TEST(AudioConvert, EveryFormatPairMatchesTheReference) {
    std::mt19937 rng(1234);
    const size_t samples = 1003;  // not a multiple of any vector step
    for (NUV_AudioFormat src : kFormats) {
        for (NUV_AudioFormat dst : kFormats) {
            SCOPED_TRACE(format_name(src) + " -> " + format_name(dst));
            const auto input = random_samples(src, samples, rng);
            NUV_AudioCVT cvt;
            // Zero is accepted as well as a positive result, because the loop includes pairs with
            // equal formats, where there is nothing to convert.
            ASSERT_GE(NUV_BuildAudioCVT(&cvt, src, 1, 44100, dst, 1, 44100), 0) << NUV_GetError();
            // The output replaces the input from the front of the same buffer, so it is sized for
            // the growth: U8 to F32 turns 1003 bytes into 4012.
            std::vector<uint8_t> buf(input.size() * size_t(cvt.len_mult));
            std::memcpy(buf.data(), input.data(), input.size());
            cvt.buf = buf.data();
            cvt.len = int(input.size());
            ASSERT_EQ(NUV_ConvertAudio(&cvt), 0);
            const int sb = NUV_AUDIO_BITSIZE(src) / 8, db = NUV_AUDIO_BITSIZE(dst) / 8;
            ASSERT_EQ(cvt.len_cvt, int(samples) * db);
            // The reported length has to agree with the ratio in the plan, also when shrinking:
            // S32 to U8 has 4012 * 0.25 = 1003.
            EXPECT_EQ(cvt.len_cvt, int(cvt.len * cvt.len_ratio));
            for (size_t i = 0; i < samples; ++i) {
                uint8_t want[4];
                // The float route would not be exact here. S16 1000 becomes 1000 / 32768, and
                // scaling back by 32767 gives 999.97, which truncates to 999.
                if ((src & ~NUV_AUDIO_MASK_ENDIAN) == (dst & ~NUV_AUDIO_MASK_ENDIAN)) {
                    // Same type: a pure byte-order change, no float trip.
                    for (int b = 0; b < db; ++b) {
                        // With different byte orders the index runs from the other end, so the S16
                        // bytes 34 12 are expected as 12 34.
                        want[b] = input[i * size_t(sb) + size_t(src == dst ? b : db - 1 - b)];
                    }
                } else {
                    ref::from_float(dst, ref::to_float(src, &input[i * size_t(sb)]), want);
                }
                // Comparing bytes rather than values also checks the byte order of float output
                // and the sign of a zero.
                ASSERT_EQ(0, std::memcmp(want, &buf[i * size_t(db)], size_t(db))) << "sample " << i;
            }
        }
    }
}

TEST(AudioConvert, EveryChannelPairMatchesTheReference) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    const size_t frames = 517;
    for (int src = 1; src <= 8; ++src) {
        for (int dst = 1; dst <= 8; ++dst) {
            // Equal counts would give an empty plan with result 0, while the build below has to
            // return 1.
            if (src == dst) continue;
            SCOPED_TRACE(std::to_string(src) + " -> " + std::to_string(dst));
            std::vector<float> input(frames * size_t(src));
            for (auto& x : input) x = dist(rng);
            NUV_AudioCVT cvt;
            // Format and rate are the same on both sides, so any difference in the samples comes
            // from the channel step alone.
            ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_F32, uint8_t(src), 48000, NUV_AUDIO_F32,
                                        uint8_t(dst), 48000), 1) << NUV_GetError();
            std::vector<float> buf(input.size() * size_t(cvt.len_mult));
            std::memcpy(buf.data(), input.data(), input.size() * 4);
            cvt.buf = reinterpret_cast<uint8_t*>(buf.data());
            // Lengths in the plan count bytes, not samples or frames, hence the factor 4 for float
            // here and in the check on len_cvt.
            cvt.len = int(input.size() * 4);
            ASSERT_EQ(NUV_ConvertAudio(&cvt), 0);
            ASSERT_EQ(cvt.len_cvt, int(frames) * dst * 4);
            const auto want = ref::mix(src, dst, input);
            for (size_t i = 0; i < want.size(); ++i) {
                // The floats must be equal to the last bit of rounding, which makes the order of
                // additions in the mixing rules part of what is tested.
                ASSERT_EQ(want[i], buf[i]) << "frame " << i / size_t(dst) << " channel " << i % size_t(dst);
            }
        }
    }
}

TEST(AudioConvert, PlansKeepTheirBookkeeping) {
    NUV_AudioCVT cvt;
    // A byte swap keeps the size, so one filter and a multiplier of 1 are enough. The null entry
    // after the filter marks the end of the list.
    ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_S16LSB, 2, 44100, NUV_AUDIO_S16MSB, 2, 44100), 1);
    EXPECT_EQ(cvt.needed, 1);
    EXPECT_EQ(cvt.len_mult, 1);
    EXPECT_NE(cvt.filters[0], nullptr);
    EXPECT_EQ(cvt.filters[1], nullptr);

    ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_U8, 1, 11025, NUV_AUDIO_S16LSB, 2, 22050), 1);
    // The room the buffer needs and the growth of the data are separate figures. The data grows 8
    // times, twice each for sample width, channels and rate, yet the buffer must be 32 times the
    // input.
    EXPECT_EQ(cvt.len_mult, 32);
    EXPECT_DOUBLE_EQ(cvt.len_ratio, 8.0);
    EXPECT_DOUBLE_EQ(cvt.rate_incr, 2.0);
    EXPECT_EQ(cvt.filter_index, 4);
    // These two slots carry the source and destination rates cast to pointers. They are numbers,
    // not functions, and must not be called as filters.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cvt.filters[8]), 11025u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cvt.filters[9]), 22050u);

    // Nothing to do for identical descriptions; a big-endian 8-bit code is
    // not one of the ten formats.
    EXPECT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 2, 44100), 0);
    EXPECT_EQ(cvt.needed, 0);
    EXPECT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_U8, 2, 44100, NUV_AUDIO_U8 | NUV_AUDIO_MASK_ENDIAN, 2, 44100), -1);

    // The plan runs end to end: U8 mono 11025 to S16 stereo 22050.
    std::vector<uint8_t> buf(1000 * 32, 0x80);
    // Built again because the calls above reused cvt and the last of them failed.
    ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_U8, 1, 11025, NUV_AUDIO_S16LSB, 2, 22050), 1);
    cvt.buf = buf.data();
    cvt.len = 1000;
    ASSERT_EQ(NUV_ConvertAudio(&cvt), 0);
    // 1000 mono frames become 2000 at twice the rate, with two channels of two bytes each, 8000
    // bytes in all. The U8 input 0x80 is exact silence, 128 / 128 - 1 = 0, so each output sample
    // can be required to be zero.
    EXPECT_EQ(cvt.len_cvt, 2000 * 2 * 2);
    for (int i = 0; i < cvt.len_cvt / 2; ++i) {
        ASSERT_EQ(reinterpret_cast<int16_t*>(buf.data())[i], 0) << i;
    }
}

TEST(AudioConvert, PlanningErrors) {
    // Each row spoils one part of a valid request, except the last three, which pair a rate change
    // with an odd channel count above one. Counts are held as int and narrowed to uint8_t at the
    // call.
    struct Case {
        NUV_AudioFormat sf;
        int sc, sr;
        NUV_AudioFormat df;
        int dc, dr;
        const char* message;
    } cases[] = {
        {0x0018, 2, 44100, NUV_AUDIO_S16, 2, 44100, "Invalid source format"},
        {NUV_AUDIO_S16, 2, 44100, 0x0018, 2, 44100, "Invalid destination format"},
        {NUV_AUDIO_S16, 9, 44100, NUV_AUDIO_S16, 2, 44100, "Invalid source channels"},
        {NUV_AUDIO_S16, 0, 44100, NUV_AUDIO_S16, 2, 44100, "Invalid source channels"},
        {NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 9, 44100, "Invalid destination channels"},
        {NUV_AUDIO_S16, 2, 0, NUV_AUDIO_S16, 2, 44100, "Source rate is equal to or less than zero"},
        {NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 2, -1, "Destination rate is equal to or less than zero"},
        {NUV_AUDIO_S16, 2, 4194303, NUV_AUDIO_S16, 2, 44100, "Source rate is too high"},
        {NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 2, 4194303, "Destination rate is too high"},
        {NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 3, 48000, "No conversion available for these rates"},
        {NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 5, 48000, "No conversion available for these rates"},
        {NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_S16, 7, 48000, "No conversion available for these rates"},
    };
    for (const Case& c : cases) {
        NUV_AudioCVT cvt;
        EXPECT_EQ(NUV_BuildAudioCVT(&cvt, c.sf, uint8_t(c.sc), c.sr, c.df, uint8_t(c.dc), c.dr), -1);
        EXPECT_STREQ(NUV_GetError(), c.message);
    }
    EXPECT_EQ(NUV_BuildAudioCVT(nullptr, NUV_AUDIO_S16, 2, 1, NUV_AUDIO_S16, 2, 1), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'cvt' is invalid");

    NUV_AudioCVT cvt;
    // The plan has to be a working one that needs a conversion, so that the failure below can be
    // put down to the null buffer.
    ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_S16, 2, 44100, NUV_AUDIO_F32, 2, 44100), 1);
    cvt.buf = nullptr;
    EXPECT_EQ(NUV_ConvertAudio(&cvt), -1);
    EXPECT_STREQ(NUV_GetError(), "No buffer allocated for conversion");
}

TEST(AudioConvert, FullScaleEdgesOfTheEightBitFormats) {
    // Full scale is matched before scaling and the rest is truncated toward zero. So 0.999 in U8
    // is 1.999 * 127 = 253.87, giving 253, and -0.5 in S8 is -63.5, giving -63 and not -64.
    struct Case { float x; NUV_AudioFormat f; uint8_t want; } cases[] = {
        {1.0f, NUV_AUDIO_S8, 127}, {1.0f, NUV_AUDIO_U8, 255}, {0.999f, NUV_AUDIO_U8, 253},
        {-1.0f, NUV_AUDIO_U8, 0}, {-1.0f, NUV_AUDIO_S8, 0x80}, {-0.5f, NUV_AUDIO_S8, uint8_t(-63)},
    };
    for (const Case& c : cases) {
        NUV_AudioCVT cvt;
        ASSERT_EQ(NUV_BuildAudioCVT(&cvt, NUV_AUDIO_F32, 1, 8000, c.f, 1, 8000), 1);
        float sample = c.x;
        // The float's own four bytes serve as the buffer, which is enough because the single
        // output byte lands on the first of them.
        cvt.buf = reinterpret_cast<uint8_t*>(&sample);
        cvt.len = 4;
        ASSERT_EQ(NUV_ConvertAudio(&cvt), 0);
        EXPECT_EQ(cvt.len_cvt, 1);
        EXPECT_EQ(cvt.buf[0], c.want) << c.x;
    }
}

// The vector sets this build has (NEON on ARM, SSE2 on x86 hosts).
std::vector<std::pair<const char*, const nuv::audio::SampleConverters*>> vector_sets() {
    std::vector<std::pair<const char*, const nuv::audio::SampleConverters*>> sets;
    // A null pointer means the build lacks that set. With neither present the list is empty: the
    // comparison with plain skips itself, and the in-place test still runs the plain set.
    if (const auto* neon = nuv::audio::neon_converters()) sets.emplace_back("neon", neon);
    if (const auto* sse2 = nuv::audio::sse2_converters()) sets.emplace_back("sse2", sse2);
    return sets;
}

// The vector converters must give exactly the plain values, from any
// start offset and for any length (heads and tails use the plain rule).
TEST(AudioConvert, VectorConvertersMatchPlain) {
    const auto sets = vector_sets();
    if (sets.empty()) GTEST_SKIP() << "built without a vector form";
    const nuv::audio::SampleConverters& plain = nuv::audio::plain_converters();
    // The name neon stands for whichever set is being tested, SSE2 included.
    for (const auto& [name, neon] : sets) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.3f, 1.3f);
    // The lengths cover no samples at all, a single one, both sides of 16, and longer runs with
    // and without a remainder.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 63u, 1000u}) {
        // The offset moves only the 8-bit sources. The wider ones are copied into typed vectors
        // below, since an odd offset would misalign them.
        for (size_t offset : {0u, 1u, 3u}) {
            SCOPED_TRACE(std::string(name) + " n " + std::to_string(n) + " offset " + std::to_string(offset));
            std::vector<uint8_t> raw(n * 4 + 8);
            for (auto& b : raw) b = uint8_t(rng());
            std::vector<float> f(n + 1);
            for (auto& x : f) x = dist(rng);
            if (n > 5) {
                f[0] = 1.0f; f[1] = -1.0f; f[2] = 0.99999994f; f[3] = -0.99999994f;
                // The NaN has no natural integer value; what counts is that both forms turn it
                // into the same one.
                f[4] = std::nanf("");
                f[5] = -std::numeric_limits<float>::infinity();
            }
            if (n > 10) {
                // Far outside full scale, where truncation alone overflows.
                f[6] = std::numeric_limits<float>::infinity();
                // 3e9 does not fit a 32-bit integer, while 70000 does but overflows 16 bits, so
                // the two probe different narrowing steps.
                f[7] = 3e9f; f[8] = -3e9f; f[9] = 70000.0f; f[10] = -1.00001f;
            }
            // Into float.
            {
                // The spare element past n starts as zero in both vectors and is compared too, so
                // a stray nonzero write just past the end shows up. It also gives n = 0 real
                // storage.
                std::vector<float> a(n + 1), b(n + 1);
                plain.s8_to_f32(a.data(), reinterpret_cast<int8_t*>(raw.data() + offset), n);
                neon->s8_to_f32(b.data(), reinterpret_cast<int8_t*>(raw.data() + offset), n);
                EXPECT_EQ(a, b);
                plain.u8_to_f32(a.data(), raw.data() + offset, n);
                neon->u8_to_f32(b.data(), raw.data() + offset, n);
                EXPECT_EQ(a, b);
                std::vector<int16_t> s16(n + 1);
                std::memcpy(s16.data(), raw.data(), n * 2);
                plain.s16_to_f32(a.data(), s16.data(), n);
                neon->s16_to_f32(b.data(), s16.data(), n);
                EXPECT_EQ(a, b);
                plain.u16_to_f32(a.data(), reinterpret_cast<uint16_t*>(s16.data()), n);
                neon->u16_to_f32(b.data(), reinterpret_cast<uint16_t*>(s16.data()), n);
                EXPECT_EQ(a, b);
                std::vector<int32_t> s32(n + 1);
                std::memcpy(s32.data(), raw.data(), n * 4);
                plain.s32_to_f32(a.data(), s32.data(), n);
                neon->s32_to_f32(b.data(), s32.data(), n);
                EXPECT_EQ(a, b);
            }
            // Out of float.
            {
                std::vector<int8_t> a8(n + 1), b8(n + 1);
                plain.f32_to_s8(a8.data(), f.data(), n);
                neon->f32_to_s8(b8.data(), f.data(), n);
                EXPECT_EQ(a8, b8);
                std::vector<uint8_t> au(n + 1), bu(n + 1);
                plain.f32_to_u8(au.data(), f.data(), n);
                neon->f32_to_u8(bu.data(), f.data(), n);
                EXPECT_EQ(au, bu);
                std::vector<int16_t> a16(n + 1), b16(n + 1);
                plain.f32_to_s16(a16.data(), f.data(), n);
                neon->f32_to_s16(b16.data(), f.data(), n);
                EXPECT_EQ(a16, b16);
                std::vector<uint16_t> au16(n + 1), bu16(n + 1);
                plain.f32_to_u16(au16.data(), f.data(), n);
                neon->f32_to_u16(bu16.data(), f.data(), n);
                EXPECT_EQ(au16, bu16);
                std::vector<int32_t> a32(n + 1), b32(n + 1);
                plain.f32_to_s32(a32.data(), f.data(), n);
                neon->f32_to_s32(b32.data(), f.data(), n);
                EXPECT_EQ(a32, b32);
            }
        }
    }
    }
}

// Every converter of every set, run in place over one buffer as a plan
// runs it, against the plain form into a separate buffer. The lengths
// reach past the pieces the in-place walks work in.
TEST(AudioConvert, InPlaceRunsMatchSeparateBuffers) {
    using nuv::audio::SampleConverters;
    auto sets = vector_sets();
    // The plain set is tested too: its in-place run has to agree with its own run into a separate
    // buffer.
    sets.emplace_back("plain", &nuv::audio::plain_converters());
    const SampleConverters& plain = nuv::audio::plain_converters();
    for (const auto& [name, conv] : sets) {
        for (size_t n : {17u, 255u, 256u, 257u, 1000u, 4099u}) {
            const unsigned seed = unsigned(n);
            SCOPED_TRACE(std::string(name) + " n " + std::to_string(n) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            std::vector<uint8_t> raw(n * 4);
            for (auto& b : raw) b = uint8_t(rng());
            std::uniform_real_distribution<float> dist(-1.3f, 1.3f);
            std::vector<float> f(n);
            for (auto& x : f) x = dist(rng);
            // Edge values sit at both ends of the run, because a walk may handle its first and
            // last samples apart from the middle. The indices need n of at least 3.
            f[0] = 1.0f; f[1] = -1.0f; f[2] = std::nanf(""); f[n - 1] = -1.0f;

            // Takes a pointer to one converter member and applies it twice: from raw into want,
            // then over buf onto itself. The type of typed_src supplies the source type, and bytes
            // is the packed size of n such samples.
            auto into = [&](auto fn, auto* typed_src, size_t bytes) {
                std::vector<float> want(n), buf(n);
                (plain.*fn)(want.data(), typed_src, n);
                std::memcpy(buf.data(), raw.data(), bytes);
                using Src = std::remove_pointer_t<decltype(typed_src)>;
                (conv->*fn)(buf.data(), reinterpret_cast<Src*>(buf.data()), n);
                EXPECT_EQ(want, buf);
            };
            into(&SampleConverters::s8_to_f32, reinterpret_cast<int8_t*>(raw.data()), n);
            into(&SampleConverters::u8_to_f32, raw.data(), n);
            into(&SampleConverters::s16_to_f32, reinterpret_cast<int16_t*>(raw.data()), n * 2);
            into(&SampleConverters::u16_to_f32, reinterpret_cast<uint16_t*>(raw.data()), n * 2);
            into(&SampleConverters::s32_to_f32, reinterpret_cast<int32_t*>(raw.data()), n * 4);

            // The mirror of into for output from float. The null pointers passed as typed_dst only
            // carry the destination type and are never read.
            auto out = [&](auto fn, auto* typed_dst) {
                using Dst = std::remove_pointer_t<decltype(typed_dst)>;
                std::vector<Dst> want(n);
                (plain.*fn)(want.data(), f.data(), n);
                // A fresh copy for each converter, since the run overwrites it and f is still
                // needed by the calls that follow.
                std::vector<float> buf = f;
                (conv->*fn)(reinterpret_cast<Dst*>(buf.data()), buf.data(), n);
                // Only the packed results at the front are compared; with narrower types the rest
                // of buf still holds old floats.
                EXPECT_EQ(0, std::memcmp(want.data(), buf.data(), n * sizeof(Dst)));
            };
            out(&SampleConverters::f32_to_s8, static_cast<int8_t*>(nullptr));
            out(&SampleConverters::f32_to_u8, static_cast<uint8_t*>(nullptr));
            out(&SampleConverters::f32_to_s16, static_cast<int16_t*>(nullptr));
            out(&SampleConverters::f32_to_u16, static_cast<uint16_t*>(nullptr));
            out(&SampleConverters::f32_to_s32, static_cast<int32_t*>(nullptr));
        }
    }
}

// In place, as a plan runs them: the backwards walk into float must not
// read a sample it already overwrote.
TEST(AudioConvert, InPlaceGrowthIsSafe) {
    std::mt19937 rng(3);
    std::vector<int16_t> src(333);
    for (auto& s : src) s = int16_t(rng());
    std::vector<float> buf(src.size());
    // The samples are packed into the first half of buf. Going forward, output 1 would fill bytes
    // 4 to 7, where samples 2 and 3 still wait to be read, so the walk has to start at the end.
    std::memcpy(buf.data(), src.data(), src.size() * 2);
    nuv::audio::active_converters().s16_to_f32(buf.data(), reinterpret_cast<int16_t*>(buf.data()), src.size());
    // Exact equality is fair here: a 16-bit integer fits a float exactly, and dividing by a power
    // of two loses nothing.
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(buf[i], float(src[i]) / 32768.0f) << i;
}

}  // namespace
