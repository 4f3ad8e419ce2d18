// Keyboard, mouse and touch started over a running event queue, with
// stand-in windows behind the window link and a clock the test moves.
#ifndef NUV_TESTS_KEYBOARD_INPUT_FIXTURE_H_
#define NUV_TESTS_KEYBOARD_INPUT_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "NUV.h"
#define NUV_MAIN_HANDLED
#include "NUV_main.h"
#include "events/keyboard_internal.h"
#include "events/mouse_internal.h"
#include "events/touch_internal.h"
#include "events/window_link.h"

// What the input code may know of a window, and what it did to it.
struct FakeWindow {
    uint32_t id = 0;
    int w = 0, h = 0;
    uint32_t flags = 0;
    bool has_rect = false;
    nuv::LinkRect rect{};
    // Holds the event codes in the order the input code sent them. The link callback drops the two
    // data values, so tests can check only which events arrived and in what order.
    std::vector<uint8_t> window_events;
    int minimized = 0;
    int grab_updates = 0;

    // The handle is this object's own address in disguise and must never be dereferenced as a real
    // window. The link callbacks turn it back with of(), so the object has to stay alive and
    // unmoved while it has focus.
    NUV_Window* handle() { return reinterpret_cast<NUV_Window*>(this); }
    static FakeWindow* of(NUV_Window* w) { return reinterpret_cast<FakeWindow*>(w); }
};

struct FakeVideo {
    int text_input_starts = 0;
    int text_input_stops = 0;
    int touch_resets = 0;
    bool message_box = false;
};

// Both globals outlive a single test, so SetUp resets them before the input code can use them.
inline FakeVideo g_fake_video;
inline uint32_t g_fake_ticks = 0;

// The initialisers are positional, so their order must match the members of nuv::WindowLink. No
// lambda captures anything, which lets each convert to a plain function pointer; state is reached
// through the handle or the globals.
inline const nuv::WindowLink kFakeLink = {
    [](NUV_Window* w) { return FakeWindow::of(w)->id; },
    [](NUV_Window* w, int* width, int* height) {
        *width = FakeWindow::of(w)->w;
        *height = FakeWindow::of(w)->h;
    },
    [](NUV_Window* w) { return FakeWindow::of(w)->flags; },
    [](NUV_Window* w, uint32_t flags) { FakeWindow::of(w)->flags = flags; },
    [](NUV_Window* w, nuv::LinkRect* rect) {
        *rect = FakeWindow::of(w)->rect;
        // The rectangle is copied out even when this is false, so the return value alone says
        // whether it counts.
        return FakeWindow::of(w)->has_rect;
    },
    [](NUV_Window* w, uint8_t event, int, int) {
        // Recorded here and not queued, which is why a focus change between windows leaves drain()
        // empty.
        FakeWindow::of(w)->window_events.push_back(event);
        return 1;
    },
    [](NUV_Window* w) { ++FakeWindow::of(w)->minimized; },
    [](NUV_Window* w) { ++FakeWindow::of(w)->grab_updates; },
    [] { ++g_fake_video.text_input_starts; },
    [] { ++g_fake_video.text_input_stops; },
    [] { ++g_fake_video.touch_resets; },
    [] { return g_fake_video.message_box; },
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        NUV_SetMainReady();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0) << NUV_GetError();
        g_fake_video = FakeVideo{};
        g_fake_ticks = 1000;
        nuv::set_input_tick_source([] { return g_fake_ticks; });
        // The clock and the link go in before start_input(), so the input code starts with the
        // fakes already in place.
        nuv::set_window_link(&kFakeLink);
        start_input();
        window_.id = 7;
        window_.w = 200;
        window_.h = 100;
    }
    void TearDown() override {
        // Input stops while the link and clock are still installed, and both are removed before
        // the library quits.
        stop_input();
        nuv::set_window_link(nullptr);
        nuv::set_input_tick_source(nullptr);
        NUV_Quit();
    }

    // Hints that the mouse reads at start must be set before this runs.
    static void start_input() {
        nuv::keyboard::init();
        nuv::mouse::init();
        nuv::touch::init();
    }
    static void stop_input() {
        nuv::touch::quit();
        nuv::mouse::quit();
        // Clears any driver a test installed, so the next test does not inherit it.
        nuv::mouse::set_driver(nullptr);
        nuv::keyboard::quit();
    }

    // Takes every queued event, oldest first.
    static std::vector<NUV_Event> drain() {
        std::vector<NUV_Event> out;
        // Reused for each fetch. The loop takes one event at a time over types 0 to 0xFFFF and
        // ends on any result other than 1, so an error also ends it.
        NUV_Event e;
        while (NUV_PeepEvents(&e, 1, NUV_GETEVENT, 0, 0xFFFF) == 1) out.push_back(e);
        return out;
    }
    static std::vector<uint32_t> types(const std::vector<NUV_Event>& events) {
        std::vector<uint32_t> out;
        for (const auto& e : events) out.push_back(e.type);
        return out;
    }
    static int push_marker(int32_t code) {
        NUV_Event e = {};
        e.user.type = NUV_USEREVENT;
        e.user.code = code;
        return NUV_PushEvent(&e);
    }

    FakeWindow window_;
};

#endif
