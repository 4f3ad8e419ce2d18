// Shared state of the event queue's own files. Producers outside
// src/events use events_internal.h instead.
#ifndef NUV_SRC_EVENTS_QUEUE_INTERNAL_H_
#define NUV_SRC_EVENTS_QUEUE_INTERNAL_H_

#include <atomic>
#include <cstdint>

#include "NUV_events.h"
#include "NUV_mutex.h"

namespace nuv::events {

constexpr int kMaxQueuedEvents = 65535;

// The one place where the queue is touched; see NUV_PeepEvents. With
// include_sentinel, only the last pending NUV_POLLSENTINEL counts as a
// match, which is how a poll cycle sees its end.
int peep(NUV_Event* events, int numevents, NUV_eventaction action, uint32_t min_type,
         uint32_t max_type, bool include_sentinel);

// The two single-record forms of peep that pushing and polling use, each
// under one lock: add_event is an ADD of one record, take_oldest a GET of
// one record over every type.
int add_event(const NUV_Event& event);
int take_oldest(NUV_Event* event, bool include_sentinel);
// add_event then take_oldest with include_sentinel, in one hold of the lock.
int add_then_take(const NUV_Event& added, NUV_Event* event);

// Cut every queued entry whose type is in range (nothing while stopped).
void flush(uint32_t min_type, uint32_t max_type);
// Cut every queued entry for which filter returns 0.
void filter_queued(NUV_EventFilter filter, void* userdata);

// Filter, watchers, then the queue: 1 queued, 0 filtered, -1 failed.
int push_event(NUV_Event* event);
// push_event, then take_oldest(taken, true): pushed and taken share one
// queue lock unless a filter or watcher has to see the pushed record.
int push_then_take(NUV_Event* pushed, NUV_Event* taken);

// Queue life: create the locks and mark active / free everything.
int start_loop();
void stop_loop();

// Queued entries and pending sentinels, readable without the lock.
int queued_count();
int sentinels_pending();

// Pump steps; with_sentinel appends a fresh NUV_POLLSENTINEL.
void pump(bool with_sentinel);
// NUV_WaitEventTimeout: 0 polls one step of the current cycle, a negative
// time-out waits without limit.
int wait_event_timeout(NUV_Event* event, int timeout_ms);

// Event logging verbosity 0 - 3 and the per-event log line.
extern std::atomic<int> g_log_verbosity;
void log_event(const NUV_Event& event);

// Recomputes the pump's joystick and sensor update flags.
void update_pump_flags();
// What "NUV_AUTO_UPDATE_JOYSTICKS" (joysticks) or "NUV_AUTO_UPDATE_SENSORS"
// now says.
void set_auto_update(bool joysticks, bool on);
// The boolean reading of a hint value (missing or empty gives fallback).
bool hint_boolean(const char* value, bool fallback);
bool type_block_exists(uint32_t type);

// The watchers lock also guards the filter; null while stopped.
NUV_mutex* watchers_lock();
void create_watchers(NUV_mutex* lock);
void destroy_watchers();
void set_filter(NUV_EventFilter filter, void* userdata);
bool get_filter(NUV_EventFilter* filter, void** userdata);
void add_watch(NUV_EventFilter callback, void* userdata);
void del_watch(NUV_EventFilter callback, void* userdata);

uint8_t event_state(uint32_t type, int state);
uint32_t register_events(int numevents);

// The pending-signal flag, set by the signal handler.
extern std::atomic<int> g_signal_pending;
void install_signal_handlers();
void remove_signal_handlers();

void free_type_blocks();

}  // namespace nuv::events

#endif
