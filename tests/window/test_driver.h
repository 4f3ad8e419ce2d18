// A small video driver for the window and display tests: it behaves like a
// platform that reports every change back through window events, and it
// records what the core asked of it.
#ifndef NUV_TESTS_WINDOW_TEST_DRIVER_H_
#define NUV_TESTS_WINDOW_TEST_DRIVER_H_

#include <string>
#include <vector>

#include "NUV.h"
#include "video/video_internal.h"

namespace testdrv {

struct DisplaySpec {
    const char* name;  // null: the core names it by index
    NUV_DisplayMode desktop;
    std::vector<NUV_DisplayMode> modes;
};

struct Config {
    std::vector<DisplaySpec> displays;
    bool fail_init = false;
    bool framebuffer = true;
    bool gl = false;
    bool mode_switching = true;
    bool fail_create_window = false;
    bool fail_set_display_mode = false;
    bool screen_keyboard = false;
    bool lazy_modes = false;  // modes only on the first query
    bool hit_test = false;
    uint32_t quirks = 0;
};

// What the core did, in call order ("show 1", "fullscreen 1 on", ...).
struct Record {
    std::vector<std::string> calls;
    std::vector<NUV_DisplayMode> mode_switches;
    std::vector<NUV_Rect> updated_rects;
    int screensaver_calls = 0;
    int pump_calls = 0;
    int text_input_starts = 0;
    int gl_loads = 0;
    int gl_unloads = 0;
    int framebuffers_live = 0;
    int mode_queries = 0;
};

// The configuration the next device is made from; resets the record.
void configure(const Config& config);
Config& config();
Record& record();
bool has_call(const std::string& call);

// The bootstrap named "test"; install with nuv::video::set_test_bootstrap.
extern const VideoBootStrap kBootstrap;

NUV_DisplayMode mode(int w, int h, uint32_t format = NUV_PIXELFORMAT_RGB888, int refresh = 60);
// One 1920 x 1080 display with a few modes below it.
Config one_display();
// Two 1920 x 1080 displays.
Config two_displays();

// Queued window events of every window, oldest first (the queue is kept).
struct WinEvent {
    uint32_t window;
    uint8_t event;
    int data1, data2;
    bool operator==(const WinEvent& o) const {
        return window == o.window && event == o.event && data1 == o.data1 && data2 == o.data2;
    }
};
std::vector<WinEvent> peek_window_events();
std::vector<WinEvent> take_window_events();
std::string describe(const std::vector<WinEvent>& events);

}  // namespace testdrv

#endif
