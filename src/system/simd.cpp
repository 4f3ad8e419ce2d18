// Blocks aligned for vector instructions. The block's real start is kept in
// the pointer-sized slot just before the aligned address the caller gets.
#include <cstdint>
#include <cstring>

#include "NUV_cpuinfo.h"
#include "system_internal.h"

namespace nuv::system {
namespace {

constexpr size_t kSlotBytes = sizeof(void*);

// Bytes to ask for so that len bytes fit after an aligned address past the
// slot; 0 when that overflows.
size_t block_bytes(size_t len, size_t alignment) {
    size_t padding = (alignment - len % alignment) % alignment;
    size_t extra = alignment + padding + kSlotBytes;
    return len > SIZE_MAX - extra ? 0 : len + extra;
}

// The first multiple of the alignment strictly past the slot.
uint8_t* aligned_in(void* block, size_t alignment) {
    uintptr_t start = reinterpret_cast<uintptr_t>(block) + kSlotBytes;
    uintptr_t aligned = (start + alignment) & ~static_cast<uintptr_t>(alignment - 1);
    return static_cast<uint8_t*>(block) + (aligned - reinterpret_cast<uintptr_t>(block));
}

void store_start(uint8_t* result, void* block) {
    std::memcpy(result - kSlotBytes, &block, sizeof(block));
}

void* load_start(const void* mem) {
    void* block;
    std::memcpy(&block, static_cast<const uint8_t*>(mem) - kSlotBytes, sizeof(block));
    return block;
}

}  // namespace
}  // namespace nuv::system

using namespace nuv::system;

extern "C" {

size_t NUV_SIMDGetAlignment(void) { return simd_alignment_bytes(); }

void* NUV_SIMDAlloc(const size_t len) {
    size_t alignment = simd_alignment_bytes();
    size_t bytes = block_bytes(len, alignment);
    if (bytes == 0) return nullptr;
    void* block = NUV_malloc(bytes);
    if (!block) return nullptr;
    uint8_t* result = aligned_in(block, alignment);
    store_start(result, block);
    return result;
}

void* NUV_SIMDRealloc(void* mem, const size_t len) {
    size_t alignment = simd_alignment_bytes();
    size_t bytes = block_bytes(len, alignment);
    if (bytes == 0) return nullptr;
    void* old_block = mem ? load_start(mem) : nullptr;
    size_t old_offset = mem ? static_cast<size_t>(static_cast<uint8_t*>(mem) -
                                                  static_cast<uint8_t*>(old_block))
                            : 0;
    void* block = NUV_realloc(old_block, bytes);
    if (!block) return nullptr;
    uint8_t* result = aligned_in(block, alignment);
    size_t new_offset = static_cast<size_t>(result - static_cast<uint8_t*>(block));
    // The data moved with the block but may now sit off the new alignment.
    if (mem && new_offset != old_offset) {
        std::memmove(result, static_cast<uint8_t*>(block) + old_offset, len);
    }
    store_start(result, block);
    return result;
}

void NUV_SIMDFree(void* ptr) {
    if (ptr) NUV_free(load_start(ptr));
}

}  // extern "C"
