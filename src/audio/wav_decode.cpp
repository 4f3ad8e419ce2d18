// Decoders for the data chunk: PCM and float are returned as read (24-bit
// widened), G.711 expanded in place, the two ADPCM families decoded block by
// block into one output allocation sized from the bytes actually read.
#include <algorithm>
#include <cstring>

#include "audio/wav_internal.h"

namespace nuv::audio::wav {
namespace {

// Output sizes must fit the 32-bit length the interface returns.
int check_output_size(uint64_t bytes) {
    // Tested first because size_t may be 32 bits wide, where a larger request could not even be
    // passed to the allocator.
    if (bytes > SIZE_MAX) return out_of_memory();
    if (bytes > UINT32_MAX) return set_error("WAVE file too big");
    return 0;
}

// Undoes the bit inversion of A-law, then rebuilds the value from sign, exponent and mantissa. A
// set top bit means positive here: 0xD5 becomes 0x80 and gives 8, the smallest positive value, and
// 0xAA becomes 0xFF and gives (240 + 264) << 6 = 32256.
int16_t alaw_to_s16(uint8_t a) {
    a ^= 0x55;
    const int exponent = (a >> 4) & 7;
    int mantissa = a & 0x0F;
    int value = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return int16_t((a & 0x80) ? value : -value);
}

// All bits are stored inverted, and after the inversion a set top bit means negative. The bias of
// 132 is added before the shift and removed after it: 0xFF gives 0, and 0x80 gives (252 << 7) -
// 132 = 32124.
int16_t mulaw_to_s16(uint8_t u) {
    u = uint8_t(~u);
    const int exponent = (u >> 4) & 7;
    const int mantissa = u & 0x0F;
    const int value = (((mantissa << 3) + 132) << exponent) - 132;
    return int16_t((u & 0x80) ? -value : value);
}

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

constexpr int16_t kImaSteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767};
// Indexed by the low three bits of a code, without the sign. Small codes lower the step index by
// one, and large ones raise it so that the step follows louder signals.
constexpr int kImaIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
    int sample = 0;
    int index = 0;
};

// Decodes one code and updates the channel, so codes must arrive in stream order. The fractions of
// the step are added one by one, each rounded down: from sample 0 and index 0, code 7 gives 0 + 7
// + 3 + 1 = 11 and moves the index to 8.
int16_t ima_nibble(ImaChannel& c, unsigned nibble) {
    const int step = kImaSteps[std::clamp(c.index, 0, 88)];
    int diff = step / 8;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step / 2;
    if (nibble & 1) diff += step / 4;
    if (nibble & 8) diff = -diff;
    c.sample = clamp16(int64_t(c.sample) + diff);
    c.index = std::clamp(c.index + kImaIndexAdjust[nibble & 7], 0, 88);
    return int16_t(c.sample);
}

// One IMA block (always blockalign bytes; a short block is zero-filled by
// the caller) into samplesperblock frames.
void decode_ima_block(const Format& f, const uint8_t* block, int16_t* out) {
    const unsigned ch = f.channels;
    // One entry for each channel that check_format() lets through, at most 255.
    ImaChannel state[255];
    for (unsigned c = 0; c < ch; ++c) {
        state[c].sample = int16_t(le16(block + 4 * c));
        // The index byte comes from the file and can be as high as 255, while the step table ends
        // at 88.
        state[c].index = std::clamp(int(block[4 * c + 2]), 0, 88);
        out[c] = int16_t(state[c].sample);
    }
    const uint8_t* p = block + 4 * ch;
    const uint8_t* end = block + f.blockalign;
    const unsigned frames = f.samplesperblock;
    // Each round takes 4 bytes per channel, which hold eight frames. An incomplete group at the
    // end of the block is not decoded, and its frames keep the zeros set by decode_adpcm().
    for (unsigned first = 1; first < frames && p + 4 * ch <= end; first += 8) {
        for (unsigned c = 0; c < ch; ++c, p += 4) {
            for (unsigned k = 0; k < 8; ++k) {
                // The low half of each byte comes first, the opposite of MS ADPCM.
                const unsigned nibble = (k & 1) ? p[k / 2] >> 4 : p[k / 2] & 0x0F;
                const int16_t s = ima_nibble(state[c], nibble);
                // The last group may hold more frames than the block declares; the surplus is
                // decoded but not stored, which keeps the writes inside out.
                if (first + k < frames) out[(first + k) * ch + c] = s;
            }
        }
    }
}

constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                   768, 614, 512, 409, 307, 230, 230, 230};

struct MsChannel {
    int coeff1 = 0, coeff2 = 0;
    int delta = 0;
    int sample1 = 0, sample2 = 0;
};

