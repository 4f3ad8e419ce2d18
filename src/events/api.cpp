// The exported event interface: argument checks, then the queue.
#include "NUV_events.h"
#include "events/events_internal.h"
#include "events/queue_internal.h"
#include "internal.h"

using namespace nuv::events;

extern "C" {

// Gives C callers the event queue through thin wrappers that hold no state: each call is handed to
// a queue function, sometimes with a fixed argument added. Single-type calls become a range whose
// two ends are equal. Pushing, adding a watch and filtering the queue reject a null pointer with
// an invalid-parameter error before the queue is reached; the other calls forward their arguments
// unchecked.
void NUV_PumpEvents(void) { pump(false); }

int NUV_PeepEvents(NUV_Event* events, int numevents, NUV_eventaction action, uint32_t minType,
                   uint32_t maxType) {
    return peep(events, numevents, action, minType, maxType, false);
}

NUV_bool NUV_HasEvent(uint32_t type) { return NUV_HasEvents(type, type); }

NUV_bool NUV_HasEvents(uint32_t minType, uint32_t maxType) {
    return peep(nullptr, 0, NUV_PEEKEVENT, minType, maxType, false) > 0;
}

void NUV_FlushEvent(uint32_t type) { flush(type, type); }

void NUV_FlushEvents(uint32_t minType, uint32_t maxType) { flush(minType, maxType); }

// Polling and both waits share one function and differ only in the timeout: 0 here, -1 for
// NUV_WaitEvent, the caller's own value for NUV_WaitEventTimeout.
int NUV_PollEvent(NUV_Event* event) { return wait_event_timeout(event, 0); }

int NUV_WaitEvent(NUV_Event* event) { return wait_event_timeout(event, -1); }

int NUV_WaitEventTimeout(NUV_Event* event, int timeout_ms) {
    return wait_event_timeout(event, timeout_ms);
}

int NUV_PushEvent(NUV_Event* event) {
    if (!event) return nuv::invalid_param("event");
    return push_event(event);
}

void NUV_SetEventFilter(NUV_EventFilter filter, void* userdata) { set_filter(filter, userdata); }

NUV_bool NUV_GetEventFilter(NUV_EventFilter* filter, void** userdata) {
    return get_filter(filter, userdata) ? NUV_TRUE : NUV_FALSE;
}

void NUV_AddEventWatch(NUV_EventFilter filter, void* userdata) {
    // The function returns nothing, so a rejected null shows only in the error text.
    if (!filter) {
        nuv::invalid_param("filter");
        return;
    }
    add_watch(filter, userdata);
}

void NUV_DelEventWatch(NUV_EventFilter filter, void* userdata) { del_watch(filter, userdata); }

void NUV_FilterEvents(NUV_EventFilter filter, void* userdata) {
    if (!filter) {
        nuv::invalid_param("filter");
        return;
    }
    filter_queued(filter, userdata);
}

uint8_t NUV_EventState(uint32_t type, int state) { return event_state(type, state); }

uint32_t NUV_RegisterEvents(int numevents) { return register_events(numevents); }

}  // extern "C"
