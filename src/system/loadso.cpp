// Shared objects loaded at run time.
#include "NUV_loadso.h"

#include <dlfcn.h>

#include <string>

#include "internal.h"

namespace {

// Immediate binding with local symbols: a missing dependency fails the load
// here instead of at the first call, and one object's symbols never satisfy
// another's.
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;

const char* loader_error() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

extern "C" {

void* NUV_LoadObject(const char* sofile) {
    if (!sofile) {
        nuv::invalid_param("sofile");
        return nullptr;
    }
    void* handle = dlopen(sofile, kLoadFlags);
    if (!handle) nuv::set_error("Failed loading %s: %s", sofile, loader_error());
    return handle;
}

void* NUV_LoadFunction(void* handle, const char* name) {
    if (!handle) {
        nuv::invalid_param("handle");
        return nullptr;
    }
    if (!name) {
        nuv::invalid_param("name");
        return nullptr;
    }
    return nuv::guarded<void*>(nullptr, [&]() -> void* {
        dlerror();
        if (void* symbol = dlsym(handle, name)) return symbol;
        std::string underscored = std::string("_") + name;
        if (void* symbol = dlsym(handle, underscored.c_str())) return symbol;
        nuv::set_error("Failed loading %s: %s", name, loader_error());
        return nullptr;
    });
}

void NUV_UnloadObject(void* handle) {
    if (handle) dlclose(handle);
}

}  // extern "C"
