// Hand-built files: each damage against each truncation and fact setting,
// with the documented error or the documented partial load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "NUV_hints.h"
#include "wav_util.h"

namespace {

using namespace wavtest;

// Builds small WAV files in memory, spoils a chosen part, and checks that the loader returns the
// expected audio or the exact error text. pcm16_stereo and ima_with_fact supply the base files;
// tests overwrite header bytes, cut data or declare a length that differs from the bytes present,
// then hand the result to wavtest::load. How lenient the loader is depends on global hints, so a
// HintGuard must be alive while load runs and gone before the next test relies on the defaults. A
// negative data_length declares the real size.
Bytes pcm16_stereo(size_t data_bytes, int64_t data_length = -1) {
    Bytes data(data_bytes);
    for (size_t i = 0; i < data_bytes; ++i) data[i] = uint8_t(i * 7);
    return riff(chunk("fmt ", fmt_body(1, 2, 44100, 4, 16)) + chunk("data", data, data_length));
}

// Holds the three WAVE hints for one scope. A null argument resets that hint instead of leaving it
// alone, so a guard also wipes what an earlier set left behind.
struct HintGuard {
    explicit HintGuard(const char* trunc = nullptr, const char* fact = nullptr, const char* riffsize = nullptr) {
        set("NUV_WAVE_TRUNCATION", trunc);
        set("NUV_WAVE_FACT_CHUNK", fact);
        set("NUV_WAVE_RIFF_CHUNK_SIZE", riffsize);
    }
    // Runs on an early return from a failed ASSERT too, so a broken case can't leak its hints into
    // the next one.
    ~HintGuard() {
        NUV_ResetHint("NUV_WAVE_TRUNCATION");
        NUV_ResetHint("NUV_WAVE_FACT_CHUNK");
        NUV_ResetHint("NUV_WAVE_RIFF_CHUNK_SIZE");
    }
    // Static so that a test can change a hint while its guard is alive; the guard's destructor
    // still resets it.
    static void set(const char* name, const char* v) {
        if (v) NUV_SetHint(name, v); else NUV_ResetHint(name);
    }
};

TEST(WavLoad, CanonicalPcm) {
    const Bytes file = pcm16_stereo(400);
    const Loaded r = load(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, NUV_AUDIO_S16LSB);
    EXPECT_EQ(r.spec.channels, 2);
    EXPECT_EQ(r.spec.freq, 44100);
    EXPECT_EQ(r.spec.samples, 4096);
    EXPECT_EQ(r.spec.size, 0u);
    // The audio starts at byte 44: 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the
    // data chunk's id and length.
    EXPECT_EQ(r.audio, Bytes(file.begin() + 44, file.end()));
    // The caller's stream must be left at the end of the file, here 44 + 400 = 444.
    EXPECT_EQ(r.end_pos, file.size());
}

// One damaged file under every truncation setting: what loads, or the error.
struct TruncCase {
    const char* name;
    Bytes file;
    // Null means that the hint is not set, which tests the default.
    const char* hint;
    int64_t audio_bytes;  // -1: must fail
    // Compared with a std::string, so it must not be null when audio_bytes is -1; otherwise it is
    // not read.
    const char* error;
};

std::vector<TruncCase> truncation_cases() {
    // 1001 bytes are 250 frames of 4 bytes and one byte over. The lenient settings drop that byte
    // and keep 1000.
    const Bytes odd = pcm16_stereo(1001);
    // The header declares 4000 bytes but only 400 follow, which is 100 whole frames, so nothing is
    // left over to drop.
    Bytes past_eof = pcm16_stereo(400, 4000);
    Bytes riff_short = pcm16_stereo(400);
    riff_short[4] = 20;  // RIFF size ends inside the fmt chunk
    std::vector<TruncCase> v;
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not deduce. An unknown value such as "bogus" has to act like no hint.
    for (const char* h : {(const char*)nullptr, "dropblock", "dropframe", "bogus"}) {
        v.push_back({"odd data", odd, h, 1000, nullptr});
        v.push_back({"data past eof", past_eof, h, 400, nullptr});
    }
    // Both strict settings refuse the partial frame that the lenient ones drop.
    for (const char* h : {"strict", "verystrict"}) {
        v.push_back({"odd data", odd, h, -1, "Truncated data chunk in WAVE file"});
    }
    // "strict" gets as far as reading the data and fails there, because fewer bytes arrive than
    // were declared.
    v.push_back({"data past eof", past_eof, "strict", -1, "Could not read data of WAVE data chunk"});
    // The data chunk also runs past the RIFF size, which "verystrict" sees first.
    v.push_back({"data past eof", past_eof, "verystrict", -1, "RIFF size truncates chunk"});
    v.push_back({"riff truncates chunk", riff_short, "verystrict", -1, "RIFF size truncates chunk"});
    // The same bytes load in full without a hint, so by default a RIFF size that is too small does
    // not limit the data.
    v.push_back({"riff truncates chunk", riff_short, nullptr, 400, nullptr});
    return v;
}

TEST(WavLoad, TruncationHints) {
    for (const TruncCase& c : truncation_cases()) {
        SCOPED_TRACE(std::string(c.name) + " hint " + (c.hint ? c.hint : "(none)"));
        // Lives for one pass of the loop, so the hint is set before load and reset before the next
        // case.
        HintGuard g(c.hint);
        const Loaded r = load(c.file);
        if (c.audio_bytes < 0) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.error);
        } else {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(int64_t(r.audio.size()), c.audio_bytes);
        }
    }
}

