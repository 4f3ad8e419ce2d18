// Streams over standard I/O FILE pointers.
#include <cstdint>
#include <cstdio>

#include "file_internal.h"
#include "internal.h"

namespace nuv::file {
namespace {

// The phone's file offsets are 32-bit; the host build keeps the same limit
// so that both report the same errors for the same offsets.
constexpr int64_t kMaxFileOffset = INT32_MAX;
constexpr int64_t kMinFileOffset = INT32_MIN;

int64_t stdio_seek(NUV_RWops* context, int64_t offset, int whence) {
    int std_whence;
    switch (whence) {
        case NUV_RW_SEEK_SET: std_whence = SEEK_SET; break;
        case NUV_RW_SEEK_CUR: std_whence = SEEK_CUR; break;
        case NUV_RW_SEEK_END: std_whence = SEEK_END; break;
        default: return unknown_whence();
    }
    // Checked before the cast below, because a 32-bit long would cut the offset: 4294967296 would
    // turn into 0 and seek to the wrong place.
    if (offset < kMinFileOffset || offset > kMaxFileOffset) {
        return set_error("Seek offset out of range");
    }
    FILE* fp = context->hidden.stdio.fp;
    if (std::fseek(fp, static_cast<long>(offset), std_whence) != 0) {
        return NUV_Error(NUV_EFSEEK);
    }
    // fseek reports only success or failure, so the new position has to be asked for separately.
    long position = std::ftell(fp);
    if (position < 0) return set_error("Couldn't get stream offset");
    return position;
}

// Measures by seeking to the end and back: at position 120 of a 500-byte file it notes 120, gets
// 500 from the end, returns to 120 and answers 500. A file that cannot seek gives -1.
int64_t stdio_size(NUV_RWops* context) {
    int64_t here = stdio_seek(context, 0, NUV_RW_SEEK_CUR);
    if (here < 0) return -1;
    int64_t size = stdio_seek(context, 0, NUV_RW_SEEK_END);
    // Runs even if the seek to the end failed, to put the caller's position back.
    stdio_seek(context, here, NUV_RW_SEEK_SET);
    return size;
}

// fread and fwrite do not all guard size * count against wrapping.
bool product_fits(size_t size, size_t count) { return size == 0 || count <= SIZE_MAX / size; }

size_t stdio_read(NUV_RWops* context, void* ptr, size_t size, size_t maxnum) {
    if (!product_fits(size, maxnum)) return 0;
    FILE* fp = context->hidden.stdio.fp;
    size_t items = std::fread(ptr, size, maxnum, fp);
    // Zero items also means a plain end of file, so ferror decides whether an error is recorded.
    if (items == 0 && std::ferror(fp)) NUV_Error(NUV_EFREAD);
    return items;
}

size_t stdio_write(NUV_RWops* context, const void* ptr, size_t size, size_t num) {
    if (!product_fits(size, num)) return 0;
    FILE* fp = context->hidden.stdio.fp;
    size_t items = std::fwrite(ptr, size, num, fp);
    if (items == 0 && std::ferror(fp)) NUV_Error(NUV_EFWRITE);
    return items;
}

int stdio_close(NUV_RWops* context) {
    int status = 0;
    // fclose writes out buffered data, so its failure is reported as a write error. Without
    // autoclose the FILE stays open and remains the caller's.
    if (context->hidden.stdio.autoclose && std::fclose(context->hidden.stdio.fp) != 0) {
        status = NUV_Error(NUV_EFWRITE);
    }
    NUV_FreeRW(context);
    return status;
}

}  // namespace

NUV_RWops* rw_from_path(const char* path, const char* mode) {
    FILE* fp = std::fopen(path, mode);
    if (!fp) return nullptr;
    NUV_RWops* stream = NUV_RWFromFP(fp, NUV_TRUE);
    // Ownership passes to the stream only once it exists; until then the FILE must be closed here.
    if (!stream) std::fclose(fp);
    return stream;
}

}  // namespace nuv::file

// On failure fp is left open even when autoclose is set, so the caller still has to close it.
extern "C" NUV_RWops* NUV_RWFromFP(FILE* fp, NUV_bool autoclose) {
    if (!fp) {
        nuv::invalid_param("fp");
        return nullptr;
    }
    NUV_RWops* stream = NUV_AllocRW();
    if (!stream) return nullptr;
    stream->size = nuv::file::stdio_size;
    stream->seek = nuv::file::stdio_seek;
    stream->read = nuv::file::stdio_read;
    stream->write = nuv::file::stdio_write;
    stream->close = nuv::file::stdio_close;
    stream->type = NUV_RWOPS_STDFILE;
    stream->hidden.stdio.autoclose = autoclose;
    stream->hidden.stdio.fp = fp;
    return stream;
}
