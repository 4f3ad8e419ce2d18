// The pump and the poll cycle. A sentinel entry marks where the events
// queued at the start of a cycle end, so that a poll loop terminates even
// while other threads keep pushing.
#include "NUV_timer.h"
#include "events/events_internal.h"
#include "events/queue_internal.h"
#include "subsystems.h"

namespace nuv::events {
namespace {

void send_pending_signal() {
    // Checked before the exchange: a locked exchange on every pump would
    // cost more than the rest of an idle pump.
    if (g_signal_pending.load(std::memory_order_relaxed) == 0) return;
    int expected = 1;
    if (g_signal_pending.compare_exchange_strong(expected, 0)) send_quit();
}

// Keeps exactly one sentinel, at the tail: drops a pending one and builds
// the new record. False while sentinels are disabled.
bool prepare_sentinel(NUV_Event* sentinel) {
    if (!enabled(NUV_POLLSENTINEL)) return false;
    if (sentinels_pending() > 0) {
        NUV_Event old;
        peep(&old, 1, NUV_GETEVENT, NUV_POLLSENTINEL, NUV_POLLSENTINEL, true);
    }
    *sentinel = NUV_Event{};
    sentinel->type = NUV_POLLSENTINEL;
    return true;
}

void append_sentinel() {
    NUV_Event sentinel;
    if (prepare_sentinel(&sentinel)) push_event(&sentinel);
}

void pump_steps() {
    keyboard_release_auto_release_keys();
    video_pump_events();
    if (!joystick_updates_off()) joystick_update();
    if (!sensor_updates_off()) sensor_update();
    send_pending_signal();
}

// The first poll of a cycle: pump, append the sentinel and take the oldest
// event, with the last two under one queue lock where nothing has to run
// between them.
int pump_and_take(NUV_Event* event) {
    pump_steps();
    NUV_Event sentinel;
    if (!prepare_sentinel(&sentinel)) return take_oldest(event, true);
    return push_then_take(&sentinel, event);
}

// One GET of the oldest event, sentinels skipped: 1 taken, 0 none, -1 error.
int take_one(NUV_Event* event) {
    return event ? take_oldest(event, false) : peep(nullptr, 1, NUV_GETEVENT, 0, NUV_LASTEVENT, false);
}

int poll(NUV_Event* event) {
    const bool new_cycle = sentinels_pending() == 0;
    if (event) {
        const int got = new_cycle ? pump_and_take(event) : take_oldest(event, true);
        return (got <= 0 || event->type == NUV_POLLSENTINEL) ? 0 : 1;
    }
    if (new_cycle) pump(true);
    const int got = peep(nullptr, 1, NUV_GETEVENT, 0, NUV_LASTEVENT, true);
    if (got < 0) return 0;
    NUV_Event first;
    if (peep(&first, 1, NUV_PEEKEVENT, 0, NUV_LASTEVENT, true) == 1 &&
        first.type == NUV_POLLSENTINEL) {
        peep(&first, 1, NUV_GETEVENT, NUV_POLLSENTINEL, NUV_POLLSENTINEL, true);
        return 0;
    }
    return got > 0 ? 1 : 0;
}

// The video drivers of this build have no blocking wait of their own, so
// waiting pumps and sleeps a millisecond at a time.
int wait_polling(NUV_Event* event, int timeout_ms, uint32_t expiry) {
    for (;;) {
        pump(true);
        const int got = take_one(event);
        if (got < 0) return 0;
        if (got > 0) return 1;
        if (timeout_ms > 0 && (int32_t)(expiry - NUV_GetTicks()) <= 0) return 0;
        NUV_Delay(1);
    }
}

}  // namespace

void pump(bool with_sentinel) {
    pump_steps();
    if (with_sentinel) append_sentinel();
}

int wait_event_timeout(NUV_Event* event, int timeout_ms) {
    if (timeout_ms == 0) return poll(event);
    if (sentinels_pending() == 0) pump(true);
    const int got = take_one(event);
    if (got < 0) return 0;
    if (got > 0) return 1;
    const uint32_t expiry = NUV_GetTicks() + (uint32_t)timeout_ms;
    return wait_polling(event, timeout_ms, expiry);
}

}  // namespace nuv::events
