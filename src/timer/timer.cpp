// The timer service: one thread "NUVTimer" runs every callback. Other
// threads hand new records over through a short spin-locked list, so that
// adding a timer never waits for a running callback.
#include <atomic>

#include "NUV_atomic.h"
#include "NUV_mutex.h"
#include "NUV_thread.h"
#include "NUV_timer.h"
#include "internal.h"
#include "subsystems.h"

namespace nuv::timer {
namespace {

struct Timer {
    NUV_TimerID id;
    NUV_TimerCallback callback;
    void* param;
    uint32_t interval;
    uint32_t scheduled;
    std::atomic<int> canceled;
    Timer* next;
};

struct MapEntry {
    NUV_TimerID id;
    Timer* timer;
    MapEntry* next;
};

struct Service {
    NUV_Thread* thread = nullptr;
    std::atomic<int> next_id{1};
    MapEntry* map = nullptr;
    NUV_mutex* map_lock = nullptr;
    NUV_SpinLock lock = 0;
    NUV_sem* wakeup = nullptr;
    Timer* pending = nullptr;
    Timer* free_list = nullptr;
    std::atomic<int> active{0};
    Timer* due = nullptr;  // timer thread only
};

Service g_service;

// By the sign of the 32-bit difference, so that order survives the wrap of
// the tick count.
bool not_later(uint32_t tick, uint32_t than) { return (int32_t)(tick - than) <= 0; }

// After every record due at the same tick or earlier, so equal ticks keep
// their order of insertion.
void insert_due(Timer* timer) {
    Timer** link = &g_service.due;
    while (*link && not_later((*link)->scheduled, timer->scheduled)) link = &(*link)->next;
    timer->next = *link;
    *link = timer;
}

// Runs what is due; returns how long the thread may sleep.
uint32_t run_due(Timer*& ended) {
    uint32_t now = NUV_GetTicks();
    uint32_t delay = NUV_MUTEX_MAXWAIT;
    while (g_service.due) {
        Timer* timer = g_service.due;
        if ((int32_t)(now - timer->scheduled) < 0) {
            delay = timer->scheduled - now;
            break;
        }
        g_service.due = timer->next;
        uint32_t interval = 0;
        if (!timer->canceled.load()) interval = timer->callback(timer->interval, timer->param);
        if (interval > 0) {
            timer->interval = interval;
            timer->scheduled = now + interval;
            insert_due(timer);
        } else {
            timer->next = ended;
            ended = timer;
            timer->canceled.store(1);
        }
    }
    uint32_t spent = NUV_GetTicks() - now;
    return spent > delay ? 0 : delay - spent;
}

int thread_loop(void*) {
    Timer* ended = nullptr;
    for (;;) {
        NUV_AtomicLock(&g_service.lock);
        Timer* taken = g_service.pending;
        g_service.pending = nullptr;
        if (ended) {
            Timer* last = ended;
            while (last->next) last = last->next;
            last->next = g_service.free_list;
            g_service.free_list = ended;
            ended = nullptr;
        }
        NUV_AtomicUnlock(&g_service.lock);

        while (taken) {  // newest first
            Timer* next = taken->next;
            insert_due(taken);
            taken = next;
        }
        if (!g_service.active.load()) return 0;
        NUV_SemWaitTimeout(g_service.wakeup, run_due(ended));
    }
}

void free_timers(Timer* list) {
    while (list) {
        Timer* next = list->next;
        delete list;
        list = next;
    }
}

}  // namespace

int start() {
    if (g_service.active.load()) return 0;
    g_service.map_lock = NUV_CreateMutex();
    if (!g_service.map_lock) return -1;
    g_service.wakeup = NUV_CreateSemaphore(0);
    if (!g_service.wakeup) {
        NUV_DestroyMutex(g_service.map_lock);
        g_service.map_lock = nullptr;
        return -1;
    }
    g_service.active.store(1);
    g_service.thread = NUV_CreateThreadWithStackSize(thread_loop, "NUVTimer", 0, nullptr);
    if (!g_service.thread) {
        timer_quit();
        return -1;
    }
    g_service.next_id.store(1);
    return 0;
}

}  // namespace nuv::timer

namespace nuv {

int timer_init() { return timer::start(); }

void timer_quit() {
    using timer::g_service;
    int expected = 1;
    if (!g_service.active.compare_exchange_strong(expected, 0)) return;
    if (g_service.thread) {
        NUV_SemPost(g_service.wakeup);
        NUV_WaitThread(g_service.thread, nullptr);
        g_service.thread = nullptr;
    }
    NUV_DestroySemaphore(g_service.wakeup);
    g_service.wakeup = nullptr;
    // The thread moved every pending record to the due list before it ended.
    timer::free_timers(g_service.due);
    timer::free_timers(g_service.free_list);
    timer::free_timers(g_service.pending);
    g_service.due = g_service.free_list = g_service.pending = nullptr;
    while (g_service.map) {
        timer::MapEntry* next = g_service.map->next;
        delete g_service.map;
        g_service.map = next;
    }
    NUV_DestroyMutex(g_service.map_lock);
    g_service.map_lock = nullptr;
}

}  // namespace nuv

using nuv::timer::g_service;

extern "C" {

NUV_TimerID NUV_AddTimer(uint32_t interval, NUV_TimerCallback callback, void* param) {
    if (!callback) return nuv::invalid_param("callback"), 0;
    NUV_AtomicLock(&g_service.lock);
    if (!g_service.active.load() && nuv::timer::start() < 0) {
        NUV_AtomicUnlock(&g_service.lock);
        return 0;
    }
    nuv::timer::Timer* timer = g_service.free_list;
    if (timer) g_service.free_list = timer->next;
    NUV_AtomicUnlock(&g_service.lock);

    if (timer) {
        NUV_RemoveTimer(timer->id);
    } else {
        timer = new (std::nothrow) nuv::timer::Timer;
        if (!timer) return nuv::out_of_memory(), 0;
    }
    const NUV_TimerID id = g_service.next_id.fetch_add(1);
    timer->id = id;
    timer->callback = callback;
    timer->param = param;
    timer->interval = interval;
    timer->scheduled = NUV_GetTicks() + interval;
    timer->canceled.store(0);

    auto* entry = new (std::nothrow) nuv::timer::MapEntry;
    if (!entry) {
        delete timer;
        return nuv::out_of_memory(), 0;
    }
    entry->id = timer->id;
    entry->timer = timer;
    {
        nuv::MutexLock lock(g_service.map_lock);
        entry->next = g_service.map;
        g_service.map = entry;
    }
    NUV_AtomicLock(&g_service.lock);
    timer->next = g_service.pending;
    g_service.pending = timer;
    NUV_AtomicUnlock(&g_service.lock);
    NUV_SemPost(g_service.wakeup);
    return id;  // the record may already be recycled by now
}

NUV_bool NUV_RemoveTimer(NUV_TimerID id) {
    nuv::timer::MapEntry* found = nullptr;
    NUV_bool stopped = NUV_FALSE;
    {
        // The flag changes under the map lock too: a record that is being
        // reused must not be canceled after its new owner re-armed it.
        nuv::MutexLock lock(g_service.map_lock);
        for (auto** link = &g_service.map; *link; link = &(*link)->next) {
            if ((*link)->id == id) {
                found = *link;
                *link = found->next;
                break;
            }
        }
        if (!found) return NUV_FALSE;
        int expected = 0;
        stopped = found->timer->canceled.compare_exchange_strong(expected, 1);
    }
    delete found;
    return stopped;
}

}  // extern "C"
