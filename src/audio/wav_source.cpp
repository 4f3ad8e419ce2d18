// The memory source, and the adapter from read/write streams once their
// header is part of the tree.
#include <algorithm>
#include <cstring>

#include "audio/wav_source.h"
#include "internal.h"

namespace nuv::audio {
namespace {

int64_t memory_size(void* c) { return int64_t(static_cast<MemoryWav*>(c)->size); }

// Works out a target from the base that whence picks and returns the new position; an unknown
// whence or a target before the start returns -1 and leaves pos alone. With size 100 and pos 90, a
// seek of +20 from the current position gives 110, stored as 100.
int64_t memory_seek(void* c, int64_t offset, int whence) {
    auto* m = static_cast<MemoryWav*>(c);
    int64_t base = 0;
    if (whence == kWavSeekCur) base = int64_t(m->pos);
    else if (whence == kWavSeekEnd) base = int64_t(m->size);
    else if (whence != kWavSeekSet) return -1;
    // Tested before the addition, since signed overflow is undefined behaviour.
    if (offset > INT64_MAX - base) return -1;
    const int64_t target = base + offset;
    if (target < 0) return -1;
    // Like a memory stream, a seek past the end stops at the end.
    m->pos = size_t(std::min<int64_t>(target, int64_t(m->size)));
    return int64_t(m->pos);
}

// Copies whole items: ten bytes left with a size of 4 gives two items, and the last two bytes stay
// unread. The subtraction relies on pos not exceeding size, which memory_seek and this method
// keep.
size_t memory_read(void* c, void* ptr, size_t size, size_t maxnum) {
    auto* m = static_cast<MemoryWav*>(c);
    if (size == 0) return 0;
    const size_t avail = (m->size - m->pos) / size;
    const size_t n = std::min(avail, maxnum);
    if (n == 0) return 0;
    std::memcpy(ptr, m->base + m->pos, n * size);
    m->pos += n * size;
    return n;
}

}  // namespace

// The read position lives in memory, not in the returned source, so sources made from one
// MemoryWav move together and memory must outlive them.
WavSource memory_wav_source(MemoryWav& memory) {
    return WavSource{&memory, memory_size, memory_seek, memory_read, nullptr};
}

}  // namespace nuv::audio

#include "NUV_rwops.h"

namespace {
int64_t rw_size(void* c) { return NUV_RWsize(static_cast<NUV_RWops*>(c)); }
int64_t rw_seek(void* c, int64_t offset, int whence) {
    return NUV_RWseek(static_cast<NUV_RWops*>(c), offset, whence);
}
size_t rw_read(void* c, void* ptr, size_t size, size_t maxnum) {
    return NUV_RWread(static_cast<NUV_RWops*>(c), ptr, size, maxnum);
}
int rw_close(void* c) { return NUV_RWclose(static_cast<NUV_RWops*>(c)); }
}  // namespace

extern "C" NUV_DECLSPEC NUV_AudioSpec* NUV_LoadWAV_RW(NUV_RWops* src, int freesrc,
                                                     NUV_AudioSpec* spec, uint8_t** audio_buf,
                                                     uint32_t* audio_len) {
    return nuv::guarded<NUV_AudioSpec*>(nullptr, [&]() -> NUV_AudioSpec* {
        if (!src) {
            NUV_InvalidParamError("src");
            return nullptr;
        }
        nuv::audio::WavSource source{src, rw_size, rw_seek, rw_read, rw_close};
        return nuv::audio::load_wav(&source, freesrc != 0, spec, audio_buf, audio_len);
    });
}

extern "C" NUV_DECLSPEC void NUV_FreeWAV(uint8_t* audio_buf) { NUV_free(audio_buf); }
