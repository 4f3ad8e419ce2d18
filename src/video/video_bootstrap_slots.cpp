// Placeholder driver rows until the Android, dummy and offscreen drivers
// exist: each creates no device, so choosing it reports "%s not available".
#include "video/video_internal.h"

namespace {
VideoDevice* no_device() { return nullptr; }
}  // namespace

const VideoBootStrap OFFSCREEN_bootstrap = {"offscreen", "NUV offscreen video driver", no_device};
const VideoBootStrap DUMMY_bootstrap = {"dummy", "NUV dummy video driver", no_device};
const VideoBootStrap Android_bootstrap = {"Android", "NUV Android video driver", no_device};
