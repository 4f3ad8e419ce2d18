// The byte source the WAV loader reads from: a table of size / seek / read
// / close operations over any backing store. NUV_LoadWAV_RW adapts the
// read/write streams to it; tests and the fuzzer use the memory source.
#ifndef NUV_SRC_AUDIO_WAV_SOURCE_H_
#define NUV_SRC_AUDIO_WAV_SOURCE_H_

#include <cstddef>
#include <cstdint>

#include "NUV_audio.h"

namespace nuv::audio {

struct WavSource {
    void* context;
    int64_t (*size)(void* context);                             // -1 if unknown
    int64_t (*seek)(void* context, int64_t offset, int whence);  // new position or -1
    size_t (*read)(void* context, void* ptr, size_t size, size_t maxnum);
    int (*close)(void* context);                                // may be null
};

constexpr int kWavSeekSet = 0;
constexpr int kWavSeekCur = 1;
constexpr int kWavSeekEnd = 2;

// A read-only source over a memory block; the block must outlive it.
struct MemoryWav {
    const uint8_t* base;
    size_t size;
    size_t pos;
};
WavSource memory_wav_source(MemoryWav& memory);

// The loader behind NUV_LoadWAV_RW, with the same contract.
NUV_AudioSpec* load_wav(WavSource* src, bool freesrc, NUV_AudioSpec* spec, uint8_t** audio_buf,
                        uint32_t* audio_len);

}  // namespace nuv::audio

#endif
