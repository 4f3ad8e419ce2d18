// Placeholder driver row until the Android driver exists: it creates no
// device, so choosing it reports "%s not available".
#include "video/video_internal.h"

namespace {
VideoDevice* no_device() { return nullptr; }
}  // namespace

const VideoBootStrap Android_bootstrap = {"Android", "NUV Android video driver", no_device};
