// The sleep of the audio layer, kept in one place so that it can follow
// the library's own timer functions.
#ifndef NUV_SRC_AUDIO_AUDIO_TIMING_H_
#define NUV_SRC_AUDIO_AUDIO_TIMING_H_

#include <cstdint>

#include "NUV_timer.h"

namespace nuv::audio {

inline void delay_ms(uint32_t ms) { NUV_Delay(ms); }

// One buffer's worth of time at the given spec, in whole milliseconds.
inline uint32_t period_ms(uint32_t samples, int freq) {
    return freq > 0 ? static_cast<uint32_t>(uint64_t{samples} * 1000u / static_cast<uint32_t>(freq))
                    : 0;
}

}  // namespace nuv::audio

#endif
