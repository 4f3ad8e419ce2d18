// Fullscreen switching with its display modes, grabs, the window surface
// and the platform-only calls.
#include "events/keyboard_internal.h"
#include "events/mouse_internal.h"
#include "events/window_link.h"
#include "fixture.h"

namespace {

using testdrv::Config;

// Asks the display for its mode and not the window for its size, so a test can tell a real mode
// switch from a window that only changed its own numbers. The index has to name an existing
// display, because m is filled in by the call alone.
int current_width(int display) {
    NUV_DisplayMode m;
    NUV_GetCurrentDisplayMode(display, &m);
    return m.w;
}

// Returns a reference into the running device, so video must be started first, and the reference
// must not be kept across a quit and a new start.
VideoDisplay& display0() { return nuv::video::GetVideoDevice()->displays[0]; }

// Walks one window through 1024, then 800, then back to the 1920 desktop. After each step the
// display's mode is checked next to the window's own flags, since the two are separate pieces of
// state that have to agree.
TEST_F(VideoTest, FullscreenSwitchesModeAndBack) {
    start();
    NUV_Window* w = make(100, 100, 1024, 768, 0);
    testdrv::take_window_events();
    ASSERT_EQ(NUV_SetWindowFullscreen(w, NUV_WINDOW_FULLSCREEN), 0) << NUV_GetError();
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_FULLSCREEN);
    EXPECT_EQ(current_width(0), 1024);
    EXPECT_EQ(display0().fullscreen_window, w);
    EXPECT_TRUE(testdrv::has_call("fullscreen 1 on"));
    // While fullscreen, moves and sizes only change the windowed place.
    NUV_SetWindowPosition(w, 5, 6);
    int x, y;
    NUV_GetWindowPosition(w, &x, &y);
    EXPECT_NE(x, 5);
    NUV_SetWindowSize(w, 800, 600);  // re-runs the fullscreen mode at the new size
    EXPECT_EQ(current_width(0), 800);
    ASSERT_EQ(NUV_SetWindowFullscreen(w, 0), 0);
    EXPECT_FALSE(NUV_GetWindowFlags(w) & NUV_WINDOW_FULLSCREEN);
    EXPECT_EQ(current_width(0), 1920);
    EXPECT_EQ(display0().fullscreen_window, nullptr);
    // The 800 x 600 asked for while fullscreen becomes the windowed size, so leaving fullscreen
    // does not bring back the 1024 x 768 the window was created with.
    int width, height;
    NUV_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(NUV_SetWindowFullscreen(w, 0), 0);  // unchanged bits: nothing to do
}

// Desktop fullscreen stretches the window over the display and leaves the display's mode alone,
// unlike the plain fullscreen flag, which switches modes.
TEST_F(VideoTest, DesktopFullscreenKeepsTheDesktopMode) {
    start();
    NUV_Window* w = make(100, 100, 640, 480, 0);
    ASSERT_EQ(NUV_SetWindowFullscreen(w, NUV_WINDOW_FULLSCREEN_DESKTOP), 0);
    // An empty switch log says more than a width of 1920 would, because a switch to an equal mode
    // would also read as 1920.
    EXPECT_TRUE(testdrv::record().mode_switches.empty());
    int width, height;
    NUV_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 1920);  // the driver gave it the whole display
    NUV_DisplayMode m;
    ASSERT_EQ(NUV_GetWindowDisplayMode(w, &m), 0);
    EXPECT_EQ(m.w, 1920);
    // Only the two fullscreen bits count.
    ASSERT_EQ(NUV_SetWindowFullscreen(w, NUV_WINDOW_FULLSCREEN_DESKTOP | NUV_WINDOW_RESIZABLE), 0);
    // The extra bit is dropped without an error: the call above returns 0, yet the window does not
    // become resizable.
    EXPECT_FALSE(NUV_GetWindowFlags(w) & NUV_WINDOW_RESIZABLE);
}

// A refused mode switch has to undo everything the request began: the flag goes back and the
// display gets no fullscreen window. Otherwise the window would claim a state that the display
// never entered.
TEST_F(VideoTest, FailedModeSwitchRestoresTheFlags) {
    Config c = testdrv::one_display();
    c.fail_set_display_mode = true;
    start(c);
    NUV_Window* w = make(0, 0, 800, 600, 0);
    EXPECT_EQ(NUV_SetWindowFullscreen(w, NUV_WINDOW_FULLSCREEN), -1);
    EXPECT_STREQ(NUV_GetError(), "mode switch refused");
    EXPECT_FALSE(NUV_GetWindowFlags(w) & NUV_WINDOW_FULLSCREEN);
    EXPECT_EQ(display0().fullscreen_window, nullptr);
}