int16_t ms_nibble(MsChannel& c, unsigned nibble) {
    const int n = (nibble & 8) ? int(nibble) - 16 : int(nibble);
    // Computed in 64 bits, since the sum of two products of 16-bit values can exceed the int
    // range. Coefficients are in units of 1/256, so 256 means a factor of 1.
    const int64_t predicted = (int64_t(c.sample1) * c.coeff1 + int64_t(c.sample2) * c.coeff2) / 256;
    const int16_t s = clamp16(int64_t(c.delta) * n + predicted);
    // The adaptation factors are in units of 1/256 too. The new delta applies from the next code
    // on, and the floor of 16 keeps it from shrinking to nothing. With delta 16, code 8 gives 16 *
    // 768 / 256 = 48.
    c.delta = std::clamp((c.delta * kMsAdaptation[nibble]) >> 8, 16, 65535);
    c.sample2 = c.sample1;
    c.sample1 = s;
    return s;
}

// The block header stores its fields grouped by kind, not by channel. In stereo the indices are at
// 0, the deltas at 2, sample1 at 6, sample2 at 10 and the codes at 14.
int decode_ms_block(const Format& f, const uint8_t* block, int16_t* out) {
    const unsigned ch = f.channels;
    MsChannel state[2];
    for (unsigned c = 0; c < ch; ++c) {
        const unsigned index = block[c];
        // The index comes from the file and selects a pair in coeffs, so it must lie below the
        // number of pairs loaded.
        if (index >= f.coeff_count) return set_error("Invalid MS ADPCM coefficient index in block header");
        state[c].coeff1 = f.coeffs[2 * index];
        state[c].coeff2 = f.coeffs[2 * index + 1];
        state[c].delta = int16_t(le16(block + ch + 2 * c));
        state[c].sample1 = int16_t(le16(block + 3 * ch + 2 * c));
        state[c].sample2 = int16_t(le16(block + 5 * ch + 2 * c));
        // sample2 is the older of the two, so it is the first frame of the output.
        out[c] = int16_t(state[c].sample2);
        if (f.samplesperblock > 1) out[ch + c] = int16_t(state[c].sample1);
    }
    const uint8_t* p = block + 7 * ch;
    const uint8_t* end = block + f.blockalign;
    const size_t total = size_t(f.samplesperblock) * ch;
    // Codes alternate between the channels, high half first. i starts at a multiple of ch, so i %
    // ch picks the right channel; in mono both halves of a byte go to the same one.
    for (size_t i = 2 * ch; i < total && p < end; ++p) {
        out[i] = ms_nibble(state[i % ch], *p >> 4);
        ++i;
        if (i < total) {
            out[i] = ms_nibble(state[i % ch], *p & 0x0F);
            ++i;
        }
    }
    return 0;
}

// The shared block loop of both ADPCM decoders.
template <class DecodeBlock, class PartialFrames>
int decode_adpcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len,
                 DecodeBlock decode_block, PartialFrames partial_frames, const char* truncated_msg) {
    const Format& f = file.format;
    const size_t ch = f.channels;
    const size_t spb = f.samplesperblock;
    const size_t blocks = data.size / f.blockalign;
    const size_t partial = data.size % f.blockalign;
    if (partial && data.size < data.length && strict_truncation(file)) {
        return set_error("%s", truncated_msg);
    }
    // Never more frames than the bytes that were read can hold.
    int64_t frames = int64_t(blocks) * int64_t(spb);
    if (partial && file.trunc_hint == TruncationHint::kDropFrame) frames += partial_frames(f, uint32_t(partial));
    // sampleframes carries the limit set by the declared length and the fact chunk, so the smaller
    // of the two counts wins.
    frames = std::min(frames, file.sampleframes);
    // No frames is a success with an empty result: out stays unset and the length is 0.
    if (frames <= 0) {
        out_len = 0;
        return 0;
    }
    const uint64_t bytes = uint64_t(frames) * ch * 2;
    if (check_output_size(bytes) < 0) return -1;
    out.reset(static_cast<uint8_t*>(NUV_malloc(size_t(bytes))));
    // Blocks are decoded into a scratch buffer because a decoder writes a full block, while the
    // output may have room for just part of the last one.
    UniqueBuffer<uint8_t> block_out(static_cast<uint8_t*>(NUV_malloc(spb * ch * 2 + 2)));
    UniqueBuffer<uint8_t> padded(static_cast<uint8_t*>(NUV_calloc(f.blockalign, 1)));
    if (!out || !block_out || !padded) return out_of_memory();
    int16_t* dst = reinterpret_cast<int16_t*>(out.get());
    int16_t* tmp = reinterpret_cast<int16_t*>(block_out.get());
    int64_t written = 0;
    // The extra round at b == blocks is for the trailing partial block. It is reached just under
    // "dropframe", since otherwise frames is no more than the whole blocks hold and the loop has
    // ended by then.
    for (size_t b = 0; b <= blocks && written < frames; ++b) {
        const uint8_t* src = data.data.get() + b * f.blockalign;
        size_t keep = spb;
        if (b == blocks) {
            // A trailing partial block: decode it zero-filled and keep only
            // the frames its bytes fully cover.
            std::memcpy(padded.get(), src, partial);
            src = padded.get();
            keep = size_t(partial_frames(f, uint32_t(partial)));
        }
        // Samples that the decoder does not reach come out as silence and not as leftovers of the
        // previous block.
        std::memset(tmp, 0, spb * ch * 2);
        if (decode_block(f, src, tmp) < 0) return -1;
        keep = size_t(std::min<int64_t>(int64_t(keep), frames - written));
        std::memcpy(dst + written * ch, tmp, keep * ch * 2);
        written += int64_t(keep);
    }
    out_len = uint32_t(written * int64_t(ch) * 2);
    return 0;
}

}  // namespace

