// Filter and watchers: they run on the pushing thread, one at a time under
// the recursive watchers lock, so a watcher may push events or change the
// watcher list from inside its own call.
#include "NUV_timer.h"
#include "events/queue_internal.h"
#include "internal.h"

namespace nuv::events {
namespace {

struct Watcher {
    NUV_EventFilter callback;
    void* userdata;
    bool removed;
};

struct Watchers {
    NUV_mutex* lock = nullptr;
    // Read without the lock by push's fast path; changed under it.
    std::atomic<NUV_EventFilter> filter{nullptr};
    void* filter_userdata = nullptr;
    Watcher* list = nullptr;
    std::atomic<int> count{0};
    // A depth, not a flag: a watcher that pushes an event dispatches again
    // inside its own call, and the outer pass must still see removals as
    // marks rather than have the array shift under it.
    int dispatch_depth = 0;
    bool removed_while_dispatching = false;
};

Watchers g_watchers;

// Drops the marked watchers, keeping the order of the others.
void compact() {
    int count = g_watchers.count.load();
    for (int i = count - 1; i >= 0; --i) {
        if (!g_watchers.list[i].removed) continue;
        for (int j = i; j + 1 < count; ++j) g_watchers.list[j] = g_watchers.list[j + 1];
        --count;
    }
    g_watchers.count.store(count);
    g_watchers.removed_while_dispatching = false;
}

void dispatch(NUV_Event* event) {
    ++g_watchers.dispatch_depth;
    // Watchers added by a watcher are first called for the next event.
    const int count = g_watchers.count.load();
    for (int i = 0; i < count; ++i) {
        // Re-read the array each time: a watcher that adds one may move it.
        const Watcher watcher = g_watchers.list[i];
        if (!watcher.removed) watcher.callback(watcher.userdata, event);
    }
    if (--g_watchers.dispatch_depth == 0 && g_watchers.removed_while_dispatching) compact();
}

}  // namespace

NUV_mutex* watchers_lock() { return g_watchers.lock; }

void create_watchers(NUV_mutex* lock) { g_watchers.lock = lock; }

void destroy_watchers() {
    NUV_mutex* lock = g_watchers.lock;
    {
        MutexLock guard(lock);
        NUV_free(g_watchers.list);
        g_watchers.list = nullptr;
        g_watchers.count.store(0);
        g_watchers.filter.store(nullptr);
        g_watchers.filter_userdata = nullptr;
        g_watchers.dispatch_depth = 0;
        g_watchers.removed_while_dispatching = false;
        g_watchers.lock = nullptr;
    }
    NUV_DestroyMutex(lock);
}

namespace {

// Unlocked first look; whoever acts on it re-reads under the watchers lock.
bool anyone_watching() {
    return g_watchers.filter.load(std::memory_order_relaxed) ||
           g_watchers.count.load(std::memory_order_relaxed) > 0;
}

}  // namespace

int push_then_take(NUV_Event* pushed, NUV_Event* taken) {
    if (anyone_watching()) {
        push_event(pushed);
        return take_oldest(taken, true);
    }
    pushed->common.timestamp = NUV_GetTicks();
    return add_then_take(*pushed, taken);
}

int push_event(NUV_Event* event) {
    event->common.timestamp = NUV_GetTicks();
    if (anyone_watching()) {
        MutexLock guard(g_watchers.lock);
        NUV_EventFilter filter = g_watchers.filter.load();
        if (filter && filter(g_watchers.filter_userdata, event) == 0) return 0;
        if (g_watchers.count.load() > 0) dispatch(event);
    }
    if (add_event(*event) <= 0) return -1;
    return 1;
}

void set_filter(NUV_EventFilter filter, void* userdata) {
    {
        MutexLock guard(g_watchers.lock);
        g_watchers.filter_userdata = userdata;
        g_watchers.filter.store(filter);
    }
    flush(0, 0xFFFFFFFFu);
}

bool get_filter(NUV_EventFilter* filter, void** userdata) {
    MutexLock guard(g_watchers.lock);
    NUV_EventFilter current = g_watchers.filter.load();
    if (filter) *filter = current;
    if (userdata) *userdata = g_watchers.filter_userdata;
    return current != nullptr;
}

void add_watch(NUV_EventFilter callback, void* userdata) {
    MutexLock guard(g_watchers.lock);
    const int count = g_watchers.count.load();
    auto* grown = static_cast<Watcher*>(NUV_realloc(g_watchers.list, (count + 1) * sizeof(Watcher)));
    if (!grown) return;
    grown[count] = Watcher{callback, userdata, false};
    g_watchers.list = grown;
    g_watchers.count.store(count + 1);
}

void del_watch(NUV_EventFilter callback, void* userdata) {
    MutexLock guard(g_watchers.lock);
    const int count = g_watchers.count.load();
    for (int i = 0; i < count; ++i) {
        Watcher& watcher = g_watchers.list[i];
        if (watcher.callback != callback || watcher.userdata != userdata || watcher.removed) continue;
        if (g_watchers.dispatch_depth > 0) {
            watcher.removed = true;
            g_watchers.removed_while_dispatching = true;
        } else {
            for (int j = i; j + 1 < count; ++j) g_watchers.list[j] = g_watchers.list[j + 1];
            g_watchers.count.store(count - 1);
        }
        return;
    }
}

}  // namespace nuv::events
