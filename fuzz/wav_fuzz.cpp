// libFuzzer entry for the WAV loader. The first input byte picks the
// three hint values, so every strictness path sees damaged input.
#include <cstddef>
#include <cstdint>

#include "NUV_hints.h"
#include "audio/wav_source.h"

namespace {
const char* const kRiff[] = {nullptr, "force", "ignorezero", "ignore", "maximum"};
const char* const kTrunc[] = {nullptr, "verystrict", "strict", "dropframe", "dropblock"};
const char* const kFact[] = {nullptr, "truncate", "strict", "ignorezero", "ignore"};

void set_hint(const char* name, const char* value) {
    if (value) NUV_SetHint(name, value);
    else NUV_ResetHint(name);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pick = data[0];
    set_hint("NUV_WAVE_RIFF_CHUNK_SIZE", kRiff[pick % 5]);
    set_hint("NUV_WAVE_TRUNCATION", kTrunc[(pick / 5) % 5]);
    set_hint("NUV_WAVE_FACT_CHUNK", kFact[(pick / 25) % 5]);
    nuv::audio::MemoryWav memory{data + 1, size - 1, 0};
    nuv::audio::WavSource source = nuv::audio::memory_wav_source(memory);
    NUV_AudioSpec spec;
    uint8_t* buf = nullptr;
    uint32_t len = 0;
    if (nuv::audio::load_wav(&source, false, &spec, &buf, &len)) {
        // Touch every byte so a length larger than the buffer shows up.
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < len; ++i) sink = sink ^ buf[i];
        (void)sink;
    }
    NUV_free(buf);
    return 0;
}
