// The per-format mixing loops behind NUV_MixAudioFormat, named so that
// benchmarks can reach them. len is in bytes; volume 1..128.
#ifndef NUV_SRC_AUDIO_MIX_H_
#define NUV_SRC_AUDIO_MIX_H_

#include <cstdint>

namespace nuv::audio {

void mix_u8(uint8_t* dst, const uint8_t* src, uint32_t len, int volume);
void mix_s8(uint8_t* dst, const uint8_t* src, uint32_t len, int volume);
void mix_u16(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian);
void mix_s16(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian);
void mix_s32(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian);
void mix_f32(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian);

}  // namespace nuv::audio

#endif
