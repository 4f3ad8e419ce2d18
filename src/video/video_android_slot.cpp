// The Android row of the driver list until the Android driver exists: it
// creates no device, so the next row is tried.
#include "video/video_internal.h"

namespace {
VideoDevice* no_android_device() { return nullptr; }
}  // namespace

const VideoBootStrap Android_bootstrap = {"Android", "NUV Android video driver", no_android_device};
