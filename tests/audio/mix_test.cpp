// Mixing against a plain per-sample reference over seeded random buffers,
// plus the worked saturation examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "NUV.h"

namespace {

// Checks the library's mixer, which adds a volume-scaled source into a destination buffer, against
// a slow model that takes one sample at a time. reference_mix decodes both samples with
// get_sample, computes in 64-bit integers or in float, limits the sum and writes it back with
// put_sample. The first test gives both mixers the same random buffers and compares the bytes; the
// other two pin worked results and error texts. Mixing overwrites the destination, so the expected
// buffer has to be copied before the library runs.
int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Reads and writes one sample of any integer format as a 64-bit value.
int64_t get_sample(const uint8_t* p, NUV_AudioFormat format) {
    const int bytes = NUV_AUDIO_BITSIZE(format) / 8;
    uint64_t raw = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = NUV_AUDIO_ISBIGENDIAN(format) ? 8 * (bytes - 1 - i) : 8 * i;
        raw |= uint64_t{p[i]} << shift;
    }
    // Sign extension by hand: with the top bit set, subtracting two to the power of the width
    // gives the negative value, so the S8 byte 0xFF reads as 255 - 256 = -1.
    if (NUV_AUDIO_ISSIGNED(format) && (raw >> (bytes * 8 - 1)) & 1) {
        return static_cast<int64_t>(raw) - (int64_t{1} << (bytes * 8));
    }
    return static_cast<int64_t>(raw);
}

void put_sample(uint8_t* p, NUV_AudioFormat format, int64_t v) {
    const int bytes = NUV_AUDIO_BITSIZE(format) / 8;
    const uint64_t raw = static_cast<uint64_t>(v);
    for (int i = 0; i < bytes; ++i) {
        const int shift = NUV_AUDIO_ISBIGENDIAN(format) ? 8 * (bytes - 1 - i) : 8 * i;
        // Only the low bytes are kept, which leaves negative values in two's complement: -2 in
        // big-endian S16 is stored as FF FE.
        p[i] = static_cast<uint8_t>(raw >> shift);
    }
}

void reference_mix(uint8_t* dst, const uint8_t* src, NUV_AudioFormat format, uint32_t len, int volume) {
    const int bytes = NUV_AUDIO_BITSIZE(format) / 8;
    const int bits = bytes * 8;
    for (uint32_t i = 0; i + bytes <= len; i += bytes) {
        if (NUV_AUDIO_ISFLOAT(format)) {
            float s, d;
            // Without the signed flag get_sample returns the bare bit pattern, still in the
            // format's byte order, ready to be copied into a float.
            uint32_t sr = static_cast<uint32_t>(get_sample(src + i, format & ~NUV_AUDIO_MASK_SIGNED));
            uint32_t dr = static_cast<uint32_t>(get_sample(dst + i, format & ~NUV_AUDIO_MASK_SIGNED));
            std::memcpy(&s, &sr, 4);
            std::memcpy(&d, &dr, 4);
            float out = d + s * static_cast<float>(volume) * (1.0f / 128);
            out = std::fmax(-3.4028235e38f, std::fmin(3.4028235e38f, out));
            std::memcpy(&dr, &out, 4);
            put_sample(dst + i, format & ~NUV_AUDIO_MASK_SIGNED, dr);
            continue;
        }
        const int64_t s = get_sample(src + i, format);
        const int64_t d = get_sample(dst + i, format);
        int64_t out;
        if (NUV_AUDIO_ISSIGNED(format)) {
            int64_t scaled = s * volume / 128;
            if (bits < 32) {  // truncated to the sample width
                // Up to volume 128 the scaled value already fits and this changes nothing. Above
                // that it wraps: S8 100 at volume 256 scales to 200 and reads back as -56. Taking
                // the low bytes first relies on a little-endian host.
                scaled = get_sample(reinterpret_cast<uint8_t*>(&scaled), format & ~NUV_AUDIO_MASK_ENDIAN);
            }
            out = clamp64(scaled + d, -(int64_t{1} << (bits - 1)), (int64_t{1} << (bits - 1)) - 1);
        } else {
            const int64_t bias = int64_t{1} << (bits - 1);
            // Unsigned silence is the middle value, so volume scales the distance from it. Both
            // operands then carry the bias and the sum drops one: U8 250 into 250 at 128 gives 250
            // + 250 - 128 = 372, held to 255.
            const int64_t scaled = ((s - bias) * volume / 128 + bias) & ((int64_t{1} << bits) - 1);
            out = clamp64(scaled + d - bias, 0, (int64_t{1} << bits) - 1);
        }
        put_sample(dst + i, format, out);
    }
}

