// The offscreen video driver: like the dummy driver, one fake display and
// in-memory window surfaces, but it takes part in the automatic driver
// choice and owns per-window state for GL drawing surfaces (EGL pbuffers
// on an EGL device display, filled in by the GL layer).
#include "internal.h"
#include "video/dummy/headless_framebuffer.h"
#include "video/offscreen/offscreen_window.h"

namespace nuv::video::offscreen {
namespace {

std::atomic<int32_t> g_frame_counter{0};

const headless::FrameDump kDump = {"Couldn't find offscreen surface for window",
                                   "NUV_VIDEO_OFFSCREEN_SAVE_FRAMES", &g_frame_counter};

// The display lists one all-zero mode while its desktop and current modes
// are the fake 1024 x 768 one.
int video_init(VideoDevice*) { return headless::add_fake_display(NUV_DisplayMode{}); }
void video_quit(VideoDevice*) {}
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
    auto* dev = static_cast<VideoDevice*>(NUV_calloc(1, sizeof(VideoDevice)));
    if (!dev) return out_of_memory(), nullptr;
    dev->VideoInit = video_init;
    dev->VideoQuit = video_quit;
    dev->PumpEvents = pump_events;
    dev->CreateWindow = create_window;
    dev->DestroyWindow = destroy_window;
    dev->CreateWindowFramebuffer = create_framebuffer;
    dev->UpdateWindowFramebuffer = update_framebuffer;
    dev->DestroyWindowFramebuffer = destroy_framebuffer;
    // GL_LoadLibrary, GL_GetProcAddress, GL_UnloadLibrary, GL_CreateContext,
    // GL_MakeCurrent, GL_SetSwapInterval, GL_GetSwapInterval, GL_SwapWindow
    // and GL_DeleteContext come with the EGL layer; until then GL windows
    // are refused by create_window.
    dev->free = free_device;
    return dev;
}

}  // namespace
}  // namespace nuv::video::offscreen

const VideoBootStrap OFFSCREEN_bootstrap = {"offscreen", "NUV offscreen video driver",
                                            nuv::video::offscreen::create_device};
