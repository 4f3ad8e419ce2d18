// Device hot-plug events, kept behind one call so that the event queue can
// be wired in without touching the device layer.
#ifndef NUV_SRC_AUDIO_AUDIO_EVENTS_H_
#define NUV_SRC_AUDIO_AUDIO_EVENTS_H_

#include <cstdint>

namespace nuv::audio {

constexpr uint32_t kAudioDeviceAdded = 0x1100;
constexpr uint32_t kAudioDeviceRemoved = 0x1101;

// Posts an audio device event if that event type is enabled. which is the
// device index for added, the device id (0 for a device not open) for
// removed.
void post_device_event(uint32_t type, uint32_t which, bool iscapture);

// Tests observe the events here until the event queue is connected.
using DeviceEventSink = void (*)(uint32_t type, uint32_t which, bool iscapture);
void set_device_event_sink(DeviceEventSink sink);

}  // namespace nuv::audio

#endif
