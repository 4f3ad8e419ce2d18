// Thread-local storage with destructors. Minimal first version.
#include <pthread.h>

#include <vector>

#include "../internal.h"
#include "NUV_thread.h"

namespace {

struct Slot {
    const void* data = nullptr;
    void (*destructor)(void*) = nullptr;
};

NUV_atomic_t g_next_id = {0};
thread_local std::vector<Slot>* t_slots = nullptr;

}  // namespace

extern "C" {

NUV_TLSID NUV_TLSCreate(void) { return static_cast<NUV_TLSID>(NUV_AtomicAdd(&g_next_id, 1) + 1); }

void* NUV_TLSGet(NUV_TLSID id) {
    if (!t_slots || id == 0 || id > t_slots->size()) return nullptr;
    return const_cast<void*>((*t_slots)[id - 1].data);
}

int NUV_TLSSet(NUV_TLSID id, const void* value, void (*destructor)(void*)) {
    if (id == 0) return NUV_InvalidParamError("id");
    return nuv::guarded(-1, [&] {
        if (!t_slots) t_slots = new std::vector<Slot>();
        if (id > t_slots->size()) t_slots->resize(id);
        (*t_slots)[id - 1] = Slot{value, destructor};
        return 0;
    });
}

void NUV_TLSCleanup(void) {
    std::vector<Slot>* slots = t_slots;
    if (!slots) return;
    t_slots = nullptr;
    for (Slot& slot : *slots) {
        if (slot.destructor) slot.destructor(const_cast<void*>(slot.data));
    }
    delete slots;
}

}  // extern "C"
