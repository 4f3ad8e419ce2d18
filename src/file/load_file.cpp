// Whole-file loading and endian-aware integer reads and writes.
#include <cstdint>

#include "NUV_endian.h"
#include "file_internal.h"
#include "internal.h"

namespace nuv::file {
namespace {

// Reads a stream of known or unknown length into one NUL-terminated heap buffer, and moves
// fixed-width integers between stream and machine byte order. Loading goes from NUV_LoadFile
// through NUV_LoadFile_RW to load_all, which grows its buffer with reserve. The integer calls pair
// read_raw or write_raw with a byte swap.
constexpr int64_t kGrowBytes = 1024;

// Grows the buffer to hold capacity bytes plus the closing NUL; false when
// the size does not fit this machine or memory runs out (buffer unchanged).
bool reserve(unsigned char** data, int64_t capacity) {
    // Equality is refused as well, because the extra byte for the NUL would wrap SIZE_MAX to 0.
    if (capacity < 0 || static_cast<uint64_t>(capacity) >= SIZE_MAX) return false;
    void* grown = NUV_realloc(*data, static_cast<size_t>(capacity) + 1);
    if (!grown) return false;
    *data = static_cast<unsigned char*>(grown);
    return true;
}

void* load_all(NUV_RWops* src, size_t* datasize) {
    int64_t capacity = NUV_RWsize(src);
    // A stream that cannot tell its size starts with one step and grows as data arrives.
    if (capacity < 0) capacity = kGrowBytes;
    unsigned char* data = nullptr;
    if (!reserve(&data, capacity)) {
        out_of_memory();
        return nullptr;
    }
    int64_t total = 0;
    for (;;) {
        // Keeps at least 1024 bytes free before each read, so a result of 0 never comes from a
        // full buffer. A 3000-byte stream is read in one go, then grows to 4024 for the read that
        // returns 0.
        if (total + kGrowBytes > capacity) {
            capacity = total + kGrowBytes;
            if (!reserve(&data, capacity)) {
                // A failed reserve leaves the old buffer allocated, so it is freed here.
                NUV_free(data);
                out_of_memory();
                return nullptr;
            }
        }
        size_t got = NUV_RWread(src, data + total, 1, static_cast<size_t>(capacity - total));
        if (got == 0) break;
        total += static_cast<int64_t>(got);
    }
    if (datasize) *datasize = static_cast<size_t>(total);
    // Always in bounds, since reserve allocates one byte beyond capacity. The NUL is not counted
    // in datasize.
    data[total] = '\0';
    return data;
}

template <class T>
T read_raw(NUV_RWops* src) {
    // A short read still copies the bytes it found; the value promised for
    // a failed read is 0, not a half-filled number.
    T value = 0;
    if (NUV_RWread(src, &value, sizeof(value), 1) != 1) return 0;
    return value;
}

template <class T>
size_t write_raw(NUV_RWops* dst, T value) {
    return NUV_RWwrite(dst, &value, sizeof(value), 1);
}

}  // namespace
}  // namespace nuv::file

using nuv::file::read_raw;
using nuv::file::write_raw;

extern "C" {

void* NUV_LoadFile_RW(NUV_RWops* src, size_t* datasize, int freesrc) {
    if (!src) {
        nuv::invalid_param("src");
        return nullptr;
    }
    void* data = nuv::file::load_all(src, datasize);
    // Closes the stream after a failed load as well, so with freesrc set the caller must not use
    // src again.
    if (freesrc) NUV_RWclose(src);
    return data;
}

void* NUV_LoadFile(const char* file, size_t* datasize) {
    return NUV_LoadFile_RW(NUV_RWFromFile(file, "rb"), datasize, 1);
}

uint8_t NUV_ReadU8(NUV_RWops* src) { return read_raw<uint8_t>(src); }
// Bytes 12 34 load as 0x3412 on a little-endian machine; the LE call keeps that and the BE call
// returns 0x1234. A failed read stays 0 after either swap.
uint16_t NUV_ReadLE16(NUV_RWops* src) { return NUV_SwapLE16(read_raw<uint16_t>(src)); }
uint16_t NUV_ReadBE16(NUV_RWops* src) { return NUV_SwapBE16(read_raw<uint16_t>(src)); }
uint32_t NUV_ReadLE32(NUV_RWops* src) { return NUV_SwapLE32(read_raw<uint32_t>(src)); }
uint32_t NUV_ReadBE32(NUV_RWops* src) { return NUV_SwapBE32(read_raw<uint32_t>(src)); }
uint64_t NUV_ReadLE64(NUV_RWops* src) { return NUV_SwapLE64(read_raw<uint64_t>(src)); }
uint64_t NUV_ReadBE64(NUV_RWops* src) { return NUV_SwapBE64(read_raw<uint64_t>(src)); }

size_t NUV_WriteU8(NUV_RWops* dst, uint8_t value) { return write_raw(dst, value); }
// The value is swapped before it is stored; the result is the item count, 1 when written and 0
// when not.
size_t NUV_WriteLE16(NUV_RWops* dst, uint16_t value) { return write_raw(dst, NUV_SwapLE16(value)); }
size_t NUV_WriteBE16(NUV_RWops* dst, uint16_t value) { return write_raw(dst, NUV_SwapBE16(value)); }
size_t NUV_WriteLE32(NUV_RWops* dst, uint32_t value) { return write_raw(dst, NUV_SwapLE32(value)); }
size_t NUV_WriteBE32(NUV_RWops* dst, uint32_t value) { return write_raw(dst, NUV_SwapBE32(value)); }
size_t NUV_WriteLE64(NUV_RWops* dst, uint64_t value) { return write_raw(dst, NUV_SwapLE64(value)); }
size_t NUV_WriteBE64(NUV_RWops* dst, uint64_t value) { return write_raw(dst, NUV_SwapBE64(value)); }

}  // extern "C"
