// Base and preference paths.
#include "NUV_filesystem.h"

#include <cstring>

#include "core/android/android_bridge.h"
#include "internal.h"

extern "C" {

// Answers path queries: the base path is reported as unsupported and gives null, while the
// preference path is a new string holding the internal storage path plus a slash, whatever org and
// app are.
char* NUV_GetBasePath(void) {
    nuv::unsupported();
    return nullptr;
}

char* NUV_GetPrefPath(const char* org, const char* app) {
    const char* storage = nuv::android::internal_storage_path();
    if (!storage) return nullptr;
    size_t length = std::strlen(storage);
    // Two extra bytes hold the slash and the terminator.
    auto* path = static_cast<char*>(nuv::alloc_for_caller(length + 2));
    if (!path) {
        nuv::out_of_memory();
        return nullptr;
    }
    std::memcpy(path, storage, length);
    path[length] = '/';
    path[length + 1] = '\0';
    return path;
}

}  // extern "C"
