// Opening a URL is the system's job: the activity hands it to an intent.
#include "NUV_misc.h"

#include "core/android/android_bridge.h"
#include "internal.h"

extern "C" int NUV_OpenURL(const char* url) {
    if (!url) return nuv::invalid_param("url");
    return nuv::android::open_url(url);
}
