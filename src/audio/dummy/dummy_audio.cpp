// The "dummy" driver: devices that accept any format and go nowhere.
// Playback runs on the default operations, so the device thread paces
// itself; capture delivers silence at the device's rate.
#include <cstring>

#include "audio/audio_device.h"
#include "audio/audio_timing.h"

namespace nuv::audio {

namespace {

int dummy_open_device(AudioDevice* device, const char*) {
    device->hidden = device;  // nothing to keep, but the device counts as opened
    return 0;
}

int dummy_capture_from_device(AudioDevice* device, void* buffer, int buflen) {
    delay_ms(period_ms(device->spec.samples, device->spec.freq));
    std::memset(buffer, device->spec.silence, static_cast<size_t>(buflen));
    return buflen;
}

bool dummy_init(AudioDriverImpl* impl) {
    impl->OpenDevice = dummy_open_device;
    impl->CaptureFromDevice = dummy_capture_from_device;
    impl->OnlyHasDefaultOutputDevice = true;
    impl->OnlyHasDefaultCaptureDevice = true;
    impl->HasCaptureSupport = true;
    return true;
}

}  // namespace

extern const AudioBootStrap kDummyBootStrap = {"dummy", "NUV dummy audio driver", dummy_init,
                                               true};

}  // namespace nuv::audio
