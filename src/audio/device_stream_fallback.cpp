// Weak stand-ins for the conversion code, so that the device layer links
// and fails cleanly while the converter is not part of the build. The real
// definitions (strong symbols) replace every one of them at link time.
#include "audio/audio_internal.h"
#include "internal.h"

#define NUV_AUDIO_WEAK __attribute__((weak))

namespace nuv::audio {

NUV_AUDIO_WEAK void load_resampler_library() {}
NUV_AUDIO_WEAK void unload_resampler_library() {}

}  // namespace nuv::audio

namespace {
int conversion_unavailable() { return NUV_SetError("Audio conversion is not available"); }
}  // namespace

extern "C" {

NUV_AUDIO_WEAK NUV_DECLSPEC NUV_AudioStream* NUV_NewAudioStream(NUV_AudioFormat, uint8_t, int,
                                                                NUV_AudioFormat, uint8_t, int) {
    conversion_unavailable();
    return nullptr;
}
NUV_AUDIO_WEAK NUV_DECLSPEC int NUV_AudioStreamPut(NUV_AudioStream*, const void*, int) {
    return conversion_unavailable();
}
NUV_AUDIO_WEAK NUV_DECLSPEC int NUV_AudioStreamGet(NUV_AudioStream*, void*, int) {
    return conversion_unavailable();
}
NUV_AUDIO_WEAK NUV_DECLSPEC int NUV_AudioStreamAvailable(NUV_AudioStream*) { return 0; }
NUV_AUDIO_WEAK NUV_DECLSPEC void NUV_AudioStreamClear(NUV_AudioStream*) {}
NUV_AUDIO_WEAK NUV_DECLSPEC void NUV_FreeAudioStream(NUV_AudioStream*) {}

}  // extern "C"
