// WAV loading: walks the RIFF chunk list, validates the fmt chunk and hands
// the data chunk to the decoder of its encoding. Every size taken from the
// file is checked against what was actually read before it is used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "NUV_hints.h"
#include "audio/audio_internal.h"
#include "audio/wav_internal.h"

namespace nuv::audio::wav {
namespace {

// Packs the four characters with the first one in the lowest byte, the order le32() gives when it
// reads an id from the file, so ids compare as plain integers. "RIFF" becomes 0x46464952.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
constexpr uint32_t kRiff = fourcc("RIFF"), kWave = fourcc("WAVE"), kFmt = fourcc("fmt "),
                   kData = fourcc("data"), kFact = fourcc("fact");
// The largest fmt payload that check_ms_adpcm() looks at: 22 bytes up to the coefficient table
// plus 256 pairs of 4 bytes, 22 + 1024 = 1046. Raise it together with the cap of 256 there.
constexpr size_t kFmtLimit = 1046;
constexpr uint32_t kDefaultChunkLimit = 10000;

// An unset hint (null) matches nothing, so each chain in read_settings() falls through to its
// default.
bool hint_is(const char* hint, const char* value) { return hint && std::strcmp(hint, value) == 0; }

// Turns the three hint strings into enums once per load. The match is exact and case-sensitive,
// and an unrecognised value behaves like an unset hint.
void read_settings(WaveFile& file) {
    const char* riff = NUV_GetHint("NUV_WAVE_RIFF_CHUNK_SIZE");
    file.riff_hint = hint_is(riff, "force")     ? RiffSizeHint::kForce
                     : hint_is(riff, "ignore")  ? RiffSizeHint::kIgnore
                     : hint_is(riff, "maximum") ? RiffSizeHint::kMaximum
                                                : RiffSizeHint::kIgnoreZero;
    const char* trunc = NUV_GetHint("NUV_WAVE_TRUNCATION");
    file.trunc_hint = hint_is(trunc, "verystrict")  ? TruncationHint::kVeryStrict
                      : hint_is(trunc, "strict")    ? TruncationHint::kStrict
                      : hint_is(trunc, "dropframe") ? TruncationHint::kDropFrame
                      : hint_is(trunc, "dropblock") ? TruncationHint::kDropBlock
                                                    : TruncationHint::kNone;
    const char* fact = NUV_GetHint("NUV_WAVE_FACT_CHUNK");
    file.fact_hint = hint_is(fact, "truncate")     ? FactHint::kTruncate
                     : hint_is(fact, "strict")     ? FactHint::kStrict
                     : hint_is(fact, "ignorezero") ? FactHint::kIgnoreZero
                     : hint_is(fact, "ignore")     ? FactHint::kIgnore
                                                   : FactHint::kNone;
}

// The environment value counts if it starts with a number; otherwise the default applies. A value
// of 0 is taken literally and makes walk_chunks() fail at the first chunk.
uint32_t chunk_limit() {
    unsigned value = 0;
    const char* env = NUV_getenv("NUV_WAVE_CHUNK_LIMIT");
    if (env && std::sscanf(env, "%u", &value) == 1) return value;
    return kDefaultChunkLimit;
}

// 0, -1 at the end of the file, -2 when the seek fails.
int next_chunk_header(WavSource* src, Chunk& chunk) {
    // RIFF chunks start on even offsets, so an odd length is followed by one pad byte that the
    // length does not include. A chunk at 100 with length 5 puts the next header at 106.
    const int64_t pad = chunk.length & 1;
    // Tested by subtraction because the sum itself could overflow. A position beyond the int64
    // range is reported as the end of the file.
    if (chunk.position > INT64_MAX - int64_t(chunk.length) - pad) return -1;
    const int64_t next = chunk.position + chunk.length + pad;
    if (src->seek(src->context, next, kWavSeekSet) != next) return -2;
    uint8_t header[8];
    // Fewer than 8 bytes count as the end of the file. The chunk has not been changed yet at this
    // point, so it still describes the last complete header, which load_wav() uses to place the
    // source.
    if (src->read(src->context, header, 1, 8) != 8) return -1;
    // A payload still held here belongs to the previous chunk and must not be paired with the new
    // header.
    chunk.data.reset();
    chunk.size = 0;
    chunk.fourcc = le32(header);
    chunk.length = le32(header + 4);
    // The position is that of the payload, not of the header. read_chunk_data() and the next call
    // both count from it.
    chunk.position = next + 8;
    return 0;
}

// Reads min(length, limit) bytes, never more than the source still holds,
// so a length that runs past the end of the file allocates only what is
// there. 0, or -2 when the seek fails (-3 out of memory).
int read_chunk_data(WavSource* src, Chunk& chunk, size_t limit) {
    chunk.data.reset();
    chunk.size = 0;
    if (src->seek(src->context, chunk.position, kWavSeekSet) != chunk.position) return -2;
    size_t want = std::min<size_t>(chunk.length, limit);
    const int64_t total = src->size(src->context);
    // A negative size means the source cannot tell its length, and then just the chunk length and
    // the limit bound the request. The inner max turns a chunk that starts beyond the end into a
    // request for 0 bytes.
    if (total >= 0) {
        want = size_t(std::min<int64_t>(int64_t(want), std::max<int64_t>(0, total - chunk.position)));
    }
    // Asks for at least one byte, so that a null result means out of memory and not an empty
    // chunk.
    chunk.data.reset(static_cast<uint8_t*>(NUV_malloc(want ? want : 1)));
    if (!chunk.data) return -3;
    // A short read is still a success. Callers have to compare size with length, or with the
    // minimum they need, before they use the data.
    chunk.size = want ? src->read(src->context, chunk.data.get(), 1, want) : 0;
    return 0;
}

// Needs at least 14 bytes in the chunk, which load() checks first. The raw tag stays in formattag,
// while encoding becomes the format to decode; the two differ for extensible headers.
int parse_fmt(WaveFile& file, const Chunk& chunk) {
    Format& f = file.format;
    const uint8_t* d = chunk.data.get();
    const size_t n = chunk.size;
    f.formattag = le16(d);
    f.encoding = f.formattag;
    f.channels = le16(d + 2);
    f.frequency = le32(d + 4);
    f.byterate = le32(d + 8);
    f.blockalign = le16(d + 12);
    if (n >= 16) {
        f.bitspersample = le16(d + 14);
    } else if (f.formattag == kPcm) {
        return set_error("Missing wBitsPerSample field in WAVE fmt chunk");
    }
    if (n >= 18) f.extsize = le16(d + 16);
    if (f.formattag == kExtensible) {
        // The extension holds 22 bytes after its own 2-byte size field: 16 + 2 + 22 = 40. Both the
        // bytes read and the declared extension size must cover it before the fields below are
        // read.
        if (n < 40 || f.extsize < 22) return set_error("Extensible WAVE header too small");
        f.samplesperblock = le16(d + 18);
        f.channelmask = le32(d + 20);
        std::memcpy(f.subformat, d + 24, 16);
        static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                          0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        // The first four bytes of the subformat are taken as a format tag if it is one of the
        // listed tags and the other twelve bytes match the fixed tail. Anything else becomes
        // kUnknown, which check_format() reports with the full GUID.
        const uint32_t first = le32(f.subformat);
        const bool known = (first == 1 || first == 2 || first == 3 || first == 6 ||
                            first == 7 || first == 0x11) &&
                           std::memcmp(f.subformat + 4, kTail, 12) == 0;
        f.encoding = known ? uint16_t(first) : uint16_t(kUnknown);
    }
    return 0;
}

// Validates all that decode_ms_block() relies on and fills in the coefficients and the samples per
// block. It must run before adpcm_frames(), which divides by the block size.
int check_ms_adpcm(WaveFile& file, const Chunk& fmt) {
    Format& f = file.format;
    if (f.bitspersample != 4) {
        return set_error("Invalid MS ADPCM bits per sample of %u", unsigned(f.bitspersample));
    }
    // The decoder keeps state for two channels, so this bound also protects its array.
    if (f.channels > 2) return set_error("Invalid number of channels");
    // Each channel has a 7-byte block header: a 1-byte coefficient index, a 2-byte delta and two
    // 2-byte samples. A smaller block would also make the subtraction for block_samples wrap
    // around.
    if (f.blockalign < 7 * f.channels) return set_error("Invalid MS ADPCM block size (nBlockAlign)");
    if (f.formattag == kExtensible) return set_error("MS ADPCM with the extensible header is not supported");
    if (fmt.size < 22) return set_error("Could not read MS ADPCM format header");
    const uint8_t* d = fmt.data.get();
    f.samplesperblock = le16(d + 18);
    f.coeff_count = le16(d + 20);
    // The cap comes before the size tests, so they check just the entries that will be copied.
    if (f.coeff_count > 256) f.coeff_count = 256;
    if (fmt.size < 22 + 4 * size_t(f.coeff_count)) {
        return set_error("Could not read custom coefficients in MS ADPCM format header");
    }
    // The extension must cover the samples per block and the coefficient count, 2 bytes each, and
    // then 4 bytes per pair. With 7 pairs that is 4 + 28 = 32.
    if (f.extsize < 4 + 4 * uint32_t(f.coeff_count)) {
        return set_error("Invalid MS ADPCM format header (too small)");
    }
    if (f.coeff_count < 7) return set_error("Missing required coefficients in MS ADPCM format header");
    static const int16_t kPresets[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    // Copies two values per pair. The first seven pairs must equal the presets; later pairs are
    // accepted with any values.
    for (int i = 0; i < 2 * f.coeff_count; ++i) {
        f.coeffs[i] = int16_t(le16(d + 22 + 2 * i));
        if (i < 14 && f.coeffs[i] != kPresets[i]) {
            return set_error("Wrong preset coefficients in MS ADPCM format header");
        }
    }
    // The samples per channel stored as 4-bit codes after the headers; the headers add two more. A
    // mono block of 256 bytes gives (256 - 7) * 8 / 4 = 498, so 500 in all.
    const uint32_t block_samples = ((f.blockalign - 7u * f.channels) * 8u) / (f.channels * 4u);
    if (f.samplesperblock == 0) f.samplesperblock = uint16_t(block_samples + 2);
    // One sample per block is impossible because the header alone carries two. A count above the
    // maximum would claim frames that the block has no bytes for.
    if (f.samplesperblock == 1 || f.samplesperblock > block_samples + 2) {
        return set_error("Invalid number of samples per MS ADPCM block (wSamplesPerBlock)");
    }
    return 0;
}

int check_ima_adpcm(WaveFile& file, const Chunk& fmt) {
    Format& f = file.format;
    if (f.bitspersample == 3) return set_error("3-bit IMA ADPCM currently not supported");
    if (f.bitspersample != 4) {
        return set_error("Invalid IMA ADPCM bits per sample of %u", unsigned(f.bitspersample));
    }
    // Each channel starts with a 4-byte header and its codes follow in 4-byte words, hence the
    // minimum and the multiple of 4.
    if (f.blockalign < 4 * f.channels || f.blockalign % 4 != 0) {
        return set_error("Invalid IMA ADPCM block size (nBlockAlign)");
    }
    // Plain headers may carry the samples per block in a 2-byte extension at offset 18. For
    // extensible headers parse_fmt() has already read it from the same offset.
    if (f.formattag != kExtensible && fmt.size >= 20 && f.extsize >= 2) {
        f.samplesperblock = le16(fmt.data.get() + 18);
    }
    // Unlike MS ADPCM, the block header holds one sample per channel, so 1 is added and not 2. A
    // mono block of 256 bytes gives (256 - 4) * 8 / 4 = 504, so 505 in all.
    const uint32_t block_samples = ((f.blockalign - 4u * f.channels) * 8u) / (f.channels * 4u);
    if (f.samplesperblock == 0) f.samplesperblock = uint16_t(block_samples + 1);
    if (f.samplesperblock > block_samples + 1) {
        return set_error("Invalid number of samples per IMA ADPCM block (wSamplesPerBlock)");
    }
    return 0;
}

// Computes the frame count from the declared data length, before the payload is read.
// decode_adpcm() later lowers it if fewer bytes arrive.
int adpcm_frames(WaveFile& file, uint32_t length, bool ms) {
    const Format& f = file.format;
    const uint32_t header = (ms ? 7u : 4u) * f.channels;
    if (strict_truncation(file) && (length < header || length % f.blockalign != 0)) {
        return set_error(ms ? "Truncated MS ADPCM block" : "Truncated IMA ADPCM block");
    }
    int64_t frames = int64_t(length / f.blockalign) * f.samplesperblock;
    const uint32_t partial = length % f.blockalign;
    // A partial block counts just under "dropframe"; otherwise its bytes are ignored. With mono MS
    // blocks of 256 bytes and 500 samples, 600 bytes give 2 * 500 = 1000 frames, and the last 88
    // bytes add 164 under "dropframe".
    if (file.trunc_hint == TruncationHint::kDropFrame && partial) {
        frames += ms ? ms_adpcm_partial_frames(f, partial) : ima_adpcm_partial_frames(f, partial);
    }
    file.sampleframes = frames;
    return apply_fact(file, file.sampleframes);
}

// The caller must pass a nonzero align. Leftover bytes are dropped unless truncation is strict: 10
// bytes with an align of 4 give 2 frames.
int linear_frames(WaveFile& file, uint32_t length, uint32_t align) {
    if (strict_truncation(file) && align > 1 && length % align != 0) {
        return set_error("Truncated data chunk in WAVE file");
    }
    file.sampleframes = length / align;
    return apply_fact(file, file.sampleframes);
}

// Checks the header against what the decoders support and sets sampleframes. The shared checks
// come first because the per-encoding code divides by the channel count and the block size.
int check_format(WaveFile& file, const Chunk& fmt, uint32_t datalength) {
    Format& f = file.format;
    if (f.channels == 0) return set_error("Invalid number of channels");
    // The channel count is later stored in a uint8_t, and the IMA decoder has state for 255
    // channels.
    if (f.channels > 255) return set_error("Number of channels exceeds limit of 255");
    if (f.frequency == 0) return set_error("Invalid sample rate");
    if (f.frequency > uint32_t(INT32_MAX)) return set_error("Sample rate exceeds limit of %d", INT32_MAX);
    // The fact status is 0 when no fact chunk was found, -1 when it was unusable, 1 when its count
    // was read, and 2 once the count is to be applied.
    if (file.fact_hint == FactHint::kStrict && file.fact.status == -1) {
        return set_error("Invalid fact chunk in WAVE file");
    }
    switch (f.encoding) {
    case kIeeeFloat: case kAlaw: case kMulaw: case kMsAdpcm: case kImaAdpcm:
        // Strict mode demands a fact chunk for these encodings, while PCM enters below this test
        // and may do without one.
        if (file.fact_hint == FactHint::kStrict && file.fact.status <= 0) {
            return set_error("Missing fact chunk in WAVE file");
        }
        [[fallthrough]];
    case kPcm:
        if (fmt.size < 16) return set_error("Missing wBitsPerSample field in WAVE fmt chunk");
        if (f.bitspersample == 0) return set_error("Invalid bits per sample");
        // Keeps the divisions by the block size below from dividing by zero.
        if (f.blockalign == 0) f.blockalign = 1;
        // Moves the status to 2, the one value apply_fact() acts on, so this must happen before
        // the frame counts are computed. "ignorezero" skips a count of 0, while "truncate" and
        // "strict" take it as it stands.
        if (file.fact.status == 1 &&
            (file.fact_hint == FactHint::kTruncate || file.fact_hint == FactHint::kStrict ||
             (file.fact_hint == FactHint::kIgnoreZero && file.fact.samplelength > 0))) {
            file.fact.status = 2;
        }
        break;
    default: break;
    }
    switch (f.encoding) {
    case kPcm:
    case kIeeeFloat:
        if (f.encoding == kPcm && f.bitspersample != 8 && f.bitspersample != 16 &&
            f.bitspersample != 24 && f.bitspersample != 32) {
            return set_error("%u-bit PCM format not supported", unsigned(f.bitspersample));
        }
        if (f.encoding == kIeeeFloat && f.bitspersample != 32) {
            return set_error("%u-bit IEEE floating-point format not supported", unsigned(f.bitspersample));
        }
        // Passes when the block size divides the frame size evenly. For 16-bit stereo, 4 bytes per
        // frame, block sizes of 4, 2 and 1 pass, while 3 and 8 fail.
        if ((uint32_t(f.channels) * f.bitspersample) % (uint32_t(f.blockalign) * 8) != 0) {
            return set_error("Unsupported block alignment");
        }
        return linear_frames(file, datalength, f.blockalign);
    case kAlaw:
    case kMulaw:
        if (f.bitspersample != 8) {
            return set_error("Invalid companded bits per sample of %u", unsigned(f.bitspersample));
        }
        // Companded samples take one byte each, so a frame has as many bytes as channels.
        if (f.blockalign != f.channels) return set_error("Unsupported block alignment");
        return linear_frames(file, datalength, f.channels);
    case kMsAdpcm:
        if (check_ms_adpcm(file, fmt) < 0) return -1;
        return adpcm_frames(file, datalength, true);
    case kImaAdpcm:
        if (check_ima_adpcm(file, fmt) < 0) return -1;
        return adpcm_frames(file, datalength, false);
    case kMpeg:
    case kMpegLayer3:
        return set_error("MPEG formats not supported");
    default:
        if (f.formattag == kExtensible) {
            const uint8_t* g = f.subformat;
            return set_error("Unknown WAVE format GUID: %08x-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x",
                             unsigned(le32(g)), unsigned(le16(g + 4)), unsigned(le16(g + 6)),
                             g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
        }
        return set_error("Unknown WAVE format tag: 0x%04x", unsigned(f.formattag));
    }
}

// Must agree with what the decoders write: 24-bit PCM is widened to 32 bits by decode_pcm(), and
// companded and ADPCM data come out as 16-bit samples. 0 means no matching format, which load()
// turns into an error.
NUV_AudioFormat output_format(const Format& f) {
    switch (f.encoding) {
    case kPcm:
        switch (f.bitspersample) {
        case 8: return NUV_AUDIO_U8;
        case 16: return NUV_AUDIO_S16LSB;
        case 24: case 32: return NUV_AUDIO_S32LSB;
        default: return 0;
        }
    case kIeeeFloat: return NUV_AUDIO_F32LSB;
    default: return NUV_AUDIO_S16LSB;
    }
}

// What the chunk walk finds. It is owned by load_wav() and not by load(), because riff and last
// are still needed afterwards to place a source that stays open.
struct Walk {
    Chunk riff;
    Chunk fmt, data;
    bool have_fmt = false, have_data = false;
    Chunk last;
};

// Expects riff.position to hold the offset where the header starts. It records where fmt and data
// lie without reading their payloads, and reads the fact count on the way.
int walk_chunks(WavSource* src, WaveFile& file, Walk& w) {
    uint8_t header[8];
    if (src->read(src->context, header, 1, 8) != 8) return set_error("Could not read RIFF header");
    const int64_t start = w.riff.position;
    if (le32(header) == kRiff) {
        w.riff.length = le32(header + 4);
        w.riff.position = start + 8;
        uint8_t form[4];
        if (src->read(src->context, form, 1, 4) != 4) return set_error("Could not read RIFF form type");
        if (le32(form) != kWave) return set_error("RIFF form type is not WAVE (not a Waveform file)");
    } else if (le32(header) == kWave) {
        // A file may start directly with WAVE. The RIFF length is then 0, which stands for
        // unknown, and the position stays at the start of the identifier.
        w.riff.length = 0;
    } else {
        return set_error("Could not find RIFF or WAVE identifiers (not a Waveform file)");
    }
    const int64_t rpos = w.riff.position;
    const bool known = w.riff.length != 0;
    int64_t search_end;
    // search_end is where the search for headers stops. By default a RIFF length of 0 is replaced
    // by the largest 32-bit span, while "force" takes the 0 literally and then finds no chunks.
    switch (file.riff_hint) {
    case RiffSizeHint::kIgnore: search_end = rpos + 0xFFFFFFFFll; break;
    case RiffSizeHint::kMaximum: search_end = INT64_MAX; break;
    case RiffSizeHint::kForce: search_end = rpos + w.riff.length; break;
    default: search_end = rpos + (known ? int64_t(w.riff.length) : 0xFFFFFFFFll); break;
    }

    const uint32_t limit = chunk_limit();
    uint32_t count = 0;
    Chunk& chunk = w.last;
    // Treats the 4-byte WAVE identifier as a chunk already passed, so the first step lands right
    // behind it, at rpos + 4, with or without a RIFF header.
    chunk.position = rpos;
    chunk.length = 4;
    const bool verystrict = file.trunc_hint == TruncationHint::kVeryStrict;
    while (search_end > chunk.position + int64_t(chunk.length) + (chunk.length & 1)) {
        // Bounds the work on a file made of very many tiny chunks.
        if (count >= limit) return set_error("Chunk count in WAVE file exceeds limit of %u", limit);
        ++count;
        const int rc = next_chunk_header(src, chunk);
        if (rc == -2) return set_error("Could not seek to WAVE chunk header");
        if (rc == -1) {
            if (verystrict) return set_error("Unexpected end of WAVE file");
            break;
        }
        if (chunk.fourcc == kFmt) {
            // The first fmt chunk and the first data chunk win, and later ones are skipped. The
            // fields are copied because chunk itself moves on to the next header.
            if (!w.have_fmt) {
                if (w.have_data) return set_error("fmt chunk after data chunk in WAVE file");
                w.have_fmt = true;
                w.fmt.fourcc = chunk.fourcc;
                w.fmt.length = chunk.length;
                w.fmt.position = chunk.position;
            }
        } else if (chunk.fourcc == kData) {
            if (!w.have_data) {
                w.have_data = true;
                w.data.fourcc = chunk.fourcc;
                w.data.length = chunk.length;
                w.data.position = chunk.position;
            }
        } else if (chunk.fourcc == kFact && file.fact.status == 0) {
            if (chunk.length < 4) {
                file.fact.status = -1;
            } else {
                const int r = read_chunk_data(src, chunk, 4);
                if (r == -3) return out_of_memory();
                if (r < 0 || chunk.size < 4) {
                    file.fact.status = -1;
                } else {
                    file.fact.status = 1;
                    file.fact.samplelength = le32(chunk.data.get());
                }
            }
        }
        if (verystrict && chunk.position + int64_t(chunk.length) > search_end) {
            return set_error("RIFF size truncates chunk");
        }
        // Stops early once nothing more is needed. If the fact hint makes use of the count and
        // none has been seen, the walk goes on past the data chunk to look for it.
        if (w.have_fmt && w.have_data &&
            (file.fact.status != 0 || file.fact_hint == FactHint::kNone ||
             file.fact_hint == FactHint::kIgnore)) {
            break;
        }
    }
    if (!w.have_fmt) return set_error("Missing fmt chunk in WAVE file");
    if (!w.have_data) return set_error("Missing data chunk in WAVE file");
    // A seek beyond the end may succeed, so reading the last byte is what proves that the final
    // chunk is complete. A data chunk is left to load(), which compares the bytes read with its
    // length.
    if (verystrict && chunk.fourcc != kData && chunk.length > 0) {
        const int64_t last_byte = chunk.position + chunk.length - 1;
        if (src->seek(src->context, last_byte, kWavSeekSet) != last_byte) {
            return set_error("Could not seek to WAVE chunk data");
        }
        uint8_t byte;
        if (src->read(src->context, &byte, 1, 1) != 1) return set_error("RIFF size truncates chunk");
    }
    return 0;
}

int load(WavSource* src, WaveFile& file, Walk& w, NUV_AudioSpec* spec, UniqueBuffer<uint8_t>& out,
         uint32_t& out_len) {
    read_settings(file);
    // Offsets count from the current position, so a WAV embedded in a larger stream works too.
    const int64_t start = src->seek(src->context, 0, kWavSeekCur);
    if (start < 0) return set_error("Could not seek in file");
    w.riff.position = start;
    if (walk_chunks(src, file, w) < 0) return -1;

    int rc = read_chunk_data(src, w.fmt, kFmtLimit);
    if (rc == -3) return out_of_memory();
    if (rc < 0) return set_error("Could not read data of WAVE fmt chunk");
    if (w.fmt.length < 14) return set_error("Invalid WAVE fmt chunk length (too small)");
    if (w.fmt.size < 14) return set_error("Could not read data of WAVE fmt chunk");
    // The format is checked with the declared data length before the data is read, so an
    // unsupported file fails without a large allocation.
    if (parse_fmt(file, w.fmt) < 0 || check_format(file, w.fmt, w.data.length) < 0) return -1;

    rc = read_chunk_data(src, w.data, w.data.length);
    if (rc == -3) return out_of_memory();
    if (rc < 0) return set_error("Could not seek data of WAVE data chunk");
    // Outside the strict modes short data is accepted, and the decoders work out the frame count
    // again from the bytes they got.
    if (w.data.size < w.data.length && strict_truncation(file)) {
        return set_error("Could not read data of WAVE data chunk");
    }

    const Format& f = file.format;
    switch (f.encoding) {
    case kPcm: case kIeeeFloat: rc = decode_pcm(file, w.data, out, out_len); break;
    case kAlaw: case kMulaw: rc = decode_companded(file, w.data, out, out_len); break;
    case kMsAdpcm: rc = decode_ms_adpcm(file, w.data, out, out_len); break;
    case kImaAdpcm: rc = decode_ima_adpcm(file, w.data, out, out_len); break;
    default: rc = set_error("Unknown WAVE format"); break;
    }
    if (rc < 0) return -1;

    *spec = NUV_AudioSpec{};
    spec->freq = int(f.frequency);
    spec->channels = uint8_t(f.channels);
    spec->samples = 4096;
    spec->format = output_format(f);
    if (spec->format == 0) return set_error("Unexpected %u-bit PCM data format", unsigned(f.bitspersample));
    spec->silence = silence_for_format(spec->format);
    return 0;
}

}  // namespace

bool strict_truncation(const WaveFile& file) {
    return file.trunc_hint == TruncationHint::kStrict || file.trunc_hint == TruncationHint::kVeryStrict;
}

// Acts just on status 2, set by check_format(). Outside "strict" the fact count can shorten the
// audio but not extend it: 1000 frames with a fact of 990 become 990, and with 1200 they stay
// 1000.
int apply_fact(WaveFile& file, int64_t& frames) {
    if (file.fact.status != 2) return 0;
    // "strict" wants the fact chunk to agree with the data in both
    // directions: a fact that claims more frames than the data holds, or
    // fewer than it holds, is refused.
    if (file.fact_hint == FactHint::kStrict && frames != int64_t(file.fact.samplelength)) {
        return set_error("Invalid number of sample frames in WAVE fact chunk (too many)");
    }
    frames = std::min<int64_t>(frames, file.fact.samplelength);
    return 0;
}

// Frames covered by an incomplete block. The header yields two, but just when it is complete for
// all channels. For mono, 88 bytes give 2 + 81 * 8 / 4 = 164.
int64_t ms_adpcm_partial_frames(const Format& f, uint32_t bytes) {
    const uint32_t header = 7u * f.channels;
    if (bytes < header) return 0;
    const int64_t frames = 2 + int64_t(bytes - header) * 8 / (f.channels * f.bitspersample);
    return std::min<int64_t>(frames, f.samplesperblock);
}

int64_t ima_adpcm_partial_frames(const Format& f, uint32_t bytes) {
    const uint32_t header = 4u * f.channels;
    // The last two bytes of the header do not belong to a sample, so the first frame counts before
    // the header is complete: 3 bytes of a mono block give one frame.
    if (bytes + 2 <= header) return 0;
    int64_t frames = 1;
    if (bytes > header) {
        const uint32_t rest = bytes - header;
        const uint32_t group = 4u * f.channels;
        frames += 8 * int64_t(rest / group);
        const uint32_t tail = rest % group;
        // Within a group each channel has its 4 bytes in turn, so frames become complete only as
        // the last channel's bytes arrive, two per byte. In stereo, 23 bytes leave 15 after the
        // header: one group gives 8 frames, the tail of 7 gives 2 * 3 = 6, and with the first
        // frame that makes 15.
        if (tail > group - 4) frames += 2 * (tail % 4);
    }
    return std::min<int64_t>(frames, f.samplesperblock);
}

}  // namespace nuv::audio::wav

namespace nuv::audio {

// Returns spec on success and null on failure. The decoded buffer passes to the caller, who then
// owns it. With freesrc set, a non-null source is closed on failure too, bad arguments included.
NUV_AudioSpec* load_wav(WavSource* src, bool freesrc, NUV_AudioSpec* spec, uint8_t** audio_buf,
                        uint32_t* audio_len) {
    if (!src) return nullptr;
    NUV_AudioSpec* result = nullptr;
    // Cleared before anything can fail, so a failed load leaves no stale pointer or length with
    // the caller.
    if (audio_buf) *audio_buf = nullptr;
    if (audio_len) *audio_len = 0;
    wav::WaveFile file;
    wav::Walk walk;
    if (!spec) {
        invalid_param("spec");
    } else if (!audio_buf) {
        invalid_param("audio_buf");
    } else if (!audio_len) {
        invalid_param("audio_len");
    } else {
        UniqueBuffer<uint8_t> out;
        uint32_t out_len = 0;
        if (wav::load(src, file, walk, spec, out, out_len) == 0) {
            *audio_buf = out.release();
            *audio_len = out_len;
            result = spec;
        }
    }
    if (freesrc) {
        if (src->close) src->close(src->context);
    } else if (walk.riff.length != 0) {
        src->seek(src->context, walk.riff.position + walk.riff.length, kWavSeekSet);
    } else {
        const wav::Chunk& c = walk.last;
        src->seek(src->context, c.position + c.length + (c.length & 1), kWavSeekSet);
    }
    return result;
}

}  // namespace nuv::audio