TEST(WavLoad, RiffSizeHints) {
    Bytes zero = pcm16_stereo(400);
    // Bytes 4 to 7 hold the RIFF size, which was 436 for this file: 4 for the form type, 24 for
    // the fmt chunk and 408 for the data chunk.
    zero[4] = zero[5] = zero[6] = zero[7] = 0;
    {
        // Without arguments the guard resets the three hints, so this block checks the default
        // handling of a zero size.
        HintGuard g;
        const Loaded r = load(zero);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.audio.size(), 400u);
    }
    for (const char* h : {"ignore", "maximum", "ignorezero"}) {
        HintGuard g(nullptr, nullptr, h);
        EXPECT_TRUE(load(zero).ok) << h;
    }
    // "force" takes the zero at its word. No chunk then lies inside the RIFF chunk, so the search
    // ends before it meets fmt.
    HintGuard g(nullptr, nullptr, "force");
    const Loaded r = load(zero);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Missing fmt chunk in WAVE file");
}

// Broken headers and formats, each with its own message.
TEST(WavLoad, BrokenHeaders) {
    // No guard is used in this test, so the expected messages are those of the default hints.
    const Bytes good = pcm16_stereo(64);
    const Bytes data = chunk("data", Bytes(64));
    // Puts a valid data chunk behind the fmt chunk under test, so that a missing data chunk can't
    // be the reason for the failure.
    auto with_fmt = [&](const Bytes& fmt) { return riff(chunk("fmt ", fmt) + data); };
    Bytes fmt_ext;  // extensible header of the wrong size
    fmt_ext = fmt_body(0xFFFE, 2, 44100, 4, 16);
    // Declares 10 extra bytes, where the complete extensible header below declares 22.
    put16(fmt_ext, 10);
    Bytes fmt_guid = fmt_body(0xFFFE, 2, 44100, 8, 32);
    // The extension takes 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
    // GUID. With the 16 basic bytes and the 2 of this length field the body is 40 bytes.
    put16(fmt_guid, 22); put16(fmt_guid, 32); put32(fmt_guid, 3);
    // The first three GUID fields are little-endian numbers, and the eight bytes after them stand
    // in the order the error text prints. The value 0x55 as a plain format tag gives the MPEG
    // message, but inside a GUID it is reported as unknown.
    put32(fmt_guid, 0x55); put16(fmt_guid, 0); put16(fmt_guid, 0x10);
    for (uint8_t b : {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) fmt_guid.push_back(b);
    // The rows also pin down limits and the order of checks. The rate 0x80000000 is 2147483648,
    // one above the limit. A 14-byte fmt passes the length check and fails only for its missing
    // bits field, while 12 bytes are too few. The three-channel MS ADPCM file lacks its extra
    // header as well, yet the channel count is reported, so that check comes first.
    struct Case { const char* name; Bytes file; const char* error; } cases[] = {
        {"empty", {}, "Could not read RIFF header"},
        {"4 bytes", Bytes(good.begin(), good.begin() + 4), "Could not read RIFF header"},
        {"no form type", Bytes(good.begin(), good.begin() + 10), "Could not read RIFF form type"},
        {"not wave", [&] { Bytes b = good; b[8] = 'X'; return b; }(), "RIFF form type is not WAVE (not a Waveform file)"},
        {"not riff", [&] { Bytes b = good; b[0] = 'X'; return b; }(), "Could not find RIFF or WAVE identifiers (not a Waveform file)"},
        {"header only", Bytes(good.begin(), good.begin() + 12), "Missing fmt chunk in WAVE file"},
        {"no data", riff(chunk("fmt ", fmt_body(1, 2, 44100, 4, 16))), "Missing data chunk in WAVE file"},
        {"fmt after data", riff(data + chunk("fmt ", fmt_body(1, 2, 44100, 4, 16))), "fmt chunk after data chunk in WAVE file"},
        {"tiny fmt", with_fmt(Bytes(12)), "Invalid WAVE fmt chunk length (too small)"},
        {"fmt past eof", riff(chunk("fmt ", Bytes(), 16)), "Missing data chunk in WAVE file"},
        {"no bits field", with_fmt([] { Bytes b = fmt_body(1, 2, 44100, 4, 16); b.resize(14); return b; }()),
         "Missing wBitsPerSample field in WAVE fmt chunk"},
        {"zero channels", with_fmt(fmt_body(1, 0, 44100, 4, 16)), "Invalid number of channels"},
        {"300 channels", with_fmt(fmt_body(1, 300, 44100, 4, 16)), "Number of channels exceeds limit of 255"},
        {"zero rate", with_fmt(fmt_body(1, 2, 0, 4, 16)), "Invalid sample rate"},
        {"huge rate", with_fmt(fmt_body(1, 2, 0x80000000u, 4, 16)), "Sample rate exceeds limit of 2147483647"},
        {"zero bits", with_fmt(fmt_body(1, 2, 44100, 4, 0)), "Invalid bits per sample"},
        {"12 bits", with_fmt(fmt_body(1, 2, 44100, 4, 12)), "12-bit PCM format not supported"},
        {"64-bit float", with_fmt(fmt_body(3, 2, 44100, 16, 64)), "64-bit IEEE floating-point format not supported"},
        {"absurd block align", with_fmt(fmt_body(1, 2, 44100, 3, 16)), "Unsupported block alignment"},
        {"huge block align", with_fmt(fmt_body(1, 2, 44100, 60000, 16)), "Unsupported block alignment"},
        {"alaw align", with_fmt(fmt_body(6, 2, 8000, 1, 8)), "Unsupported block alignment"},
        {"mulaw bits", with_fmt(fmt_body(7, 1, 8000, 1, 16)), "Invalid companded bits per sample of 16"},
        {"mpeg", with_fmt(fmt_body(0x55, 2, 44100, 1, 0)), "MPEG formats not supported"},
        {"unknown tag", with_fmt(fmt_body(0x1234, 2, 44100, 4, 16)), "Unknown WAVE format tag: 0x1234"},
        {"small extensible", with_fmt(fmt_ext), "Extensible WAVE header too small"},
        {"unknown guid", with_fmt(fmt_guid), "Unknown WAVE format GUID: 00000055-0000-0010-800000aa00389b71"},
        {"ima 3 bits", with_fmt(fmt_body(0x11, 1, 8000, 256, 3)), "3-bit IMA ADPCM currently not supported"},
        {"ima block", with_fmt(fmt_body(0x11, 2, 8000, 6, 4)), "Invalid IMA ADPCM block size (nBlockAlign)"},
        {"ms adpcm header", with_fmt(fmt_body(2, 1, 8000, 256, 4)), "Could not read MS ADPCM format header"},
        {"ms adpcm channels", with_fmt(fmt_body(2, 3, 8000, 256, 4)), "Invalid number of channels"},
    };
    for (const Case& c : cases) {
        const Loaded r = load(c.file);
        EXPECT_FALSE(r.ok) << c.name;
        // This also proves that the outputs were cleared: load presets the buffer and length to
        // junk and replaces the error with its own text if either is still set after a failure.
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

TEST(WavLoad, ChunksBeforeFmtAndOddSizes) {
    Bytes data(40, 0x11);
    // The 3-byte LIST and 5-byte abcd chunks are followed by a pad byte that their length does not
    // count. A reader that forgets to skip it would look for the next chunk id one byte too early.
    const Bytes file = riff(chunk("LIST", Bytes(3, 'x')) + chunk("junk", Bytes(0)) +
                            chunk("fmt ", fmt_body(1, 1, 8000, 1, 8)) + chunk("abcd", Bytes(5, 1)) +
                            chunk("data", data));
    const Loaded r = load(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, NUV_AUDIO_U8);
    EXPECT_EQ(r.audio, data);
    // An odd data chunk keeps its pad byte out of the audio.
    const Bytes odd = riff(chunk("fmt ", fmt_body(1, 1, 8000, 1, 8)) + chunk("data", Bytes(7, 0x22)) +
                           chunk("LIST", Bytes(4, 'y')));
    const Loaded o = load(odd);
    ASSERT_TRUE(o.ok) << o.error;
    // With one byte per frame, the 7 bytes are 7 whole frames and none may be dropped.
    EXPECT_EQ(o.audio, Bytes(7, 0x22));
}

TEST(WavLoad, ChunkLimitFromTheEnvironment) {
    Bytes chunks;
    // Five junk chunks with fmt and data make seven, well over the limit of 3 set below.
    for (int i = 0; i < 5; ++i) chunks = chunks + chunk("junk", Bytes(2));
    const Bytes file = riff(chunks + chunk("fmt ", fmt_body(1, 1, 8000, 1, 8)) + chunk("data", Bytes(4)));
    setenv("NUV_WAVE_CHUNK_LIMIT", "3", 1);
    const Loaded r = load(file);
    // Removed straight after the load, since the environment belongs to the whole process and
    // would limit later loads.
    unsetenv("NUV_WAVE_CHUNK_LIMIT");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Chunk count in WAVE file exceeds limit of 3");
    // The same file loads once the variable is gone, so the limit caused the failure and is read
    // anew rather than kept from an earlier load.
    EXPECT_TRUE(load(file).ok);
}

TEST(WavLoad, ExtensibleFloatAnd24Bit) {
    Bytes fmt = fmt_body(0xFFFE, 1, 48000, 4, 32);
    put16(fmt, 22); put16(fmt, 32); put32(fmt, 4);
    // Here the GUID starts with 3, the number that as a plain tag means IEEE float, and the rest
    // equals the GUID refused in BrokenHeaders. Only that first field decides the format.
    put32(fmt, 3); put16(fmt, 0); put16(fmt, 0x10);
    for (uint8_t b : {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) fmt.push_back(b);
    Loaded r = load(riff(chunk("fmt ", fmt) + chunk("data", Bytes(16, 0))));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, NUV_AUDIO_F32LSB);

    // One stereo frame of 24-bit samples, the second of them -1.
    const Bytes s24 = {0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF};
    r = load(riff(chunk("fmt ", fmt_body(1, 2, 8000, 6, 24)) + chunk("data", s24)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, NUV_AUDIO_S32LSB);
    // Widening puts a zero byte below each sample, which multiplies it by 256: 0x030201 becomes
    // 0x03020100 and -1 becomes -256, so the sign survives.
    EXPECT_EQ(r.audio, (Bytes{0, 1, 2, 3, 0, 0xFF, 0xFF, 0xFF}));
}

// An IMA ADPCM file of 8 blocks of 25 frames (200 frames) with a fact
// chunk claiming 100.
Bytes ima_with_fact(uint32_t fact_frames, size_t cut = 0) {
    Bytes fmt = fmt_body(0x11, 1, 8000, 16, 4);
    put16(fmt, 2);
    // Frames per block: one sample in the 4-byte block header, then 12 bytes with two 4-bit
    // samples each, 1 + 24 = 25.
    put16(fmt, 25);
    Bytes fact;
    put32(fact, fact_frames);
    Bytes data(8 * 16);
    for (size_t b = 0; b < 8; ++b) {
        // Only the low byte of the first sample is set. The other header bytes stay zero, so each
        // block starts at step index 0.
        data[b * 16] = uint8_t(b * 10);  // first sample
        for (size_t i = 4; i < 16; ++i) data[b * 16 + i] = uint8_t(0x17 * i);
    }
    // Takes bytes off the end of the last block. Keep cut even, because chunk() adds a pad byte to
    // an odd body and would give one byte back.
    data.resize(data.size() - cut);
    // The declared length stays 128 whatever was cut, so a cut file looks as if it ended too
    // early.
    return riff(chunk("fmt ", fmt) + chunk("fact", fact) + chunk("data", data, 8 * 16));
}

TEST(WavLoad, FactChunkHints) {
    // The data holds 200 frames against a fact of 100. By default the fact is ignored, two
    // settings shorten the audio to it, and "strict" refuses the file.
    struct Case { const char* hint; int64_t frames; const char* error; } cases[] = {
        {nullptr, 200, nullptr}, {"ignore", 200, nullptr}, {"truncate", 100, nullptr},
        {"ignorezero", 100, nullptr},
        {"strict", -1, "Invalid number of sample frames in WAVE fact chunk (too many)"},
    };
    for (const Case& c : cases) {
        HintGuard g(nullptr, c.hint);
        const Loaded r = load(ima_with_fact(100));
        if (c.frames < 0) {
            EXPECT_FALSE(r.ok) << c.hint;
            EXPECT_EQ(r.error, c.error);
        } else {
            ASSERT_TRUE(r.ok) << r.error;
            // Decoded samples are 16-bit mono, so a frame is 2 bytes and 200 frames give 400.
            EXPECT_EQ(int64_t(r.audio.size()), c.frames * 2) << (c.hint ? c.hint : "(none)");
        }
    }
    // A fact of 0 counts only under "truncate".
    HintGuard g(nullptr, "ignorezero");
    EXPECT_EQ(load(ima_with_fact(0)).audio.size(), 400u);
    // Replaces the hint under the live guard, which resets it at the end of the test.
    HintGuard::set("NUV_WAVE_FACT_CHUNK", "truncate");
    EXPECT_TRUE(load(ima_with_fact(0)).audio.empty());
}

TEST(WavLoad, TruncatedAdpcmBlocks) {
    // The last block loses 6 of its 16 bytes: the header sample, one whole
    // group of 8 and 2 bytes (4 samples) of the next are left.
    const Bytes file = ima_with_fact(1000, 6);
    // Seven whole blocks give 7 * 25 = 175 frames. "dropframe" also keeps the 13 that can still be
    // decoded from the last block, 188 in all, while the strict settings refuse the file.
    struct Case { const char* hint; int64_t frames; } cases[] = {
        {nullptr, 175}, {"dropblock", 175}, {"dropframe", 175 + 1 + 8 + 4}, {"strict", -1}, {"verystrict", -1},
    };
    for (const Case& c : cases) {
        // The fact hint is reset here, so the claim of 1000 frames is ignored and only the
        // truncation setting counts.
        HintGuard g(c.hint);
        const Loaded r = load(file);
        if (c.frames < 0) {
            EXPECT_FALSE(r.ok) << c.hint;
        } else {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(int64_t(r.audio.size()), c.frames * 2) << (c.hint ? c.hint : "(none)");
        }
    }
}

TEST(WavLoad, NullArguments) {
    const Bytes file = pcm16_stereo(8);
    // The source works on mem and moves its position, and mem points into file, so both must
    // outlive src.
    nuv::audio::MemoryWav mem{file.data(), file.size(), 0};
    nuv::audio::WavSource src = nuv::audio::memory_wav_source(mem);
    NUV_AudioSpec spec;
    uint8_t* buf;
    uint32_t len;
    // Calls the internal loader directly, with one null argument at a time, so that the message
    // can name the parameter at fault.
    EXPECT_EQ(nuv::audio::load_wav(nullptr, false, &spec, &buf, &len), nullptr);
    EXPECT_EQ(nuv::audio::load_wav(&src, false, nullptr, &buf, &len), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'spec' is invalid");
    EXPECT_EQ(nuv::audio::load_wav(&src, false, &spec, nullptr, &len), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'audio_buf' is invalid");
    EXPECT_EQ(nuv::audio::load_wav(&src, false, &spec, &buf, nullptr), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'audio_len' is invalid");
}

}  // namespace
