// What the parts of the audio subsystem share: the format negotiation rules, the data
// queue, and the one door through which the device layer reaches the
// converter. Nothing outside src/audio/ includes this.
#ifndef NUV_SRC_AUDIO_AUDIO_INTERNAL_H_
#define NUV_SRC_AUDIO_AUDIO_INTERNAL_H_

#include "NUV_audio.h"
#include "audio/data_queue.h"

namespace nuv::audio {

// True for the ten defined format codes.
constexpr bool is_valid_format(NUV_AudioFormat format) {
    switch (format) {
    case NUV_AUDIO_U8: case NUV_AUDIO_S8:
    case NUV_AUDIO_U16LSB: case NUV_AUDIO_S16LSB:
    case NUV_AUDIO_U16MSB: case NUV_AUDIO_S16MSB:
    case NUV_AUDIO_S32LSB: case NUV_AUDIO_S32MSB:
    case NUV_AUDIO_F32LSB: case NUV_AUDIO_F32MSB:
        return true;
    default:
        return false;
    }
}

// Unsigned formats are centred on half their range.
constexpr uint8_t silence_for_format(NUV_AudioFormat format) {
    return (format == NUV_AUDIO_U8 || format == NUV_AUDIO_U16LSB ||
            format == NUV_AUDIO_U16MSB)
               ? 0x80
               : 0x00;
}

// Fills the computed fields (silence, size) of a spec.
inline void calculate_audio_spec(NUV_AudioSpec& spec) {
    spec.silence = silence_for_format(spec.format);
    spec.size = (NUV_AUDIO_BITSIZE(spec.format) / 8u) * spec.channels * spec.samples;
}

// The device layer's only way into conversion: a stream from the callback
// side's format, channels and rate to the other side's. The device thread
// then drives it through the public NUV_AudioStreamPut / Get / Available /
// Clear and frees it with NUV_FreeAudioStream. Null with the error set when
// the conversion cannot be built.
NUV_AudioStream* new_device_stream(const NUV_AudioSpec& from, const NUV_AudioSpec& to);

// The optional resampling library, loaded at audio start-up according to
// "NUV_AUDIO_RESAMPLING_MODE" and unloaded at shut-down.
void load_resampler_library();
void unload_resampler_library();

}  // namespace nuv::audio

#endif
