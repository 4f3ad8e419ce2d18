// Per-thread error text. Each thread's record lives in a thread-local slot
// and is allocated with the platform's own allocator, never with functions
// the application installed: errors are set when memory is short, and the
// record outlives any allocator swap.
#include <cstdlib>
#include <cstring>

#include "NUV_log.h"
#include "NUV_thread.h"
#include "internal.h"

namespace {

struct ErrorRecord {
    int is_set;
    char* text;
    size_t capacity;
    NUV_realloc_func grow;
    NUV_free_func release;
};

constexpr size_t kFallbackBytes = 128;
char g_fallback_text[kFallbackBytes];
// Shared by every thread whose own record cannot be had; no grow function,
// so long texts are cut to 127 characters.
ErrorRecord g_fallback = {0, g_fallback_text, kFallbackBytes, nullptr, nullptr};

void* const kInProgress = reinterpret_cast<void*>(~uintptr_t(0));

NUV_SpinLock g_slot_lock = 0;
NUV_TLSID g_slot = 0;
int g_slot_in_creation = 0;
// Set while this thread builds its record: any error raised by the storage
// layer meanwhile must not start a second build.
thread_local bool t_building = false;

void release_record(void* data) {
    auto* rec = static_cast<ErrorRecord*>(data);
    if (!rec) return;
    if (rec->text) rec->release(rec->text);
    rec->release(rec);
}

NUV_TLSID error_slot() {
    NUV_TLSID slot = __atomic_load_n(&g_slot, __ATOMIC_ACQUIRE);
    if (slot) return slot;
    if (__atomic_load_n(&g_slot_in_creation, __ATOMIC_ACQUIRE)) return 0;
    NUV_AtomicLock(&g_slot_lock);
    slot = g_slot;
    if (!slot) {
        __atomic_store_n(&g_slot_in_creation, 1, __ATOMIC_RELEASE);
        slot = NUV_TLSCreate();
        __atomic_store_n(&g_slot, slot, __ATOMIC_RELEASE);
        __atomic_store_n(&g_slot_in_creation, 0, __ATOMIC_RELEASE);
    }
    NUV_AtomicUnlock(&g_slot_lock);
    return slot;
}

ErrorRecord* thread_record() {
    NUV_TLSID slot = error_slot();
    if (!slot || t_building) return &g_fallback;
    void* current = NUV_TLSGet(slot);
    if (current == kInProgress) return &g_fallback;
    if (current) return static_cast<ErrorRecord*>(current);

    t_building = true;
    ErrorRecord* rec = &g_fallback;
    if (NUV_TLSSet(slot, kInProgress, nullptr) == 0) {
        NUV_malloc_func platform_malloc;
        NUV_calloc_func platform_calloc;
        NUV_realloc_func platform_realloc;
        NUV_free_func platform_free;
        NUV_GetOriginalMemoryFunctions(&platform_malloc, &platform_calloc, &platform_realloc,
                                       &platform_free);
        auto* fresh = static_cast<ErrorRecord*>(platform_calloc(1, sizeof(ErrorRecord)));
        if (fresh) {
            fresh->grow = platform_realloc;
            fresh->release = platform_free;
            NUV_TLSSet(slot, fresh, release_record);
            rec = fresh;
        } else {
            NUV_TLSSet(slot, nullptr, nullptr);
        }
    }
    t_building = false;
    return rec;
}

const char* message_of(int code) {
    switch (code) {
    case NUV_ENOMEM: return "Out of memory";
    case NUV_EFREAD: return "Error reading from datastream";
    case NUV_EFWRITE: return "Error writing to datastream";
    case NUV_EFSEEK: return "Error seeking in datastream";
    case NUV_UNSUPPORTED: return "That operation is not supported";
    default: return "Unknown NUV error";
    }
}

void set_error_v(const char* fmt, va_list ap) {
    if (!fmt) return;
    ErrorRecord* rec = thread_record();
    rec->is_set = 1;
    va_list copy;
    va_copy(copy, ap);
    int len = NUV_vsnprintf(rec->text, rec->capacity, fmt, copy);
    va_end(copy);
    if (len >= 0 && static_cast<size_t>(len) >= rec->capacity && rec->grow) {
        // The buffer only grows: it keeps the largest size this thread needed.
        auto* grown = static_cast<char*>(rec->grow(rec->text, size_t(len) + 1));
        if (grown) {
            rec->text = grown;
            rec->capacity = size_t(len) + 1;
            NUV_vsnprintf(rec->text, rec->capacity, fmt, ap);
        }
    }
    if (rec->text && NUV_LogGetPriority(NUV_LOG_CATEGORY_ERROR) <= NUV_LOG_PRIORITY_DEBUG)
        NUV_LogDebug(NUV_LOG_CATEGORY_ERROR, "%s", rec->text);
}

}  // namespace

namespace nuv {
int set_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    set_error_v(fmt, ap);
    va_end(ap);
    return -1;
}
}  // namespace nuv

extern "C" {

int NUV_SetError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    set_error_v(fmt, ap);
    va_end(ap);
    return -1;
}

const char* NUV_GetError(void) {
    const ErrorRecord* rec = thread_record();
    return (rec->is_set && rec->text) ? rec->text : "";
}

char* NUV_GetErrorMsg(char* dst, int size) {
    if (!dst || size < 1) return dst;
    NUV_utf8strlcpy(dst, NUV_GetError(), static_cast<size_t>(size));
    return dst;
}

void NUV_ClearError(void) { thread_record()->is_set = 0; }

int NUV_Error(NUV_errorcode code) { return NUV_SetError("%s", message_of(code)); }

}  // extern "C"
