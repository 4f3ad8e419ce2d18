// Device hot-plug events: into the event queue when their type is enabled,
// and to an observer that tests may install.
#include "audio/audio_events.h"

#include <atomic>

#include "events/events_internal.h"

namespace nuv::audio {

namespace {
std::atomic<DeviceEventSink> g_sink{nullptr};
}  // namespace

void post_device_event(uint32_t type, uint32_t which, bool iscapture) {
    if (DeviceEventSink sink = g_sink.load()) {
        sink(type, which, iscapture);
    }
    if (!nuv::events::enabled(type)) return;
    NUV_Event event{};
    event.adevice.type = type;
    event.adevice.which = which;
    event.adevice.iscapture = iscapture ? 1 : 0;
    nuv::events::push(event);
}

void set_device_event_sink(DeviceEventSink sink) { g_sink.store(sink); }

}  // namespace nuv::audio