int decode_pcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len) {
    const Format& f = file.format;
    // The frame count came from the declared length, so with fewer bytes it is computed again, and
    // the fact count has to be applied again to the new value.
    if (data.size < data.length) {
        file.sampleframes = data.size / f.blockalign;
        if (apply_fact(file, file.sampleframes) < 0) return -1;
    }
    if (file.sampleframes <= 0) {
        out_len = 0;
        return 0;
    }
    const uint64_t bytes = uint64_t(file.sampleframes) * f.blockalign;
    if (f.bitspersample == 24) {
        const uint64_t samples = bytes / 3;
        if (check_output_size(samples * 4) < 0) return -1;
        // With very little data samples can be 0; taking the larger of the two sizes keeps the
        // request above zero.
        void* grown = NUV_realloc(data.data.get(), std::max<size_t>(size_t(samples * 4), data.size));
        if (!grown) return out_of_memory();
        // After a successful realloc the old pointer is no longer valid, so it is released without
        // being freed. On failure, data still owns the old block.
        data.data.release();
        data.data.reset(static_cast<uint8_t*>(grown));
        uint8_t* p = data.data.get();
        // Backwards, so each 3-byte sample is read before its 4-byte slot
        // overwrites it.
        for (uint64_t i = samples; i-- > 0;) {
            // Copied to locals first because for the first sample the source and the slot overlap.
            // The bytes go to the upper three of the slot and the lowest becomes 0, which scales
            // to 32 bits: 01 02 03 becomes 00 01 02 03.
            const uint8_t b0 = p[3 * i], b1 = p[3 * i + 1], b2 = p[3 * i + 2];
            p[4 * i] = 0;
            p[4 * i + 1] = b0;
            p[4 * i + 2] = b1;
            p[4 * i + 3] = b2;
        }
        out_len = uint32_t(samples * 4);
    } else {
        if (check_output_size(bytes) < 0) return -1;
        out_len = uint32_t(bytes);
    }
    // The buffer of the data chunk itself becomes the output, so samples of other widths need no
    // copy. It may be larger than out_len.
    out = std::move(data.data);
    return 0;
}

int decode_companded(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len) {
    const Format& f = file.format;
    if (f.encoding != kAlaw && f.encoding != kMulaw) return set_error("Unknown companded encoding");
    if (data.size < data.length) {
        file.sampleframes = data.size / f.channels;
        if (apply_fact(file, file.sampleframes) < 0) return -1;
    }
    const uint64_t samples = uint64_t(std::max<int64_t>(file.sampleframes, 0)) * f.channels;
    if (samples == 0) {
        out_len = 0;
        return 0;
    }
    if (check_output_size(samples * 2) < 0) return -1;
    void* grown = NUV_realloc(data.data.get(), size_t(samples * 2));
    if (!grown) return out_of_memory();
    data.data.release();
    data.data.reset(static_cast<uint8_t*>(grown));
    uint8_t* p = data.data.get();
    int16_t* dst = reinterpret_cast<int16_t*>(p);
    // Runs backwards because the output grows in the same buffer. Sample i goes to bytes 2i and 2i
    // + 1, which lie at or beyond its source byte i, so the sources still to be read stay intact.
    for (uint64_t i = samples; i-- > 0;) {
        dst[i] = f.encoding == kAlaw ? alaw_to_s16(p[i]) : mulaw_to_s16(p[i]);
    }
    out_len = uint32_t(samples * 2);
    out = std::move(data.data);
    return 0;
}

int decode_ms_adpcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len) {
    return decode_adpcm(file, data, out, out_len, decode_ms_block, ms_adpcm_partial_frames,
                        "Truncated data chunk");
}

int decode_ima_adpcm(WaveFile& file, Chunk& data, UniqueBuffer<uint8_t>& out, uint32_t& out_len) {
    // decode_ima_block() cannot fail and returns nothing, so the lambda supplies the 0 that the
    // shared loop expects.
    return decode_adpcm(
        file, data, out, out_len,
        [](const Format& f, const uint8_t* block, int16_t* o) {
            decode_ima_block(f, block, o);
            return 0;
        },
        ima_adpcm_partial_frames, "Truncated data chunk");
}

}  // namespace nuv::audio::wav
