// Building WAV files byte by byte and loading them from memory.
#ifndef NUV_TESTS_WAV_WAV_UTIL_H_
#define NUV_TESTS_WAV_WAV_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "NUV_audio.h"
#include "NUV_rwops.h"
#include "NUV_error.h"
#include "NUV_stdinc.h"
#include "audio/wav_source.h"

namespace wavtest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }
inline Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }

// A chunk with its pad byte when the length is odd; length may lie.
inline Bytes chunk(const char* id, const Bytes& body, int64_t length = -1) {
    Bytes b(id, id + 4);
    put32(b, uint32_t(length < 0 ? body.size() : uint64_t(length)));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
    return b;
}

inline Bytes riff(const Bytes& chunks, int64_t size = -1) {
    Bytes b{'R', 'I', 'F', 'F'};
    put32(b, uint32_t(size < 0 ? chunks.size() + 4 : uint64_t(size)));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    return b + chunks;
}

inline Bytes fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits) {
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    return b;
}

struct Loaded {
    bool ok = false;
    NUV_AudioSpec spec{};
    Bytes audio;
    std::string error;
    size_t end_pos = 0;
};

// Loads through the public stream entry, as an application would; an
// empty file (which no memory stream accepts) goes through the internal
// memory source.
inline Loaded load(const Bytes& file) {
    Loaded r;
    uint8_t* buf = reinterpret_cast<uint8_t*>(1);
    uint32_t len = 12345;
    NUV_ClearError();
    NUV_RWops* rw = file.empty() ? nullptr : NUV_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (rw) {
        r.ok = NUV_LoadWAV_RW(rw, 0, &r.spec, &buf, &len) != nullptr;
        r.end_pos = static_cast<size_t>(NUV_RWtell(rw));
        NUV_RWclose(rw);
    } else {
        nuv::audio::MemoryWav mem{file.data(), file.size(), 0};
        nuv::audio::WavSource src = nuv::audio::memory_wav_source(mem);
        r.ok = nuv::audio::load_wav(&src, false, &r.spec, &buf, &len) != nullptr;
        r.end_pos = mem.pos;
    }
    if (buf) r.audio.assign(buf, buf + len);
    if (!r.ok && (buf || len)) r.error = "failure left output set";
    else if (!r.ok) r.error = NUV_GetError();
    NUV_FreeWAV(buf);
    return r;
}

}  // namespace wavtest

#endif
