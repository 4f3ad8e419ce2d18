// Environment access. On Android the manifest's environment variables only
// exist once the Java side has published them, so every read asks first.
#include <cstdlib>
#include <cstring>

#include "NUV_stdinc.h"
#include "core/android/android_bridge.h"

extern "C" {

char* NUV_getenv(const char* name) {
    nuv::android::publish_manifest_environment();
    if (!name || !*name) return nullptr;
    return std::getenv(name);
}

int NUV_setenv(const char* name, const char* value, int overwrite) {
    if (!name || !*name || std::strchr(name, '=') || !value) return -1;
    return ::setenv(name, value, overwrite);
}

}  // extern "C"
