// Thread-local storage: per thread, one array of (value, destructor) slots
// indexed by id - 1, found through one POSIX key. Should the key be
// unavailable, a mutex-guarded list of (thread id, array) pairs stands in.
#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "../internal.h"
#include "NUV_atomic.h"
#include "NUV_thread.h"
#include "thread_internal.h"

namespace {

struct Slot {
    const void* data;
    void (*destructor)(void*);
};

struct Storage {
    unsigned limit;
    Slot slots[1];  // limit entries
};

constexpr unsigned kExtraSlots = 4;

NUV_atomic_t g_next_id = {0};

NUV_SpinLock g_key_lock = 0;
pthread_key_t g_key;
// 0 not tried yet, 1 key ready, -1 the key could not be made.
int g_key_state = 0;

struct FallbackEntry {
    NUV_threadID thread;
    Storage* storage;
    FallbackEntry* next;
};
NUV_SpinLock g_fallback_lock_guard = 0;
NUV_mutex* g_fallback_lock = nullptr;
FallbackEntry* g_fallback_list = nullptr;

// Threads the library did not create never call NUV_TLSCleanup on their
// own; the key's destructor releases their storage when they exit. Library
// threads have already detached theirs, so this never runs twice.
void release_at_exit(void* data) {
    if (!data) return;
    pthread_setspecific(g_key, data);  // cleared by the platform before the call
    NUV_TLSCleanup();
}

int key_state() {
    int state = __atomic_load_n(&g_key_state, __ATOMIC_ACQUIRE);
    if (state) return state;
    NUV_AtomicLock(&g_key_lock);
    if (!g_key_state) {
        int made = pthread_key_create(&g_key, release_at_exit) == 0 ? 1 : -1;
        __atomic_store_n(&g_key_state, made, __ATOMIC_RELEASE);
    }
    state = g_key_state;
    NUV_AtomicUnlock(&g_key_lock);
    return state;
}

NUV_mutex* fallback_lock() {
    return nuv::thread::create_mutex_once(&g_fallback_lock, &g_fallback_lock_guard);
}

Storage* fallback_get() {
    NUV_mutex* lock = fallback_lock();
    if (!lock) return nullptr;
    nuv::MutexLock hold(lock);
    NUV_threadID self = NUV_ThreadID();
    for (FallbackEntry* e = g_fallback_list; e; e = e->next)
        if (e->thread == self) return e->storage;
    return nullptr;
}

int fallback_set(Storage* storage) {
    NUV_mutex* lock = fallback_lock();
    if (!lock) return nuv::out_of_memory();
    nuv::MutexLock hold(lock);
    NUV_threadID self = NUV_ThreadID();
    for (FallbackEntry** link = &g_fallback_list; *link; link = &(*link)->next) {
        FallbackEntry* e = *link;
        if (e->thread != self) continue;
        if (storage) {
            e->storage = storage;
        } else {
            *link = e->next;
            std::free(e);
        }
        return 0;
    }
    if (!storage) return 0;
    auto* e = static_cast<FallbackEntry*>(std::malloc(sizeof(FallbackEntry)));
    if (!e) return nuv::out_of_memory();
    *e = FallbackEntry{self, storage, g_fallback_list};
    g_fallback_list = e;
    return 0;
}

Storage* get_storage() {
    if (key_state() > 0) return static_cast<Storage*>(pthread_getspecific(g_key));
    return fallback_get();
}

int set_storage(Storage* storage) {
    if (key_state() > 0) {
        if (pthread_setspecific(g_key, storage) != 0)
            return NUV_SetError("pthread_setspecific() failed");
        return 0;
    }
    return fallback_set(storage);
}

size_t storage_bytes(unsigned limit) { return sizeof(Storage) + (limit - 1) * sizeof(Slot); }

}  // namespace

namespace nuv::thread {
NUV_mutex* create_mutex_once(NUV_mutex** slot, NUV_SpinLock* guard) {
    NUV_mutex* mutex = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (mutex) return mutex;
    NUV_AtomicLock(guard);
    if (!*slot) __atomic_store_n(slot, NUV_CreateMutex(), __ATOMIC_RELEASE);
    mutex = *slot;
    NUV_AtomicUnlock(guard);
    return mutex;
}

void force_fallback_storage() {
    key_state();
    __atomic_store_n(&g_key_state, -1, __ATOMIC_RELEASE);
}

unsigned tls_limit() {
    Storage* storage = get_storage();
    return storage ? storage->limit : 0;
}
}  // namespace nuv::thread

extern "C" {

NUV_TLSID NUV_TLSCreate(void) { return static_cast<NUV_TLSID>(NUV_AtomicAdd(&g_next_id, 1) + 1); }

void* NUV_TLSGet(NUV_TLSID id) {
    if (id == 0) return nullptr;
    Storage* storage = get_storage();
    if (!storage || id > storage->limit) return nullptr;
    return const_cast<void*>(storage->slots[id - 1].data);
}

int NUV_TLSSet(NUV_TLSID id, const void* value, void (*destructor)(void*)) {
    if (id == 0) return nuv::invalid_param("id");
    Storage* storage = get_storage();
    if (!storage || id > storage->limit) {
        unsigned old_limit = storage ? storage->limit : 0;
        unsigned new_limit = id + kExtraSlots;
        if (new_limit < id) return nuv::out_of_memory();
        auto* grown = static_cast<Storage*>(std::realloc(storage, storage_bytes(new_limit)));
        if (!grown) return nuv::out_of_memory();
        std::memset(&grown->slots[old_limit], 0, (new_limit - old_limit) * sizeof(Slot));
        grown->limit = new_limit;
        if (set_storage(grown) != 0) {
            // The old array may be gone; the thread keeps no storage rather
            // than a dangling one.
            std::free(grown);
            set_storage(nullptr);
            return -1;
        }
        storage = grown;
    }
    storage->slots[id - 1] = Slot{value, destructor};
    return 0;
}

void NUV_TLSCleanup(void) {
    Storage* storage = get_storage();
    if (!storage) return;
    // A destructor may set further slots (and so move the array): the array
    // and its limit are read again after each call.
    for (unsigned i = 0; i < storage->limit; ++i) {
        Slot& slot = storage->slots[i];
        if (slot.destructor) {
            void (*destructor)(void*) = slot.destructor;
            slot.destructor = nullptr;
            destructor(const_cast<void*>(slot.data));
            storage = get_storage();
            if (!storage) return;
        }
    }
    set_storage(nullptr);
    std::free(storage);
}

}  // extern "C"
