// Audio streams: pieces of any size in, converted bytes out through a data
// queue. Input is staged until a resampler's worth of padding exists; the
// last padding of each block is held back as the next block's right edge.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/audio_internal.h"
#include "audio/convert.h"
#include "internal.h"

using nuv::audio::DataQueue;

// Carries audio through up to three stages: conversion to float, resampling, and conversion to the
// output format, with the result appended to a queue that readers drain. Put either bypasses the
// stages, stages a short piece, or hands a block to process_block, which does all three steps in
// one work buffer. Equal rates use only the last plan and hold nothing back. With different rates,
// the end of each block stays behind until more input or a flush supplies its right edge. Flush
// and clear both set first_run again, so the next block starts without a left gap.
struct NUV_AudioStream {
    NUV_AudioCVT cvt_before_resampling;
    NUV_AudioCVT cvt_after_resampling;
    DataQueue* queue;
    // True until process_block has run since creation, flush or clear. While it is true,
    // resampler_padding holds nothing that belongs to the coming block.
    bool first_run;
    uint8_t* staging_buffer;
    int staging_buffer_size;
    // Bytes waiting in staging_buffer. It stays below staging_buffer_size between puts, because a
    // full buffer is processed at once.
    int staging_buffer_filled;
    uint8_t* work_buffer_base;
    // Usable bytes after alignment; the allocation itself is 32 bytes larger.
    int work_buffer_len;
    int src_sample_frame_size;
    NUV_AudioFormat src_format;
    uint8_t src_channels;
    int src_rate;
    int dst_sample_frame_size;
    NUV_AudioFormat dst_format;
    uint8_t dst_channels;
    int dst_rate;
    double rate_incr;
    // The smaller of the two channel counts, so that a downmix happens before resampling and an
    // upmix after it, and the resampler handles the fewest channels.
    uint8_t pre_resample_channels;
    int packetlen;
    // Counted in floats over all channels, not in frames: 512 frames of stereo give 1024.
    int resampler_padding_samples;
    // Tail of the previous block, already converted to float. It is put in front of the next block
    // because it has so far served only as right padding.
    float* resampler_padding;
    // Either a float array holding the left padding or a library SrcState. Only the three function
    // pointers set along with it know which, so they must change together.
    void* resampler_state;
    int (*resampler_func)(NUV_AudioStream* stream, const void* inbuf, int inbuflen,
                          void* outbuf, int outbuflen);
    void (*reset_resampler_func)(NUV_AudioStream* stream);
    void (*cleanup_resampler_func)(NUV_AudioStream* stream);
    // Running frame totals for the built-in resampler, which carry the fractional position from
    // one block to the next.
    nuv::audio::ResamplePosition position;
};

