// What the video core's own files share: start-up pieces, the window link
// and the argument checks every window and display call begins with.
#ifndef NUV_SRC_VIDEO_VIDEO_CORE_H_
#define NUV_SRC_VIDEO_VIDEO_CORE_H_

#include "internal.h"
#include "video/video_internal.h"

namespace nuv::video {

constexpr uint32_t kFullscreenMask = NUV_WINDOW_FULLSCREEN_DESKTOP;  // 0x1001
constexpr uint32_t kCreateFlagsMask = 0x300FA072;
constexpr int kMaxWindowSize = 16384;

int video_init_named(const char* driver_name);
void video_quit_device();
void start_text_input();
int get_yuv_mode();
void set_yuv_mode(int mode);
int bootstrap_count();
const char* bootstrap_name(int index);

// Installs the window table the input code reads windows through.
void install_window_link();
void uninstall_window_link();

inline int not_initialized() { return NUV_SetError("Video subsystem has not been initialized"); }
inline int invalid_window() { return NUV_SetError("Invalid window"); }

// The device when video runs and the window is alive; otherwise null with
// the error set.
inline VideoDevice* checked_device(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        return nullptr;
    }
    if (!window || window->magic != &dev->window_magic) {
        invalid_window();
        return nullptr;
    }
    return dev;
}

// The display record for an index in range; otherwise null with the error.
VideoDisplay* checked_display(int index);
// The number of modes, asking the driver on first need.
int display_mode_count(VideoDisplay* display);

inline bool is_fullscreen_visible(const NUV_Window* w) {
    return (w->flags & NUV_WINDOW_FULLSCREEN) && (w->flags & NUV_WINDOW_SHOWN) &&
           !(w->flags & NUV_WINDOW_MINIMIZED);
}

inline bool is_desktop_fullscreen(const NUV_Window* w) {
    return (w->flags & NUV_WINDOW_FULLSCREEN_DESKTOP) == NUV_WINDOW_FULLSCREEN_DESKTOP;
}

int window_display_index(VideoDevice* dev, NUV_Window* window);

// Window-surface teardown shared by destruction and re-creation.
void destroy_window_surface(VideoDevice* dev, NUV_Window* window);

// The hint side of the focus-loss minimize rule (the Java side is asked
// first).
bool minimize_on_focus_loss_allowed(VideoDevice* dev, NUV_Window* window);

}  // namespace nuv::video

#endif
