// The stream record's life and the calls that dispatch to its operations.
#include "NUV_rwops.h"

#include <cstdio>
#include <cstring>

#include "core/android/android_bridge.h"
#include "file_internal.h"
#include "internal.h"

namespace nuv::file {

int unknown_whence() { return set_error("Unknown value for 'whence'"); }

}  // namespace nuv::file

namespace {

// A null stream is a caller's mistake that must not crash.
bool valid(NUV_RWops* context) {
    if (context) return true;
    nuv::invalid_param("context");
    return false;
}

// A null buffer with something to move would be written through.
bool valid_buffer(const void* ptr, size_t size, size_t count) {
    if (ptr || size == 0 || count == 0) return true;
    nuv::invalid_param("ptr");
    return false;
}

}  // namespace

extern "C" {

NUV_RWops* NUV_AllocRW(void) {
    auto* area = static_cast<NUV_RWops*>(NUV_malloc(sizeof(NUV_RWops)));
    if (!area) {
        nuv::out_of_memory();
        return nullptr;
    }
    std::memset(area, 0, sizeof(*area));
    area->type = NUV_RWOPS_UNKNOWN;
    return area;
}

void NUV_FreeRW(NUV_RWops* area) { NUV_free(area); }

int64_t NUV_RWsize(NUV_RWops* context) { return valid(context) ? context->size(context) : -1; }

int64_t NUV_RWseek(NUV_RWops* context, int64_t offset, int whence) {
    return valid(context) ? context->seek(context, offset, whence) : -1;
}

int64_t NUV_RWtell(NUV_RWops* context) { return NUV_RWseek(context, 0, NUV_RW_SEEK_CUR); }

size_t NUV_RWread(NUV_RWops* context, void* ptr, size_t size, size_t maxnum) {
    if (!valid(context) || !valid_buffer(ptr, size, maxnum)) return 0;
    return context->read(context, ptr, size, maxnum);
}

size_t NUV_RWwrite(NUV_RWops* context, const void* ptr, size_t size, size_t num) {
    if (!valid(context) || !valid_buffer(ptr, size, num)) return 0;
    return context->write(context, ptr, size, num);
}

int NUV_RWclose(NUV_RWops* context) { return valid(context) ? context->close(context) : -1; }

NUV_RWops* NUV_RWFromFile(const char* file, const char* mode) {
    if (!file || !*file || !mode || !*mode) {
        NUV_SetError("NUV_RWFromFile(): No file or no mode specified");
        return nullptr;
    }
    return nuv::guarded<NUV_RWops*>(nullptr, [&]() -> NUV_RWops* {
        NUV_RWops* stream = nullptr;
        if (file[0] == '/') {
            stream = nuv::file::rw_from_path(file, mode);
        } else if (const char* storage = nuv::android::internal_storage_path()) {
            // Longer paths are cut rather than refused, as the buffer always was.
            char path[4096];
            std::snprintf(path, sizeof(path), "%s/%s", storage, file);
            stream = nuv::file::rw_from_path(path, mode);
        }
        if (stream) return stream;
        return nuv::file::rw_from_asset(nuv::android::asset_manager(), file);
    });
}

}  // extern "C"
