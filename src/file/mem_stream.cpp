// Streams over a caller's memory buffer. Positions are worked out as offsets
// from the base so that absurd seek offsets never form an out-of-range
// pointer; the result is clamped to the buffer.
#include <cstdint>
#include <cstring>

#include "file_internal.h"
#include "internal.h"

namespace nuv::file {
namespace {

int64_t mem_size(NUV_RWops* context) {
    return context->hidden.mem.stop - context->hidden.mem.base;
}

int64_t mem_seek(NUV_RWops* context, int64_t offset, int whence) {
    auto& mem = context->hidden.mem;
    const int64_t length = mem.stop - mem.base;
    int64_t origin;
    switch (whence) {
        case NUV_RW_SEEK_SET: origin = 0; break;
        case NUV_RW_SEEK_CUR: origin = mem.here - mem.base; break;
        case NUV_RW_SEEK_END: origin = length; break;
        default: return unknown_whence();
    }
    // origin is within [0, length], so comparing the offset against the
    // room on each side clamps without overflowing.
    int64_t position;
    if (offset < -origin) {
        position = 0;
    } else if (offset > length - origin) {
        position = length;
    } else {
        position = origin + offset;
    }
    mem.here = mem.base + position;
    return position;
}

size_t mem_read(NUV_RWops* context, void* ptr, size_t size, size_t maxnum) {
    if (size == 0 || maxnum == 0 || maxnum > SIZE_MAX / size) return 0;
    auto& mem = context->hidden.mem;
    size_t wanted = size * maxnum;
    size_t available = static_cast<size_t>(mem.stop - mem.here);
    size_t bytes = wanted < available ? wanted : available;
    if (bytes) std::memcpy(ptr, mem.here, bytes);
    mem.here += bytes;
    return bytes / size;
}

size_t mem_write(NUV_RWops* context, const void* ptr, size_t size, size_t num) {
    if (size == 0 || num == 0) return 0;
    auto& mem = context->hidden.mem;
    size_t room = static_cast<size_t>(mem.stop - mem.here);
    if (num > room / size) num = room / size;
    if (num) std::memcpy(mem.here, ptr, num * size);
    mem.here += num * size;
    return num;
}

size_t mem_write_read_only(NUV_RWops*, const void*, size_t, size_t) {
    set_error("Can't write to read-only memory");
    return 0;
}

int mem_close(NUV_RWops* context) {
    NUV_FreeRW(context);
    return 0;
}

NUV_RWops* make_mem_stream(const void* mem, int size, bool writable) {
    if (!mem) {
        invalid_param("mem");
        return nullptr;
    }
    if (size <= 0) {
        invalid_param("size");
        return nullptr;
    }
    NUV_RWops* stream = NUV_AllocRW();
    if (!stream) return nullptr;
    stream->size = mem_size;
    stream->seek = mem_seek;
    stream->read = mem_read;
    stream->write = writable ? mem_write : mem_write_read_only;
    stream->close = mem_close;
    stream->type = writable ? NUV_RWOPS_MEMORY : NUV_RWOPS_MEMORY_RO;
    // The read-only kind never writes through base, so dropping const is safe.
    auto* base = static_cast<uint8_t*>(const_cast<void*>(mem));
    stream->hidden.mem.base = base;
    stream->hidden.mem.here = base;
    stream->hidden.mem.stop = base + size;
    return stream;
}

}  // namespace
}  // namespace nuv::file

extern "C" {

NUV_RWops* NUV_RWFromMem(void* mem, int size) {
    return nuv::file::make_mem_stream(mem, size, true);
}

NUV_RWops* NUV_RWFromConstMem(const void* mem, int size) {
    return nuv::file::make_mem_stream(mem, size, false);
}

}  // extern "C"