TEST(MixAudio, MatchesTheReferenceForEveryFormat) {
    const NUV_AudioFormat formats[] = {NUV_AUDIO_U8,     NUV_AUDIO_S8,     NUV_AUDIO_U16LSB,
                                       NUV_AUDIO_U16MSB, NUV_AUDIO_S16LSB, NUV_AUDIO_S16MSB,
                                       NUV_AUDIO_S32LSB, NUV_AUDIO_S32MSB, NUV_AUDIO_F32LSB,
                                       NUV_AUDIO_F32MSB};
    const unsigned seed = 4242;
    std::mt19937 rng(seed);
    for (NUV_AudioFormat format : formats) {
        for (int volume : {1, 33, 64, 127, 128}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " format 0x" << std::hex << format
                                            << std::dec << " volume " << volume);
            std::vector<uint8_t> src(256), dst(256);
            for (auto& b : src) b = static_cast<uint8_t>(rng());
            for (auto& b : dst) b = static_cast<uint8_t>(rng());
            if (NUV_AUDIO_ISFLOAT(format)) {  // keep to finite values near full scale
                for (size_t i = 0; i < 256; i += 4) {
                    for (auto* buf : {&src, &dst}) {
                        // Steps of a thousandth from -2.0 to 2.0, so sums may pass full scale but
                        // stay far from the float limit.
                        const float v = static_cast<float>(static_cast<int>(rng() % 4001) - 2000) / 1000.0f;
                        uint32_t raw;
                        std::memcpy(&raw, &v, 4);
                        put_sample(buf->data() + i, format & ~NUV_AUDIO_MASK_SIGNED, raw);
                    }
                }
            }
            std::vector<uint8_t> want = dst;
            reference_mix(want.data(), src.data(), format, 256, volume);
            NUV_MixAudioFormat(dst.data(), src.data(), format, 256, volume);
            ASSERT_EQ(dst, want);
        }
    }
}

TEST(MixAudio, SaturatesAndIgnoresVolumeZero) {
    // The second case shows scaling without saturation: 30000 at volume 64 halves to 15000, and
    // adding 10000 gives 25000.
    struct Case {
        int16_t src, dst;
        int volume;
        int16_t want;
    } cases[] = {{30000, 30000, 128, 32767}, {30000, 10000, 64, 25000}, {-30000, -30000, 128, -32768},
                 {1000, 1000, 0, 1000}};
    for (const Case& c : cases) {
        int16_t dst = c.dst;
        NUV_MixAudioFormat(reinterpret_cast<uint8_t*>(&dst), reinterpret_cast<const uint8_t*>(&c.src),
                           NUV_AUDIO_S16LSB, 2, c.volume);
        EXPECT_EQ(dst, c.want) << c.src << " into " << c.dst << " at " << c.volume;
    }
    uint8_t u8_dst[2] = {250, 5}, u8_src[2] = {250, 5};
    NUV_MixAudioFormat(u8_dst, u8_src, NUV_AUDIO_U8, 2, 128);
    EXPECT_EQ(u8_dst[0], 255);
    EXPECT_EQ(u8_dst[1], 0);
}

TEST(MixAudio, UnknownFormatAndMissingDevice) {
    uint8_t dst[4] = {1, 2, 3, 4}, src[4] = {9, 9, 9, 9};
    // The outcome is read from the stored error text, so it is cleared first to keep an earlier
    // message from passing for this one.
    NUV_ClearError();
    NUV_MixAudioFormat(dst, src, 0x0018, 4, 128);
    EXPECT_STREQ(NUV_GetError(), "NUV_MixAudioFormat(): unknown audio format");
    EXPECT_EQ(dst[0], 1);
    NUV_ClearError();
    NUV_MixAudio(dst, src, 4, 128);  // no device 1 is open
    EXPECT_STREQ(NUV_GetError(), "Invalid audio device ID");
    EXPECT_EQ(dst[3], 4);
    NUV_MixAudioFormat(nullptr, src, NUV_AUDIO_S16LSB, 4, 128);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'dst' is invalid");
}

}  // namespace
