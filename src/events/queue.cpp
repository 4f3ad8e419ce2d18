// The queue itself: a doubly linked list of entries under one recursive
// lock, with spent entries kept for reuse until the subsystem stops so that
// a busy producer does not allocate per event.
#include <cstdlib>
#include <cstring>

#include "NUV_hints.h"
#include "NUV_log.h"
#include "events/queue_internal.h"
#include "internal.h"

namespace nuv::events {
namespace {

struct Entry {
    NUV_Event event;
    NUV_SysWMmsg msg;
    Entry* prev;
    Entry* next;
};

// A window-system message handed out by a GET; valid until the next GET.
struct MsgCopy {
    NUV_SysWMmsg msg;
    MsgCopy* next;
};

struct Queue {
    NUV_mutex* lock = nullptr;
    bool active = false;
    std::atomic<int> count{0};
    int max_count = 0;
    Entry* head = nullptr;
    Entry* tail = nullptr;
    Entry* free = nullptr;
    MsgCopy* wm_used = nullptr;
    MsgCopy* wm_free = nullptr;
    std::atomic<int> sentinels{0};
};

Queue g_queue;

// The counters change only under the queue lock; other threads merely read
// them. A plain atomic store is enough and avoids a locked
// read-modify-write on every event.
void bump(std::atomic<int>& counter, int by) {
    counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_release);
}

bool add_one(const NUV_Event& event) {
    const int count = g_queue.count.load(std::memory_order_relaxed);
    if (count >= kMaxQueuedEvents) {
        set_error("Event queue is full (%d events)", count);
        return false;
    }
    Entry* entry = g_queue.free;
    if (entry) {
        g_queue.free = entry->next;
    } else {
        entry = static_cast<Entry*>(NUV_malloc(sizeof(Entry)));
        if (!entry) return false;
    }
    if (g_log_verbosity.load(std::memory_order_relaxed) > 0) log_event(event);
    entry->event = event;
    if (event.type == NUV_POLLSENTINEL) {
        bump(g_queue.sentinels, 1);
    } else if (event.type == NUV_SYSWMEVENT) {
        if (event.syswm.msg) entry->msg = *event.syswm.msg;
        entry->event.syswm.msg = event.syswm.msg ? &entry->msg : nullptr;
    }
    entry->next = nullptr;
    entry->prev = g_queue.tail;
    if (g_queue.tail) {
        g_queue.tail->next = entry;
    } else {
        g_queue.head = entry;
    }
    g_queue.tail = entry;
    bump(g_queue.count, 1);
    const int now = count + 1;
    if (now > g_queue.max_count) g_queue.max_count = now;
    return true;
}

void cut(Entry* entry) {
    if (entry->prev) entry->prev->next = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    if (entry == g_queue.head) g_queue.head = entry->next;
    if (entry == g_queue.tail) g_queue.tail = entry->prev;
    if (entry->event.type == NUV_POLLSENTINEL) bump(g_queue.sentinels, -1);
    entry->next = g_queue.free;
    g_queue.free = entry;
    bump(g_queue.count, -1);
}

// Copies a queued message out for the application; null when no copy can
// be allocated.
NUV_SysWMmsg* hand_out_msg(const NUV_SysWMmsg* msg) {
    if (!msg) return nullptr;
    MsgCopy* copy = g_queue.wm_free;
    if (copy) {
        g_queue.wm_free = copy->next;
    } else {
        copy = static_cast<MsgCopy*>(NUV_malloc(sizeof(MsgCopy)));
        if (!copy) return nullptr;
    }
    copy->msg = *msg;
    copy->next = g_queue.wm_used;
    g_queue.wm_used = copy;
    return &copy->msg;
}

void recycle_msgs() {
    while (g_queue.wm_used) {
        MsgCopy* copy = g_queue.wm_used;
        g_queue.wm_used = copy->next;
        copy->next = g_queue.wm_free;
        g_queue.wm_free = copy;
    }
}

// No poll or peep range reaches beyond the last type, so such a record
// would sit in the queue until the subsystem stops.
bool add_checked(const NUV_Event& event) {
    if (event.type > NUV_LASTEVENT) {
        invalid_param("event");
        return false;
    }
    return add_one(event);
}

int add_events(const NUV_Event* events, int numevents) {
    int added = 0;
    for (int i = 0; i < numevents; ++i) added += add_checked(events[i]) ? 1 : 0;
    return added;
}

int take_events(NUV_Event* events, int numevents, NUV_eventaction action, uint32_t min_type,
                uint32_t max_type, bool include_sentinel) {
    if (action == NUV_GETEVENT) recycle_msgs();
    int used = 0;
    int sentinels_expected = 0;
    for (Entry *entry = g_queue.head, *next; entry && (!events || used < numevents); entry = next) {
        next = entry->next;
        const uint32_t type = entry->event.type;
        if (type < min_type || type > max_type) continue;
        if (events) {
            events[used] = entry->event;
            if (type == NUV_SYSWMEVENT) events[used].syswm.msg = hand_out_msg(entry->event.syswm.msg);
            if (action == NUV_GETEVENT) cut(entry);
        }
        if (type == NUV_POLLSENTINEL) {
            if (!include_sentinel) continue;
            if (!events || action != NUV_GETEVENT) ++sentinels_expected;
            if (g_queue.sentinels.load() > sentinels_expected) continue;
        }
        ++used;
    }
    return used;
}

int take_oldest_locked(NUV_Event* event, bool include_sentinel) {
    if (!g_queue.active) {
        set_error("The event system has been shut down");
        return -1;
    }
    if (g_queue.wm_used) recycle_msgs();
    for (Entry *entry = g_queue.head, *next; entry; entry = next) {
        next = entry->next;
        const uint32_t type = entry->event.type;
        if (type > NUV_LASTEVENT) continue;
        *event = entry->event;
        if (type == NUV_SYSWMEVENT) event->syswm.msg = hand_out_msg(entry->event.syswm.msg);
        cut(entry);
        // A skipped sentinel is gone already; the next entry takes its slot.
        if (type == NUV_POLLSENTINEL &&
            (!include_sentinel || g_queue.sentinels.load(std::memory_order_relaxed) > 0))
            continue;
        return 1;
    }
    return 0;
}

void free_entries(Entry* list) {
    while (list) {
        Entry* next = list->next;
        NUV_free(list);
        list = next;
    }
}

void free_msgs(MsgCopy* list) {
    while (list) {
        MsgCopy* next = list->next;
        NUV_free(list);
        list = next;
    }
}

}  // namespace