// Keeps the request apart from its effect. The flag is stored at once, but the display mode
// follows visibility: 1920 while hidden, 800 once shown, 1920 again after hiding.
TEST_F(VideoTest, HiddenFullscreenWaitsUntilShown) {
    start();
    NUV_Window* w = make(0, 0, 800, 600, NUV_WINDOW_HIDDEN);
    ASSERT_EQ(NUV_SetWindowFullscreen(w, NUV_WINDOW_FULLSCREEN), 0);
    EXPECT_EQ(current_width(0), 1920);
    NUV_ShowWindow(w);
    EXPECT_EQ(current_width(0), 800);
    NUV_HideWindow(w);
    EXPECT_EQ(current_width(0), 1920);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_FULLSCREEN);  // requested still
}

// No 700 x 500 mode is used here, so the window takes the size of the 800 x 600 mode chosen for
// it, and its position becomes the display's origin in place of 300, 300.
TEST_F(VideoTest, CreatedFullscreenTakesTheClosestModeSize) {
    start();
    NUV_Window* w = make(300, 300, 700, 500, NUV_WINDOW_FULLSCREEN);
    int x, y, width, height;
    NUV_GetWindowPosition(w, &x, &y);
    NUV_GetWindowSize(w, &width, &height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(current_width(0), 800);
    EXPECT_EQ(display0().fullscreen_window, w);
}

// A display has one fullscreen window at a time. The second window is created windowed, so the
// first keeps the display until the explicit request, which must minimize it and replace the 800
// mode with 1024.
TEST_F(VideoTest, SecondFullscreenWindowMinimizesTheFirst) {
    start();
    NUV_Window* a = make(0, 0, 800, 600, NUV_WINDOW_FULLSCREEN);
    NUV_Window* b = make(0, 0, 1024, 768, 0);
    ASSERT_EQ(NUV_SetWindowFullscreen(b, NUV_WINDOW_FULLSCREEN), 0);
    EXPECT_TRUE(NUV_GetWindowFlags(a) & NUV_WINDOW_MINIMIZED);
    EXPECT_EQ(display0().fullscreen_window, b);
    EXPECT_EQ(current_width(0), 1024);
    // Restoring a brings the display back to its mode.
    NUV_RestoreWindow(a);
    EXPECT_EQ(display0().fullscreen_window, a);
    EXPECT_EQ(current_width(0), 800);
}

// Runs the same steps with and without the quirk. Quirks are part of the configuration given to
// start, so each pass needs its own start and quit.
TEST_F(VideoTest, MinimizeLeavesFullscreenUnlessQuirked) {
    for (uint32_t quirks : {0u, unsigned(kQuirkDisableUnsetFullscreenOnMinimize)}) {
        Config c = testdrv::one_display();
        c.quirks = quirks;
        start(c);
        NUV_Window* w = make(0, 0, 800, 600, NUV_WINDOW_FULLSCREEN);
        ASSERT_EQ(current_width(0), 800);
        NUV_MinimizeWindow(w);
        // Without the quirk, minimizing gives the desktop its 1920 mode back; with it, the display
        // stays at 800 although the window is minimized.
        EXPECT_EQ(current_width(0), quirks ? 800 : 1920) << "quirks " << quirks;
        NUV_VideoQuit();
    }
}

// Follows the mode a window would use from its default to explicit requests and then to one that
// cannot be met. A request changes the display only while the window is fullscreen and shown;
// before that it is just remembered.
TEST_F(VideoTest, WindowDisplayModeFollowsRequests) {
    start();
    NUV_Window* w = make(0, 0, 640, 480, 0);
    NUV_DisplayMode m;
    ASSERT_EQ(NUV_GetWindowDisplayMode(w, &m), 0);
    EXPECT_EQ(m.w, 640);  // from the windowed size
    const NUV_DisplayMode wanted = testdrv::mode(1024, 768, 0, 0);
    ASSERT_EQ(NUV_SetWindowDisplayMode(w, &wanted), 0);
    ASSERT_EQ(NUV_GetWindowDisplayMode(w, &m), 0);
    EXPECT_EQ(m.w, 1024);
    // The request passed zeros for its last two arguments, yet a rate of 60 comes back, so the
    // getter returns a matched display mode and not an echo of the request.
    EXPECT_EQ(m.refresh_rate, 60);
    EXPECT_EQ(current_width(0), 1920);  // not fullscreen: no switch
    NUV_SetWindowFullscreen(w, NUV_WINDOW_FULLSCREEN);
    EXPECT_EQ(current_width(0), 1024);
    const NUV_DisplayMode smaller = testdrv::mode(640, 480, 0, 0);
    ASSERT_EQ(NUV_SetWindowDisplayMode(w, &smaller), 0);
    EXPECT_EQ(current_width(0), 640);  // fullscreen and shown: switched at once
    const NUV_DisplayMode huge = testdrv::mode(5000, 5000, 0, 0);
    // The setter's own result is not checked here. The impossible size is detected by the getter
    // below, which looks for a match again and fails.
    NUV_SetWindowDisplayMode(w, &huge);
    EXPECT_EQ(NUV_GetWindowDisplayMode(w, &m), -1);
    EXPECT_STREQ(NUV_GetError(), "Couldn't find display mode match");
    // m still held 1024 from the last successful call, so reading 0 shows that the output is
    // cleared on failure.
    EXPECT_EQ(m.w, 0);
    EXPECT_EQ(NUV_GetWindowDisplayMode(w, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'mode' is invalid");
}

// The second display begins at x = 1920, so a window at 2500 belongs to display 1. The third
// window has no real x: its display index travels in the low bits of the undefined-position mask.
TEST_F(VideoTest, WindowDisplayIndexByPlace) {
    start(testdrv::two_displays());
    NUV_Window* left = make(100, 100, 200, 200, 0);
    NUV_Window* right = make(2500, 100, 200, 200, 0);
    NUV_Window* marked = make(int(NUV_WINDOWPOS_UNDEFINED_MASK | 1), 0, 200, 200, 0);
    EXPECT_EQ(NUV_GetWindowDisplayIndex(left), 0);
    EXPECT_EQ(NUV_GetWindowDisplayIndex(right), 1);
    EXPECT_EQ(NUV_GetWindowDisplayIndex(marked), 1);
    // Drops the events from creating three windows, so the exact counts below cover the moves
    // alone.
    testdrv::take_window_events();
    // Moving across reports the new display; the check runs while the move
    // is applied, so its event comes first.
    nuv::video::SendWindowEvent(left, NUV_WINDOWEVENT_MOVED, 3000, 100);
    const auto events = testdrv::take_window_events();
    ASSERT_EQ(events.size(), 2u) << testdrv::describe(events);
    EXPECT_EQ(events[0].event, NUV_WINDOWEVENT_DISPLAY_CHANGED);
    EXPECT_EQ(events[0].data1, 1);
    EXPECT_EQ(events[1].event, NUV_WINDOWEVENT_MOVED);
    EXPECT_EQ(left->display_index, 1);
    // The new place is still on display 1, which is already stored in display_index, so only the
    // move itself is reported.
    nuv::video::SendWindowEvent(left, NUV_WINDOWEVENT_MOVED, 3100, 100);  // same display
    EXPECT_EQ(testdrv::take_window_events().size(), 1u);
}

// A grab has two parts: a request kept in the window's flags, and the active grab, which also
// needs input focus. The digits in the logged driver calls are window ids, so a is 1 and b is 2.
TEST_F(VideoTest, GrabGoesToTheFocusedWindowOnly) {
    start();
    NUV_Window* a = make(0, 0, 64, 64, 0);
    NUV_Window* b = make(0, 0, 64, 64, 0);
    NUV_SetWindowGrab(a, NUV_TRUE);  // no focus yet: requested, not active
    EXPECT_TRUE(NUV_GetWindowFlags(a) & NUV_WINDOW_MOUSE_GRABBED);
    EXPECT_FALSE(NUV_GetWindowGrab(a));
    EXPECT_EQ(NUV_GetGrabbedWindow(), nullptr);
    nuv::keyboard::set_focus(a);
    EXPECT_TRUE(NUV_GetWindowGrab(a));
    EXPECT_TRUE(NUV_GetWindowMouseGrab(a));
    // NUV_SetWindowGrab asks for the mouse alone unless the keyboard hint is set, which the next
    // test covers.
    EXPECT_FALSE(NUV_GetWindowKeyboardGrab(a));
    EXPECT_TRUE(testdrv::has_call("mousegrab 1 on"));
    // Losing focus suspends the grab but keeps the request.
    nuv::keyboard::set_focus(b);
    EXPECT_FALSE(NUV_GetWindowGrab(a));
    EXPECT_TRUE(NUV_GetWindowFlags(a) & NUV_WINDOW_MOUSE_GRABBED);
    EXPECT_TRUE(testdrv::has_call("mousegrab 1 off"));
    nuv::keyboard::set_focus(a);
    // Focus alone brings the grab back; no second request is made, because the flag outlived the
    // loss of focus.
    EXPECT_EQ(NUV_GetGrabbedWindow(), a);
    // A second focused window that grabs takes the grab and the request
    // from the first.
    nuv::video::SendWindowEvent(b, NUV_WINDOWEVENT_FOCUS_GAINED, 0, 0);
    NUV_SetWindowKeyboardGrab(b, NUV_TRUE);
    EXPECT_EQ(NUV_GetGrabbedWindow(), b);
    EXPECT_FALSE(NUV_GetWindowFlags(a) & NUV_WINDOW_MOUSE_GRABBED);
    EXPECT_TRUE(NUV_GetWindowKeyboardGrab(b));
    NUV_SetWindowKeyboardGrab(b, NUV_FALSE);
    // Releasing b's grab does not return it to a, although a still has focus, because a's request
    // was cleared when b took over.
    EXPECT_EQ(NUV_GetGrabbedWindow(), nullptr);
    EXPECT_TRUE(testdrv::has_call("keygrab 2 off"));
}

// With the hint set, one request grabs the keyboard as well as the mouse. The hint must be in
// place before the call; both grabs then outlast its reset, which also keeps it from leaking into
// other tests.
TEST_F(VideoTest, GrabKeyboardHintGrabsBoth) {
    start();
    NUV_Window* w = make(0, 0, 64, 64, 0);
    nuv::keyboard::set_focus(w);
    NUV_SetHint("NUV_GRAB_KEYBOARD", "1");
    NUV_SetWindowGrab(w, NUV_TRUE);
    NUV_ResetHint("NUV_GRAB_KEYBOARD");
    EXPECT_TRUE(NUV_GetWindowMouseGrab(w));
    EXPECT_TRUE(NUV_GetWindowKeyboardGrab(w));
}

// A null rectangle means no confinement in both directions: the getter returns it before anything
// is set, and passing it to the setter removes the stored rectangle.
TEST_F(VideoTest, MouseRectIsKeptAndCleared) {
    start();
    NUV_Window* w = make(0, 0, 64, 64, 0);
    EXPECT_EQ(NUV_GetWindowMouseRect(w), nullptr);
    const NUV_Rect r = {1, 2, 30, 40};
    ASSERT_EQ(NUV_SetWindowMouseRect(w, &r), 0);
    const NUV_Rect* got = NUV_GetWindowMouseRect(w);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->w, 30);
    nuv::LinkRect link{};
    ASSERT_TRUE(nuv::window_mouse_rect(w, &link));  // the mouse code sees it too
    EXPECT_EQ(link.h, 40);
    ASSERT_EQ(NUV_SetWindowMouseRect(w, nullptr), 0);
    EXPECT_EQ(NUV_GetWindowMouseRect(w), nullptr);
}

// Follows the surface's life: absent, created on first fetch, reused, invalidated by a resize,
// rebuilt and destroyed. The window owns it throughout, so callers must fetch it again after a
// resize and must not count on freeing it themselves.
TEST_F(VideoTest, WindowSurfaceIsOwnedByTheWindow) {
    start();
    NUV_Window* w = make(0, 0, 64, 32, 0);
    EXPECT_FALSE(NUV_HasWindowSurface(w));
    // Updating does not create a surface on demand; a fetch has to come first.
    EXPECT_EQ(NUV_UpdateWindowSurface(w), -1);
    EXPECT_STREQ(NUV_GetError(),
                 "Window surface is invalid, please call NUV_GetWindowSurface() to get a new surface");
    NUV_Surface* s = NUV_GetWindowSurface(w);
    ASSERT_NE(s, nullptr) << NUV_GetError();
    EXPECT_EQ(NUV_GetWindowSurface(w), s);
    EXPECT_TRUE(NUV_HasWindowSurface(w));
    EXPECT_EQ(s->w, 64);
    EXPECT_EQ(s->h, 32);
    EXPECT_EQ(s->format->format, uint32_t(NUV_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(s->pixels, w->driverdata);  // the driver's framebuffer itself
    NUV_FreeSurface(s);                   // ignored: the window owns it
    EXPECT_EQ(NUV_GetWindowSurface(w), s);
    ASSERT_EQ(NUV_FillRect(s, nullptr, 0xFF112233), 0);
    // Index 64 * 32 - 1 = 2047 is the last pixel, so the fill reached the end of the driver's
    // memory and not just its start.
    EXPECT_EQ(static_cast<uint32_t*>(w->driverdata)[64 * 32 - 1], 0xFF112233u);
    ASSERT_EQ(NUV_UpdateWindowSurface(w), 0);
    // An update without rectangles reaches the driver as one rectangle covering the whole 64 x 32
    // window.
    ASSERT_EQ(testdrv::record().updated_rects.size(), 1u);
    EXPECT_EQ(testdrv::record().updated_rects[0].w, 64);
    EXPECT_EQ(testdrv::record().updated_rects[0].h, 32);
    // A resize invalidates it; the next fetch makes a new one.
    NUV_SetWindowSize(w, 100, 50);
    EXPECT_EQ(NUV_UpdateWindowSurface(w), -1);
    NUV_Surface* bigger = NUV_GetWindowSurface(w);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger->w, 100);
    // Still one live framebuffer after the rebuild, so the 64 x 32 one was released when the 100 x
    // 50 one was made.
    EXPECT_EQ(testdrv::record().framebuffers_live, 1);
    ASSERT_EQ(NUV_DestroyWindowSurface(w), 0);
    EXPECT_FALSE(NUV_HasWindowSurface(w));
    EXPECT_EQ(testdrv::record().framebuffers_live, 0);
    // Fetched again so that destroying the window has a framebuffer to release; without this call
    // the last check would already hold.
    NUV_GetWindowSurface(w);
    NUV_DestroyWindow(w);
    EXPECT_EQ(testdrv::record().framebuffers_live, 0);
}

TEST_F(VideoTest, NoFramebufferNoSurface) {
    Config c = testdrv::one_display();
    c.framebuffer = false;
    start(c);
    NUV_Window* w = make(0, 0, 64, 32, 0);
    EXPECT_EQ(NUV_GetWindowSurface(w), nullptr);
    EXPECT_STREQ(NUV_GetError(), "That operation is not supported");
}

// Setters the driver cannot serve fail with -1, while the matching getters still succeed with
// neutral values such as 1.0, so callers can read them without first testing for support.
TEST_F(VideoTest, PlatformOnlyCallsReportUnsupported) {
    start();
    NUV_Window* w = make(0, 0, 64, 32, 0);
    const char* unsupported = "That operation is not supported";
    EXPECT_EQ(NUV_SetWindowHitTest(w, nullptr, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), unsupported);
    EXPECT_EQ(NUV_SetWindowOpacity(w, 0.5f), -1);
    // Starts at 0 so that the 1.0 below must have been written by the call.
    float opacity = 0;
    EXPECT_EQ(NUV_GetWindowOpacity(w, &opacity), 0);
    EXPECT_EQ(opacity, 1.0f);
    EXPECT_EQ(NUV_SetWindowBrightness(w, 0.5f), -1);
    EXPECT_EQ(NUV_GetWindowBrightness(w), 1.0f);
    EXPECT_EQ(NUV_FlashWindow(w, NUV_FLASH_BRIEFLY), -1);
    EXPECT_EQ(NUV_SetWindowInputFocus(w), -1);
    NUV_SysWMinfo info;
    EXPECT_FALSE(NUV_GetWindowWMInfo(w, &info));
    EXPECT_FALSE(NUV_GetWindowWMInfo(w, nullptr));
    // The null pointer gets its own message, so the argument is checked before the lack of support
    // is reported.
    EXPECT_STREQ(NUV_GetError(), "Parameter 'info' is invalid");
    uint16_t ramp[256];
    ASSERT_EQ(NUV_GetWindowGammaRamp(w, ramp, nullptr, nullptr), 0);
    EXPECT_EQ(ramp[255], 65535);  // identity when the driver cannot say
    EXPECT_EQ(NUV_GetWindowPixelFormat(w), uint32_t(NUV_PIXELFORMAT_RGB888));
}

// Without shaping support the call still yields a usable window, but a hidden one with the
// resizable and fullscreen requests removed. The shape calls then answer with a specific code and
// not a plain -1.
TEST_F(VideoTest, ShapedWindowsAreOrdinaryHiddenWindowsHere) {
    start();
    NUV_Window* w = NUV_CreateShapedWindow("s", 0, 0, 50, 50,
                                           NUV_WINDOW_RESIZABLE | NUV_WINDOW_FULLSCREEN);
    ASSERT_NE(w, nullptr);
    const uint32_t flags = NUV_GetWindowFlags(w);
    EXPECT_TRUE(flags & NUV_WINDOW_HIDDEN);
    EXPECT_FALSE(flags & (NUV_WINDOW_RESIZABLE | NUV_WINDOW_FULLSCREEN));
    EXPECT_FALSE(NUV_IsShapedWindow(w));
    EXPECT_FALSE(NUV_IsShapedWindow(nullptr));
    NUV_WindowShapeMode mode{};
    EXPECT_EQ(NUV_SetWindowShape(w, nullptr, &mode), NUV_NONSHAPEABLE_WINDOW);
    EXPECT_EQ(NUV_GetShapedWindowMode(w, &mode), NUV_NONSHAPEABLE_WINDOW);
}

}  // namespace

namespace {

// The test compares only this function's address, so its answer plays no part in the result.
NUV_HitTestResult drag_everywhere(NUV_Window*, const NUV_Point*, void*) { return NUV_HITTEST_DRAGGABLE; }

// The window stores the callback and the data pointer as given, so the data has to outlive the
// registration. A null callback turns hit testing off in the driver too.
TEST_F(VideoTest, HitTestIsStoredWhenTheDriverTakesIt) {
    Config c = testdrv::one_display();
    c.hit_test = true;
    start(c);
    NUV_Window* w = make(0, 0, 64, 32, 0);
    int data = 0;
    ASSERT_EQ(NUV_SetWindowHitTest(w, drag_everywhere, &data), 0);
    EXPECT_EQ(w->hit_test, drag_everywhere);
    EXPECT_EQ(w->hit_test_data, &data);
    EXPECT_TRUE(testdrv::has_call("hittest 1 on"));
    ASSERT_EQ(NUV_SetWindowHitTest(w, nullptr, nullptr), 0);
    EXPECT_TRUE(testdrv::has_call("hittest 1 off"));
}

// Recreating replaces the native window while the caller's NUV_Window pointer stays valid and
// keeps its title. Dropping the OpenGL flag must also release the library, or its load count would
// never return to zero.
TEST_F(VideoTest, RecreateSwitchesGraphicsLibraries) {
    Config c = testdrv::one_display();
    c.gl = true;
    start(c);
    NUV_Window* w = make(0, 0, 64, 32, NUV_WINDOW_OPENGL | NUV_WINDOW_RESIZABLE);
    NUV_SetWindowTitle(w, "kept");
    ASSERT_EQ(nuv::video::RecreateWindow(w, NUV_WINDOW_RESIZABLE), 0) << NUV_GetError();
    EXPECT_EQ(testdrv::record().gl_unloads, 1);
    EXPECT_FALSE(NUV_GetWindowFlags(w) & NUV_WINDOW_OPENGL);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_SHOWN);
    EXPECT_TRUE(testdrv::has_call("destroy 1"));
    EXPECT_STREQ(NUV_GetWindowTitle(w), "kept");
    EXPECT_EQ(nuv::video::RecreateWindow(w, NUV_WINDOW_OPENGL | NUV_WINDOW_VULKAN), -1);
    EXPECT_STREQ(NUV_GetError(), "Conflicting window flags specified");
    // Vulkan alone passes the conflict check that stopped the call above, and fails later because
    // this driver does not offer it.
    EXPECT_EQ(nuv::video::RecreateWindow(w, NUV_WINDOW_VULKAN), -1);
    EXPECT_STREQ(NUV_GetError(),
                 "Vulkan support is either not configured in NUV or not available in current NUV "
                 "video driver (test) or platform");
}

// Relative mode must be on before focus arrives, since gaining focus is what pulls in the mouse
// focus and the grab without any request from the caller.
TEST_F(VideoTest, FocusInRelativeModeTakesMouseAndGrab) {
    start();
    NUV_Window* w = make(0, 0, 200, 100, 0);
    nuv::mouse::Mouse& m = nuv::mouse::state();
    m.relative_mode = true;
    nuv::keyboard::set_focus(w);
    // The results are captured before relative_mode is reset, because m refers to shared mouse
    // state that would otherwise stay changed for later tests.
    const bool grabbed = NUV_GetGrabbedWindow() == w || nuv::video::GetVideoDevice()->grabbed_window == w;
    NUV_Window* mouse_focus = NUV_GetMouseFocus();
    m.relative_mode = false;
    EXPECT_EQ(mouse_focus, w);
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(testdrv::has_call("mousegrab 1 on"));
}

}  // namespace
