// libFuzzer target for the BMP loader: every input is loaded from a
// read-only memory stream; a loaded surface is saved and loaded again,
// which must succeed. Allocations above a cap fail, as they would on a
// phone, so that a header with huge dimensions tests the out-of-memory path
// instead of exhausting the fuzzing machine.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "NUV_error.h"
#include "NUV_rwops.h"
#include "NUV_stdinc.h"
#include "NUV_surface.h"

namespace {

constexpr size_t kMaxAllocationBytes = 64u << 20;
// Larger surfaces are not saved again: zero-filling their buffers would
// take most of the fuzzing time for no new paths.
constexpr size_t kMaxRoundTripBytes = 4u << 20;

void* capped_malloc(size_t bytes) { return bytes > kMaxAllocationBytes ? nullptr : std::malloc(bytes); }
void* capped_calloc(size_t n, size_t size) {
    if (size && n > kMaxAllocationBytes / size) return nullptr;
    return std::calloc(n, size);
}
void* capped_realloc(void* p, size_t bytes) {
    return bytes > kMaxAllocationBytes ? nullptr : std::realloc(p, bytes);
}

void round_trip(NUV_Surface* surface) {
    // Room for the largest file the saver can make of this surface.
    const size_t bytes = 14 + 108 + 1024 + size_t(surface->h) * ((size_t(surface->w) * 4 + 3) & ~size_t(3));
    if (bytes > kMaxRoundTripBytes) return;
    std::vector<uint8_t> file(bytes);
    NUV_RWops* out = NUV_RWFromMem(file.data(), int(file.size()));
    if (NUV_SaveBMP_RW(surface, out, 1) != 0) {
        // Only a conversion that ran out of memory may fail.
        if (NUV_strcmp(NUV_GetError(), "Out of memory") != 0 &&
            NUV_strncmp(NUV_GetError(), "Couldn't convert", 16) != 0) {
            std::abort();
        }
        return;
    }
    NUV_Surface* again = NUV_LoadBMP_RW(NUV_RWFromConstMem(file.data(), int(file.size())), 1);
    if (!again && NUV_strcmp(NUV_GetError(), "Out of memory") != 0) std::abort();
    if (again && (again->w != surface->w || again->h != surface->h)) std::abort();
    NUV_FreeSurface(again);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NUV_SetMemoryFunctions(capped_malloc, capped_calloc, capped_realloc, std::free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    NUV_RWops* src = NUV_RWFromConstMem(data, int(size));
    if (!src) return 0;
    NUV_Surface* surface = NUV_LoadBMP_RW(src, 1);
    if (!surface) {
        // Every refusal says why.
        if (NUV_GetError()[0] == '\0') std::abort();
        return 0;
    }
    round_trip(surface);
    NUV_FreeSurface(surface);
    return 0;
}
