// Until the event queue is part of the build, device events reach only an
// observer that tests install.
#include "audio/audio_events.h"

#include <atomic>

namespace nuv::audio {

namespace {
std::atomic<DeviceEventSink> g_sink{nullptr};
}  // namespace

void post_device_event(uint32_t type, uint32_t which, bool iscapture) {
    if (DeviceEventSink sink = g_sink.load()) {
        sink(type, which, iscapture);
    }
}

void set_device_event_sink(DeviceEventSink sink) { g_sink.store(sink); }

}  // namespace nuv::audio
