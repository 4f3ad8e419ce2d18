// The window framebuffer of the two head-less drivers: an RGB888 surface
// kept as the window's named data, written out as numbered BMP files on
// request. The offscreen driver uses it as it is, so that both drivers'
// windows present their pixels the same way.
#ifndef NUV_SRC_VIDEO_DUMMY_HEADLESS_FRAMEBUFFER_H_
#define NUV_SRC_VIDEO_DUMMY_HEADLESS_FRAMEBUFFER_H_

#include <atomic>
#include <cstdint>

#include "video/video_internal.h"

namespace nuv::video::headless {

// Both drivers keep the surface under this one name.
constexpr char kSurfaceName[] = "_NUV_DummySurface";

// What differs between the drivers when a frame is presented.
struct FrameDump {
    const char* missing_surface_error;  // the update's error without a surface
    const char* save_frames_env;        // set (to anything): write each frame
    std::atomic<int32_t>* counter;      // the driver's frame number, never reset
};

int create_framebuffer(NUV_Window* window, uint32_t* format, void** pixels, int* pitch);
// The rectangles are not used: a dump holds the whole surface.
int update_framebuffer(NUV_Window* window, const FrameDump& dump);
void destroy_framebuffer(NUV_Window* window);

// The one display both drivers offer: 1024 x 768 RGB888. The mode listed
// for it is `listed`.
int add_fake_display(const NUV_DisplayMode& listed);
constexpr NUV_DisplayMode kFakeMode = {NUV_PIXELFORMAT_RGB888, 1024, 768, 0, nullptr};

}  // namespace nuv::video::headless

#endif