namespace nuv::audio {
namespace {

constexpr int kPacketBytes = 4096;
constexpr size_t kQueueSlack = 8192;
// Rates below this bound can be multiplied by kSamplesPerZeroCrossing in an int without overflow.
// With 512 entries per crossing the bound is 4194303.
constexpr int kMaxRate = 0x7FFFFFFF / kSamplesPerZeroCrossing;

// Expects resampler_padding_samples floats of valid input directly behind inbuf + inbuflen, since
// that address is passed as the right padding. The saved state is the left padding, so it may be
// updated only after the resampling call.
int internal_resample(NUV_AudioStream* stream, const void* inbuf, int inbuflen, void* outbuf,
                      int outbuflen) {
    const int padding_bytes = stream->resampler_padding_samples * int(sizeof(float));
    float* state = static_cast<float*>(stream->resampler_state);
    const uint8_t* in = static_cast<const uint8_t*>(inbuf);
    const int written = resample_audio_at(
        stream->pre_resample_channels, stream->src_rate, stream->dst_rate, state,
        reinterpret_cast<const float*>(in + inbuflen), reinterpret_cast<const float*>(in),
        inbuflen, static_cast<float*>(outbuf), outbuflen, stream->position);
    // The end of this block is the left edge of the next one.
    uint8_t* s = reinterpret_cast<uint8_t*>(state);
    if (inbuflen >= padding_bytes) {
        std::memcpy(s, in + inbuflen - padding_bytes, size_t(padding_bytes));
    } else {
        // A block shorter than the padding replaces only part of the history. With 512 frames of
        // padding and a block of 100, the newest 412 frames move to the front and the 100 new ones
        // follow. The ranges can overlap, hence memmove.
        std::memmove(s, s + inbuflen, size_t(padding_bytes - inbuflen));
        std::memcpy(s + padding_bytes - inbuflen, in, size_t(inbuflen));
    }
    return written;
}

// Zeros make the built-in resampler see silence before the first frame.
void internal_reset(NUV_AudioStream* stream) {
    std::memset(stream->resampler_state, 0,
                size_t(stream->resampler_padding_samples) * sizeof(float));
}

void internal_cleanup(NUV_AudioStream* stream) { NUV_free(stream->resampler_state); }

int library_resample(NUV_AudioStream* stream, const void* inbuf, int inbuflen, void* outbuf,
                     int outbuflen) {
    const int framelen = stream->pre_resample_channels * int(sizeof(float));
    const long frames = library_state_process(
        static_cast<SrcState*>(stream->resampler_state), static_cast<const float*>(inbuf),
        inbuflen / framelen, static_cast<float*>(outbuf), outbuflen / framelen,
        stream->rate_incr);
    // A failed call counts as zero bytes, so process_block queues nothing for that block.
    return frames > 0 ? int(frames) * framelen : 0;
}

void library_reset(NUV_AudioStream* stream) {
    library_state_reset(static_cast<SrcState*>(stream->resampler_state));
}
void library_cleanup(NUV_AudioStream* stream) {
    library_state_delete(static_cast<SrcState*>(stream->resampler_state));
}

// Prefers the library when it is loaded, and falls through to the built-in resampler if no library
// state can be created. The function pointers are set only on success, so free_stream never cleans
// up a state that does not exist.
bool setup_resampler(NUV_AudioStream* stream) {
    if (resampler_library_available()) {
        if (SrcState* state = library_state_new(stream->pre_resample_channels)) {
            stream->resampler_state = state;
            stream->resampler_func = library_resample;
            stream->reset_resampler_func = library_reset;
            stream->cleanup_resampler_func = library_cleanup;
            return true;
        }
    }
    stream->resampler_state =
        NUV_calloc(size_t(std::max(stream->resampler_padding_samples, 1)), sizeof(float));
    if (!stream->resampler_state) {
        out_of_memory();
        return false;
    }
    stream->resampler_func = internal_resample;
    stream->reset_resampler_func = internal_reset;
    stream->cleanup_resampler_func = internal_cleanup;
    return true;
}

// With equal rates one plan does the whole job, and cvt_before_resampling keeps the zeros from
// NUV_calloc, so its needed flag reads as false. Otherwise each plan is given the same rate on
// both sides, which leaves the rate change to resampler_func. On failure the caller frees whatever
// was set up.
bool plan_stream(NUV_AudioStream* s) {
    if (s->src_rate == s->dst_rate) {
        return build_audio_cvt(&s->cvt_after_resampling, s->src_format, s->src_channels,
                               s->src_rate, s->dst_format, s->dst_channels, s->dst_rate) >= 0;
    }
    if (build_audio_cvt(&s->cvt_before_resampling, s->src_format, s->src_channels, s->src_rate,
                        NUV_AUDIO_F32SYS, s->pre_resample_channels, s->src_rate) < 0) {
        return false;
    }
    if (!setup_resampler(s)) return false;
    return build_audio_cvt(&s->cvt_after_resampling, NUV_AUDIO_F32SYS, s->pre_resample_channels,
                           s->dst_rate, s->dst_format, s->dst_channels, s->dst_rate) >= 0;
}

// The exact mid-scale value of a format: unsigned formats are centred on
// half their range, so zero bytes would be full-scale negative.
void fill_silence(NUV_AudioFormat format, uint8_t* p, size_t bytes) {
    if (format == NUV_AUDIO_U8) {
        std::memset(p, 0x80, bytes);
    } else if (format == NUV_AUDIO_U16LSB || format == NUV_AUDIO_U16MSB) {
        const uint8_t pair[2] = {uint8_t(format == NUV_AUDIO_U16LSB ? 0x00 : 0x80),
                                 uint8_t(format == NUV_AUDIO_U16LSB ? 0x80 : 0x00)};
        // The byte order follows the index, so p must point at the start of a sample.
        for (size_t i = 0; i < bytes; ++i) p[i] = pair[i & 1];
    } else {
        std::memset(p, 0, bytes);
    }
}

// A 16-byte aligned work area of at least newlen bytes.
uint8_t* ensure_work_buffer(NUV_AudioStream* stream, size_t newlen) {
    // The margin keeps newlen + 32 within int range. Growing may move the buffer and shift its
    // aligned start, so earlier contents and pointers must not be relied on after this call.
    if (newlen > size_t(INT32_MAX) - 32) {
        out_of_memory();
        return nullptr;
    }
    if (stream->work_buffer_len < int(newlen)) {
        void* grown = NUV_realloc(stream->work_buffer_base, newlen + 32);
        if (!grown) {
            out_of_memory();
            return nullptr;
        }
        stream->work_buffer_base = static_cast<uint8_t*>(grown);
        stream->work_buffer_len = int(newlen);
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(stream->work_buffer_base);
    return reinterpret_cast<uint8_t*>((base + 15) & ~uintptr_t(15));
}

// Runs one block through the stages and queues the result; returns a negative value on failure.
// When resampling, callers pass at least staging_buffer_size bytes, which is enough to refill
// resampler_padding completely.
int process_block(NUV_AudioStream* stream, const uint8_t* buf, int len, int* maxputbytes) {
    const bool resampling = stream->src_rate != stream->dst_rate;
    const int padding_bytes = stream->resampler_padding_samples * int(sizeof(float));
    // Room in front of the new input for the held-back tail. The input is converted in place
    // behind it, so both end up as one continuous run of floats.
    const int gap = stream->first_run ? 0 : padding_bytes;
    stream->first_run = false;

    // Sized in 64 bits so that the multiplications cannot wrap before the INT32_MAX check.
    int64_t worklen = len;
    if (stream->cvt_before_resampling.needed) worklen *= stream->cvt_before_resampling.len_mult;
    if (resampling) {
        const int framesize = stream->pre_resample_channels * int(sizeof(float));
        const int64_t frames = worklen / framesize;
        // Adds space for the output, which is written behind the input. For 512 stereo float
        // frames at a ratio of 2.0, 4096 bytes of input gain 8192 of output, and the padding adds
        // 4096 more. Output then starts at 8192 and has exactly 8192 bytes left for its 1024
        // frames.
        worklen += int64_t(std::ceil(double(frames) * stream->rate_incr)) * framesize;
    }
    if (stream->cvt_after_resampling.needed) worklen *= stream->cvt_after_resampling.len_mult;
    worklen += padding_bytes;
    if (worklen > INT32_MAX) return out_of_memory();
    uint8_t* workbuf = ensure_work_buffer(stream, size_t(worklen));
    if (!workbuf) return -1;

    std::memcpy(workbuf + gap, buf, size_t(len));
    int buflen = len;
    if (stream->cvt_before_resampling.needed) {
        NUV_AudioCVT& cvt = stream->cvt_before_resampling;
        cvt.buf = workbuf + gap;
        cvt.len = len;
        if (convert_audio(&cvt) < 0) return -1;
        buflen = cvt.len_cvt;
    }

    uint8_t* output = workbuf;
    if (resampling) {
        if (gap) {
            std::memcpy(workbuf, stream->resampler_padding, size_t(gap));
            buflen += gap;
        }
        // The tail must be saved here, while buflen still counts input bytes; the resampling call
        // below replaces it with the output size.
        const int keep = std::min(buflen, padding_bytes);
        std::memcpy(stream->resampler_padding, workbuf + buflen - keep, size_t(keep));
        output = workbuf + buflen;
        // The last padding_bytes serve only as the right edge and are not consumed. A first block
        // of exactly that size therefore yields nothing yet, and its audio comes out with the next
        // block.
        if (buflen > padding_bytes) {
            buflen = stream->resampler_func(stream, workbuf, buflen - padding_bytes, output,
                                            int(worklen) - buflen);
        } else {
            buflen = 0;
        }
    }

    if (stream->cvt_after_resampling.needed && buflen > 0) {
        NUV_AudioCVT& cvt = stream->cvt_after_resampling;
        cvt.buf = output;
        cvt.len = buflen;
        if (convert_audio(&cvt) < 0) return -1;
        buflen = cvt.len_cvt;
    }
    // Flush passes a byte budget that shrinks across its calls; null means no limit.
    if (maxputbytes) {
        buflen = std::min(buflen, *maxputbytes);
        *maxputbytes -= buflen;
    }
    return buflen > 0 ? WriteToDataQueue(stream->queue, output, size_t(buflen)) : 0;
}

// Splits input into blocks of at least staging_buffer_size. With 512 frames of staging, 100
// already staged and 700 arriving, 412 top up the buffer for one block and the remaining 288 are
// staged.
int stream_put(NUV_AudioStream* stream, const uint8_t* buf, int len) {
    if (!stream->cvt_before_resampling.needed && !stream->cvt_after_resampling.needed &&
        stream->src_rate == stream->dst_rate) {
        return WriteToDataQueue(stream->queue, buf, size_t(len));
    }
    while (len > 0) {
        const int staged = stream->staging_buffer_filled;
        // A large piece skips the staging copy. With equal rates the staging size is 0, so this
        // branch is always taken and the null staging_buffer is never touched.
        if (staged == 0 && len >= stream->staging_buffer_size) {
            return process_block(stream, buf, len, nullptr);
        }
        if (staged + len < stream->staging_buffer_size) {
            std::memcpy(stream->staging_buffer + staged, buf, size_t(len));
            stream->staging_buffer_filled += len;
            return 0;
        }
        const int top_up = stream->staging_buffer_size - staged;
        std::memcpy(stream->staging_buffer + staged, buf, size_t(top_up));
        buf += top_up;
        len -= top_up;
        stream->staging_buffer_filled = 0;
        if (process_block(stream, stream->staging_buffer, stream->staging_buffer_size, nullptr) < 0) {
            return -1;
        }
    }
    return 0;
}

int stream_flush(NUV_AudioStream* stream) {
    const int filled = stream->staging_buffer_filled;
    // Owed: the staged frames and, after the first run, the padding held
    // back for the resampler. The held-back padding is owed even when
    // nothing is staged, or the end of every large put would be lost.
    int frames = filled / stream->src_sample_frame_size;
    if (!stream->first_run && stream->pre_resample_channels > 0) {
        frames += stream->resampler_padding_samples / stream->pre_resample_channels;
    }
    if (stream->staging_buffer_size > 0 && frames > 0) {
        // The output budget in bytes. With 100 staged frames, 512 held back and a ratio of 2.0,
        // 612 frames are owed, which allows 1224 output frames. The first block gives up to 1024
        // of them and the second is cut to the rest.
        int cap = int(std::ceil(frames * stream->rate_incr)) * stream->dst_sample_frame_size;
        const size_t size = size_t(stream->staging_buffer_size);
        // Zeros after the staged bytes push the held-back padding out;
        // the second all-zero block drains the rest without queueing
        // more than the owed amount of silence.
        fill_silence(stream->src_format, stream->staging_buffer + filled, size - size_t(filled));
        if (process_block(stream, stream->staging_buffer, int(size), &cap) < 0) return -1;
        // process_block works on a copy, so everything after the staged bytes is still silence and
        // only the front needs overwriting.
        fill_silence(stream->src_format, stream->staging_buffer, size_t(filled));
        if (process_block(stream, stream->staging_buffer, int(size), &cap) < 0) return -1;
    }
    stream->staging_buffer_filled = 0;
    stream->first_run = true;
    stream->position = ResamplePosition{};
    return 0;
}

void free_stream(NUV_AudioStream* stream) {
    // Also used for half-built streams. The cleanup pointer is null when the rates match or setup
    // stopped early, and it must run before the stream is freed because it reads resampler_state
    // from it.
    if (!stream) return;
    if (stream->cleanup_resampler_func) stream->cleanup_resampler_func(stream);
    FreeDataQueue(stream->queue);
    NUV_free(stream->staging_buffer);
    NUV_free(stream->work_buffer_base);
    NUV_free(stream->resampler_padding);
    NUV_free(stream);
}

NUV_AudioStream* new_stream(NUV_AudioFormat src_format, uint8_t src_channels, int src_rate,
                            NUV_AudioFormat dst_format, uint8_t dst_channels, int dst_rate) {
    if (src_channels == 0) return invalid_param("src_channels"), nullptr;
    if (dst_channels == 0) return invalid_param("dst_channels"), nullptr;
    // Zeroed memory matters here: free_stream and plan_stream both read fields that may not have
    // been set yet.
    auto* s = static_cast<NUV_AudioStream*>(NUV_calloc(1, sizeof(NUV_AudioStream)));
    if (!s) return out_of_memory(), nullptr;
    s->first_run = true;
    s->src_sample_frame_size = (NUV_AUDIO_BITSIZE(src_format) / 8) * src_channels;
    s->src_format = src_format;
    s->src_channels = src_channels;
    s->src_rate = src_rate;
    s->dst_sample_frame_size = (NUV_AUDIO_BITSIZE(dst_format) / 8) * dst_channels;
    s->dst_format = dst_format;
    s->dst_channels = dst_channels;
    s->dst_rate = dst_rate;
    s->pre_resample_channels = std::min(src_channels, dst_channels);
    s->packetlen = kPacketBytes;
    s->rate_incr = src_rate > 0 ? double(dst_rate) / src_rate : 0.0;
    // Rates the planner will refuse get no padding; planning reports them.
    const bool rates_ok = src_rate > 0 && dst_rate > 0 && src_rate < kMaxRate && dst_rate < kMaxRate;
    const int padding_frames = rates_ok ? resampler_padding(src_rate, dst_rate) : 0;
    s->resampler_padding_samples = padding_frames * s->pre_resample_channels;
    // The staged amount equals the padding in frames but uses the source frame size. Going from
    // 48000 to 24000 the padding is 1024 frames, so 16-bit stereo input stages 4096 bytes, while
    // the same frames take 8192 as stereo float.
    s->staging_buffer_size = padding_frames * s->src_sample_frame_size;
    s->resampler_padding = static_cast<float*>(
        NUV_calloc(size_t(std::max(s->resampler_padding_samples, 1)), sizeof(float)));
    if (!s->resampler_padding) return out_of_memory(), free_stream(s), nullptr;
    if (s->staging_buffer_size > 0) {
        s->staging_buffer = static_cast<uint8_t*>(NUV_malloc(size_t(s->staging_buffer_size)));
        if (!s->staging_buffer) return out_of_memory(), free_stream(s), nullptr;
    }
    if (!plan_stream(s)) return free_stream(s), nullptr;
    s->queue = NewDataQueue(kPacketBytes, kQueueSlack);
    if (!s->queue) return free_stream(s), nullptr;
    return s;
}

}  // namespace
}  // namespace nuv::audio

using namespace nuv::audio;

extern "C" {

NUV_DECLSPEC NUV_AudioStream* NUV_NewAudioStream(NUV_AudioFormat src_format,
                                                 uint8_t src_channels, int src_rate,
                                                 NUV_AudioFormat dst_format,
                                                 uint8_t dst_channels, int dst_rate) {
    return nuv::guarded<NUV_AudioStream*>(nullptr, [&] {
        return new_stream(src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate);
    });
}

NUV_DECLSPEC int NUV_AudioStreamPut(NUV_AudioStream* stream, const void* buf, int len) {
    return nuv::guarded(-1, [&] {
        if (!stream) return nuv::invalid_param("stream");
        if (!buf) return nuv::invalid_param("buf");
        if (len == 0) return 0;
        // Whole frames are required because staging and flush divide by the frame size. With
        // 16-bit stereo a frame is 4 bytes, so a put of 6 is refused.
        if (len < 0 || len % stream->src_sample_frame_size != 0) {
            return nuv::set_error("Can't add partial sample frames");
        }
        return stream_put(stream, static_cast<const uint8_t*>(buf), len);
    });
}

NUV_DECLSPEC int NUV_AudioStreamGet(NUV_AudioStream* stream, void* buf, int len) {
    return nuv::guarded(-1, [&] {
        if (!stream) return nuv::invalid_param("stream");
        if (!buf) return nuv::invalid_param("buf");
        // Unlike in a put, a negative length is not an error here.
        if (len <= 0) return 0;
        if (len % stream->dst_sample_frame_size != 0) {
            return nuv::set_error("Can't request partial sample frames");
        }
        return int(ReadFromDataQueue(stream->queue, buf, size_t(len)));
    });
}

NUV_DECLSPEC int NUV_AudioStreamAvailable(NUV_AudioStream* stream) {
    // Counts converted bytes only. Staged input and the held-back padding do not show until a
    // later put or a flush moves them on.
    return stream ? int(CountDataQueue(stream->queue)) : 0;
}

NUV_DECLSPEC int NUV_AudioStreamFlush(NUV_AudioStream* stream) {
    return nuv::guarded(-1, [&] {
        if (!stream) return nuv::invalid_param("stream");
        return stream_flush(stream);
    });
}

// Drops queued, staged and held-back audio, where a flush would convert it. resampler_padding
// needs no wiping: with first_run set, the next block overwrites it without reading it.
NUV_DECLSPEC void NUV_AudioStreamClear(NUV_AudioStream* stream) {
    nuv::guarded_void([&] {
        if (!stream) {
            nuv::invalid_param("stream");
            return;
        }
        ClearDataQueue(stream->queue, kQueueSlack);
        if (stream->reset_resampler_func) stream->reset_resampler_func(stream);
        stream->first_run = true;
        stream->staging_buffer_filled = 0;
        stream->position = ResamplePosition{};
    });
}

NUV_DECLSPEC void NUV_FreeAudioStream(NUV_AudioStream* stream) {
    nuv::guarded_void([&] { free_stream(stream); });
}

}  // extern "C"