int add_event(const NUV_Event& event) {
    MutexLock lock(g_queue.lock);
    if (!g_queue.active) return -1;
    return add_checked(event) ? 1 : 0;
}

int take_oldest(NUV_Event* event, bool include_sentinel) {
    MutexLock lock(g_queue.lock);
    return take_oldest_locked(event, include_sentinel);
}

int add_then_take(const NUV_Event& added, NUV_Event* event) {
    MutexLock lock(g_queue.lock);
    // An ADD while stopped fails without a message; the GET reports it.
    if (g_queue.active) add_checked(added);
    return take_oldest_locked(event, true);
}

int queued_count() { return g_queue.count.load(); }
int sentinels_pending() { return g_queue.sentinels.load(); }

int peep(NUV_Event* events, int numevents, NUV_eventaction action, uint32_t min_type,
         uint32_t max_type, bool include_sentinel) {
    int used;
    {
        MutexLock lock(g_queue.lock);
        if (!g_queue.active) {
            if (action == NUV_GETEVENT) set_error("The event system has been shut down");
            return -1;
        }
        if (action == NUV_ADDEVENT) {
            if (!events) return invalid_param("events");
            used = add_events(events, numevents);
        } else if (action == NUV_PEEKEVENT || action == NUV_GETEVENT) {
            used = take_events(events, numevents, action, min_type, max_type, include_sentinel);
        } else {
            return invalid_param("action");
        }
    }
    // A video driver that sleeps in its own wait would be woken here; the
    // drivers of this build have none, so waiting polls instead.
    return used;
}

void flush(uint32_t min_type, uint32_t max_type) {
    MutexLock lock(g_queue.lock);
    if (!g_queue.active) return;
    for (Entry *entry = g_queue.head, *next; entry; entry = next) {
        next = entry->next;
        if (entry->event.type >= min_type && entry->event.type <= max_type) cut(entry);
    }
}

void filter_queued(NUV_EventFilter filter, void* userdata) {
    MutexLock lock(g_queue.lock);
    for (Entry *entry = g_queue.head, *next; entry; entry = next) {
        next = entry->next;
        if (filter(userdata, &entry->event) == 0) cut(entry);
    }
}

int start_loop() {
    if (!g_queue.lock) {
        g_queue.lock = NUV_CreateMutex();
        if (!g_queue.lock) return -1;
    }
    MutexLock lock(g_queue.lock);
    if (!watchers_lock()) {
        NUV_mutex* watch_lock = NUV_CreateMutex();
        if (!watch_lock) return -1;
        create_watchers(watch_lock);
    }
    NUV_EventState(NUV_TEXTINPUT, NUV_DISABLE);
    NUV_EventState(NUV_TEXTEDITING, NUV_DISABLE);
    NUV_EventState(NUV_SYSWMEVENT, NUV_DISABLE);
    g_queue.active = true;
    return 0;
}

void stop_loop() {
    NUV_mutex* queue_lock = g_queue.lock;
    {
        MutexLock lock(queue_lock);
        g_queue.active = false;
        const char* stats = NUV_GetHint("NUV_EVENT_QUEUE_STATISTICS");
        if (stats && std::atoi(stats) != 0) {
            NUV_Log("NUV EVENT QUEUE: Maximum events in-flight: %d\n", g_queue.max_count);
        }
        free_entries(g_queue.head);
        free_entries(g_queue.free);
        free_msgs(g_queue.wm_used);
        free_msgs(g_queue.wm_free);
        g_queue.head = g_queue.tail = g_queue.free = nullptr;
        g_queue.wm_used = g_queue.wm_free = nullptr;
        g_queue.count.store(0);
        g_queue.max_count = 0;
        g_queue.sentinels.store(0);
        free_type_blocks();
        g_queue.lock = nullptr;
    }
    // Outside the queue lock: a watcher that pushes holds the watchers lock
    // and then takes the queue lock, so the reverse order could deadlock.
    destroy_watchers();
    NUV_DestroyMutex(queue_lock);
}

}  // namespace nuv::events
