// The replaceable memory functions and the live-allocation counter.
#include <atomic>
#include <cstdlib>

#include "NUV_error.h"
#include "NUV_stdinc.h"

namespace {

// Routes allocation through four replaceable function pointers and counts the live blocks. The
// pointers start as the libc functions and are replaced as a set. The count rises when a call
// yields a new block and falls on a non-null free. A block is released by whichever set is
// installed at that moment, so a swap belongs before the first allocation.
struct MemoryFunctions {
    NUV_malloc_func malloc_func = std::malloc;
    NUV_calloc_func calloc_func = std::calloc;
    NUV_realloc_func realloc_func = std::realloc;
    NUV_free_func free_func = std::free;
};

MemoryFunctions g_memory;
std::atomic<int> g_allocations{0};

}  // namespace

extern "C" {

void* NUV_malloc(size_t size) {
    // A zero request becomes one byte, so a null result need not be read as an empty block.
    if (size == 0) size = 1;
    void* mem = g_memory.malloc_func(size);
    if (mem) g_allocations.fetch_add(1);
    return mem;
}

void* NUV_calloc(size_t nmemb, size_t size) {
    if (nmemb == 0 || size == 0) nmemb = size = 1;
    void* mem = g_memory.calloc_func(nmemb, size);
    if (mem) g_allocations.fetch_add(1);
    return mem;
}

void* NUV_realloc(void* ptr, size_t size) {
    // libc may free the block when realloc is given size 0; asking for one byte avoids that.
    if (size == 0) size = 1;
    void* mem = g_memory.realloc_func(ptr, size);
    // Resizing an existing block leaves the count alone, and a failed resize leaves the old block
    // live and still counted.
    if (mem && !ptr) g_allocations.fetch_add(1);
    return mem;
}

void NUV_free(void* ptr) {
    if (!ptr) return;
    g_memory.free_func(ptr);
    g_allocations.fetch_sub(1);
}

void NUV_GetOriginalMemoryFunctions(NUV_malloc_func* m, NUV_calloc_func* c,
                                    NUV_realloc_func* r, NUV_free_func* f) {
    if (m) *m = std::malloc;
    if (c) *c = std::calloc;
    if (r) *r = std::realloc;
    if (f) *f = std::free;
}

void NUV_GetMemoryFunctions(NUV_malloc_func* m, NUV_calloc_func* c, NUV_realloc_func* r,
                            NUV_free_func* f) {
    if (m) *m = g_memory.malloc_func;
    if (c) *c = g_memory.calloc_func;
    if (r) *r = g_memory.realloc_func;
    if (f) *f = g_memory.free_func;
}

int NUV_SetMemoryFunctions(NUV_malloc_func m, NUV_calloc_func c, NUV_realloc_func r,
                           NUV_free_func f) {
    if (!m) return NUV_SetError("Parameter '%s' is invalid", "malloc_func");
    if (!c) return NUV_SetError("Parameter '%s' is invalid", "calloc_func");
    if (!r) return NUV_SetError("Parameter '%s' is invalid", "realloc_func");
    if (!f) return NUV_SetError("Parameter '%s' is invalid", "free_func");
    // Reached with all four pointers non-null, so a rejected call leaves the previous set whole.
    g_memory = MemoryFunctions{m, c, r, f};
    return 0;
}

int NUV_GetNumAllocations(void) { return g_allocations.load(); }

}  // extern "C"
