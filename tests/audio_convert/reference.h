#ifndef NUV_TESTS_AUDIO_CONVERT_REFERENCE_H_
#define NUV_TESTS_AUDIO_CONVERT_REFERENCE_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NUV_audio.h"

namespace ref {
// One sample of format f at p, as the float the conversion rules give.
float to_float(NUV_AudioFormat f, const uint8_t* p);
// One float into format f at p.
void from_float(NUV_AudioFormat f, float x, uint8_t* p);
// The channel rules over interleaved float frames.
std::vector<float> mix(int src_channels, int dst_channels, const std::vector<float>& in);
}  // namespace ref

#endif
