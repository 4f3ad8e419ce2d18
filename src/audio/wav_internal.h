// What the WAV chunk walker and the decoders share.
#ifndef NUV_SRC_AUDIO_WAV_INTERNAL_H_
#define NUV_SRC_AUDIO_WAV_INTERNAL_H_

#include <cstdint>

#include "audio/wav_source.h"
#include "internal.h"

namespace nuv::audio::wav {

enum Encoding : uint16_t {
    kUnknown = 0x0000,
    kPcm = 0x0001,
    kMsAdpcm = 0x0002,
    kIeeeFloat = 0x0003,
    kAlaw = 0x0006,
    kMulaw = 0x0007,
    kImaAdpcm = 0x0011,
    kMpeg = 0x0050,
    kMpegLayer3 = 0x0055,
    kExtensible = 0xFFFE,
};

enum class RiffSizeHint { kForce, kIgnoreZero, kIgnore, kMaximum };
enum class TruncationHint { kNone, kVeryStrict, kStrict, kDropFrame, kDropBlock };
enum class FactHint { kNone, kTruncate, kStrict, kIgnoreZero, kIgnore };

struct Chunk {
    uint32_t fourcc = 0;
    uint32_t length = 0;
    int64_t position = 0;
    UniqueBuffer<uint8_t> data;
    size_t size = 0;
};

struct Format {
    uint16_t formattag = 0, encoding = 0, channels = 0;
    uint32_t frequency = 0, byterate = 0;
    uint16_t blockalign = 0, bitspersample = 0, extsize = 0, samplesperblock = 0;
    uint32_t channelmask = 0;
    uint8_t subformat[16] = {};
    // Microsoft ADPCM
    uint16_t coeff_count = 0;
    int16_t coeffs[2 * 256] = {};
};

struct Fact {
    int status = 0;  // 0 none, -1 invalid, 1 read, 2 to be applied
    uint32_t samplelength = 0;
};

struct WaveFile {
    RiffSizeHint riff_hint = RiffSizeHint::kIgnoreZero;
    TruncationHint trunc_hint = TruncationHint::kNone;
    FactHint fact_hint = FactHint::kNone;
    Format format;
    Fact fact;
    int64_t sampleframes = 0;
};

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool strict_truncation(const WaveFile& file);
// Applies the fact chunk to a frame count; -1 with the error set.
int apply_fact(WaveFile& file, int64_t& frames);
// Frames a partial ADPCM block of `bytes` holds under "dropframe".
int64_t ms_adpcm_partial_frames(const Format& f, uint32_t bytes);
int64_t ima_adpcm_partial_frames(const Format& f, uint32_t bytes);

// Decoders: turn the data chunk's bytes into the output buffer. 0 or -1.
int decode_pcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len);
int decode_companded(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len);
int decode_ms_adpcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len);
int decode_ima_adpcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len);

}  // namespace nuv::audio::wav

#endif
