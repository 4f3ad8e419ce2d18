// The dummy video driver: one fake display and windows whose surface is a
// plain in-memory surface, for running applications head-less. It is only
// chosen when asked for by name.
#include <cstring>

#include "NUV_hints.h"
#include "internal.h"
#include "video/dummy/headless_framebuffer.h"

namespace nuv::video::dummy {
namespace {

std::atomic<int32_t> g_frame_counter{0};

const headless::FrameDump kDump = {"Couldn't find dummy surface for window",
                                   "NUV_VIDEO_DUMMY_SAVE_FRAMES", &g_frame_counter};

int video_init(VideoDevice*) { return headless::add_fake_display(headless::kFakeMode); }
void video_quit(VideoDevice*) {}
int set_display_mode(VideoDevice*, VideoDisplay*, NUV_DisplayMode*) { return 0; }
void pump_events(VideoDevice*) {}

int create_framebuffer(VideoDevice*, NUV_Window* window, uint32_t* format, void** pixels,
                       int* pitch) {
    return headless::create_framebuffer(window, format, pixels, pitch);
}
int update_framebuffer(VideoDevice*, NUV_Window* window, const NUV_Rect*, int) {
    return headless::update_framebuffer(window, kDump);
}
void destroy_framebuffer(VideoDevice*, NUV_Window* window) {
    headless::destroy_framebuffer(window);
}

void free_device(VideoDevice* dev) { NUV_free(dev); }

VideoDevice* create_device() {
    // Never picked by the automatic walk of the driver list: only an exact
    // "dummy" (not a list, not another letter case) selects it.
    const char* hint = NUV_GetHint("NUV_VIDEODRIVER");
    if (!hint || std::strcmp(hint, "dummy") != 0) return nullptr;
    auto* dev = static_cast<VideoDevice*>(NUV_calloc(1, sizeof(VideoDevice)));
    if (!dev) return out_of_memory(), nullptr;
    // Keeps the window surface from being emulated with a renderer texture.
    dev->is_dummy = true;
    dev->VideoInit = video_init;
    dev->VideoQuit = video_quit;
    dev->SetDisplayMode = set_display_mode;
    dev->PumpEvents = pump_events;
    dev->CreateWindowFramebuffer = create_framebuffer;
    dev->UpdateWindowFramebuffer = update_framebuffer;
    dev->DestroyWindowFramebuffer = destroy_framebuffer;
    dev->free = free_device;
    return dev;
}

}  // namespace
}  // namespace nuv::video::dummy

const VideoBootStrap DUMMY_bootstrap = {"dummy", "NUV dummy video driver",
                                        nuv::video::dummy::create_device};
