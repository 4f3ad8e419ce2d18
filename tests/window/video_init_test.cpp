// Driver choice, start-up and shut-down, the calls that need video, the
// screen saver and the YUV conversion mode.
#include <functional>
#include <string>

#include "NUV_main.h"
#include "events/window_link.h"
#include "fixture.h"

namespace {

using testdrv::Config;

// SetUp has already installed the test bootstrap, yet the public list still holds three names. An
// index just past either end gives null.
TEST_F(VideoTest, DriverListHasTheThreeBuiltInNames) {
    EXPECT_EQ(NUV_GetNumVideoDrivers(), 3);
    EXPECT_STREQ(NUV_GetVideoDriver(0), "Android");
    EXPECT_STREQ(NUV_GetVideoDriver(1), "offscreen");
    EXPECT_STREQ(NUV_GetVideoDriver(2), "dummy");
    EXPECT_EQ(NUV_GetVideoDriver(3), nullptr);
    EXPECT_EQ(NUV_GetVideoDriver(-1), nullptr);
}

// A row fills in either driver or error: error is compared only when driver is null.
struct ChoiceCase {
    const char* argument;  // null: the hint decides
    const char* hint;
    const char* driver;  // expected driver, or null for failure
    const char* error;
};

class DriverChoice : public VideoTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DriverChoice, PicksTheFirstMatchingNameOrReports) {
    const ChoiceCase& c = GetParam();
    // The test driver needs at least one display, or the core would refuse it even when its name
    // matches.
    testdrv::configure(testdrv::one_display());
    if (c.hint) NUV_SetHint("NUV_VIDEODRIVER", c.hint);
    const int result = NUV_VideoInit(c.argument);
    // Reset before the checks, because a failing ASSERT returns at once and would leave the hint
    // set for later tests.
    NUV_ResetHint("NUV_VIDEODRIVER");
    if (c.driver) {
        ASSERT_EQ(result, 0) << NUV_GetError();
        EXPECT_STREQ(NUV_GetCurrentVideoDriver(), c.driver);
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_STREQ(NUV_GetError(), c.error);
        EXPECT_EQ(NUV_GetCurrentVideoDriver(), nullptr);
        // A failed start leaves the event subsystem as it found it.
        EXPECT_EQ(NUV_WasInit(NUV_INIT_EVENTS), 0u);
    }
}

// Matching ignores case but needs the whole name, so both "tes" and "testing" fail. An unknown
// entry in a comma list is passed over: "foo,TEST" starts test. On failure the error quotes the
// complete request, not just one entry of it.
INSTANTIATE_TEST_SUITE_P(
    Names, DriverChoice,
    ::testing::Values(ChoiceCase{"test", nullptr, "test", nullptr},
                      ChoiceCase{"TeSt", nullptr, "test", nullptr},
                      ChoiceCase{"foo,TEST", nullptr, "test", nullptr},
                      ChoiceCase{nullptr, "bar,test", "test", nullptr},
                      ChoiceCase{nullptr, nullptr, "test", nullptr},  // first in the list
                      ChoiceCase{"tes", nullptr, nullptr, "tes not available"},
                      ChoiceCase{"testing", nullptr, nullptr, "testing not available"},
                      ChoiceCase{"foo,bar", nullptr, nullptr, "foo,bar not available"},
                      ChoiceCase{nullptr, "nothing", nullptr, "nothing not available"}));

// The built-in head-less rows: offscreen matches like any name, while
// dummy only starts for the exact hint value.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, DriverChoice,
    ::testing::Values(ChoiceCase{nullptr, "nope,OFFSCREEN", "offscreen", nullptr},
                      ChoiceCase{nullptr, "dummy", "dummy", nullptr},
                      ChoiceCase{nullptr, "foo,dummy", nullptr, "foo,dummy not available"},
                      ChoiceCase{nullptr, "DUMMY", nullptr, "DUMMY not available"}));

// Covers two ways to fail: the driver's own init returns an error, or it succeeds but leaves the
// core without displays. Neither may leave a device behind.
TEST_F(VideoTest, DriverStartFailureLeavesNoDevice) {
    Config c = testdrv::one_display();
    c.fail_init = true;
    testdrv::configure(c);
    EXPECT_EQ(NUV_VideoInit("test"), -1);
    EXPECT_STREQ(NUV_GetError(), "test driver refused to start");
    EXPECT_EQ(nuv::video::GetVideoDevice(), nullptr);
    EXPECT_EQ(NUV_WasInit(NUV_INIT_EVENTS), 0u);

    // With the flag cleared, init() loops over no displays and returns 0, so the second error
    // comes from the core.
    c.fail_init = false;
    c.displays.clear();
    testdrv::configure(c);
    EXPECT_EQ(NUV_VideoInit("test"), -1);
    EXPECT_STREQ(NUV_GetError(), "The video driver did not add any displays");
    EXPECT_EQ(nuv::video::GetVideoDevice(), nullptr);
}

// The counter is followed through the whole run: 1 after the start, still 1 after a repeated
// disable, 2 after enabling, 3 after disabling again and 4 after quitting.
TEST_F(VideoTest, StartSuspendsScreenSaverAndStartsTextInput) {
    start();
    EXPECT_FALSE(NUV_IsScreenSaverEnabled());
    EXPECT_EQ(testdrv::record().screensaver_calls, 1);
    EXPECT_EQ(testdrv::record().text_input_starts, 1);
    EXPECT_EQ(NUV_EventState(NUV_TEXTINPUT, NUV_QUERY), NUV_ENABLE);
    NUV_DisableScreenSaver();  // already suspended: the driver is not told again
    EXPECT_EQ(testdrv::record().screensaver_calls, 1);
    NUV_EnableScreenSaver();
    EXPECT_TRUE(NUV_IsScreenSaverEnabled());
    EXPECT_EQ(testdrv::record().screensaver_calls, 2);
    // Suspends again so that the quit below has a state to undo; this call and the quit bring the
    // count from 2 to 4.
    NUV_DisableScreenSaver();
    NUV_VideoQuit();  // quit lets the screen saver run again
    EXPECT_EQ(testdrv::record().screensaver_calls, 4);
    EXPECT_TRUE(NUV_IsScreenSaverEnabled());
}

TEST_F(VideoTest, ScreenSaverHintAndScreenKeyboardChangeStart) {
    Config c = testdrv::one_display();
    c.screen_keyboard = true;
    // The hint must be set before start(), where it is consulted. Resetting it afterwards does not
    // suspend the screen saver.
    NUV_SetHint("NUV_VIDEO_ALLOW_SCREENSAVER", "1");
    start(c);
    NUV_ResetHint("NUV_VIDEO_ALLOW_SCREENSAVER");
    EXPECT_TRUE(NUV_IsScreenSaverEnabled());
    EXPECT_EQ(testdrv::record().screensaver_calls, 0);
    // A driver that reports a screen keyboard is not asked to start text input on its own.
    EXPECT_EQ(testdrv::record().text_input_starts, 0);
}

TEST_F(VideoTest, InitSubSystemStartsVideoAndQuitDestroysWindows) {
    testdrv::configure(testdrv::one_display());
    // NUV_Init takes no driver name, so the hint is what selects the test driver.
    NUV_SetHint("NUV_VIDEODRIVER", "test");
    ASSERT_EQ(NUV_Init(NUV_INIT_VIDEO), 0) << NUV_GetError();
    NUV_ResetHint("NUV_VIDEODRIVER");
    EXPECT_STREQ(NUV_GetCurrentVideoDriver(), "test");
    NUV_Window* a = make(0, 0, 100, 100, 0);
    NUV_Window* b = make(0, 0, 100, 100, 0);
    ASSERT_TRUE(a && b);
    NUV_PumpEvents();
    // A lower bound, so pumping done by the core for other reasons does not break the test.
    EXPECT_GE(testdrv::record().pump_calls, 1);
    // The record is a global of the test driver, so it can still be read once the device is gone.
    NUV_QuitSubSystem(NUV_INIT_VIDEO);
    EXPECT_EQ(nuv::video::GetVideoDevice(), nullptr);
    // Newest first, then the driver's own quit.
    std::vector<std::string> order;
    for (const std::string& call : testdrv::record().calls) {
        // Searching backwards from position 0 makes this a prefix test. Entries such as "create 1"
        // are dropped, so only the teardown order is compared.
        if (call.rfind("destroy", 0) == 0 || call == "quit") order.push_back(call);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"destroy 2", "destroy 1", "quit"}));
}

// Starting video while it already runs first tears down the old device with its windows.
TEST_F(VideoTest, RestartReplacesTheDevice) {
    start();
    NUV_Window* w = make(0, 0, 10, 10, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(NUV_VideoInit("test"), 0);
    EXPECT_TRUE(testdrv::has_call("destroy 1"));
    // The old window pointer is no longer valid here, so the check goes by id. It has to come
    // before the next window is made, which takes id 1 again.
    EXPECT_EQ(NUV_GetWindowFromID(1), nullptr);
    NUV_Window* again = make(0, 0, 10, 10, 0);
    EXPECT_EQ(NUV_GetWindowID(again), 1u);  // ids restart with the device
}

// Compares what the link reports with the public calls for the same window, then checks that the
// link is cleared on quit.
TEST_F(VideoTest, WindowLinkInstalledOnlyWhileVideoRuns) {
    start();
    NUV_Window* w = make(10, 20, 300, 200, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(nuv::window_id(w), NUV_GetWindowID(w));
    int lw = 0, lh = 0;
    nuv::window_size(w, &lw, &lh);
    EXPECT_EQ(lw, 300);
    EXPECT_EQ(lh, 200);
    EXPECT_EQ(nuv::window_flags(w), NUV_GetWindowFlags(w));
    // Input code changes focus through the link and the window follows.
    nuv::send_window_event(w, NUV_WINDOWEVENT_FOCUS_GAINED, 0, 0);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_INPUT_FOCUS);
    NUV_VideoQuit();
    EXPECT_EQ(nuv::window_link().id, nullptr);
}

// Every window and display call made without video fails the same way.
TEST(VideoNotStarted, CallsReportTheMissingSubsystem) {
    NUV_Rect rect;
    NUV_DisplayMode m{};
    NUV_Point p{0, 0};
    float dpi;
    // Each entry tells whether its call gave its own failure value, which differs:
    // NUV_GetNumVideoDisplays gives 0 while NUV_GetNumDisplayModes gives -1. The window calls pass
    // null and still report the missing subsystem, so that check comes before any check of the
    // window.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"GetNumVideoDisplays", [] { return NUV_GetNumVideoDisplays() == 0; }},
        {"GetDisplayName", [] { return NUV_GetDisplayName(0) == nullptr; }},
        {"GetDisplayBounds", [&] { return NUV_GetDisplayBounds(0, &rect) == -1; }},
        {"GetDisplayUsableBounds", [&] { return NUV_GetDisplayUsableBounds(0, &rect) == -1; }},
        {"GetDisplayDPI", [&] { return NUV_GetDisplayDPI(0, &dpi, &dpi, &dpi) == -1; }},
        {"GetNumDisplayModes", [] { return NUV_GetNumDisplayModes(0) == -1; }},
        {"GetDisplayMode", [&] { return NUV_GetDisplayMode(0, 0, &m) == -1; }},
        {"GetDesktopDisplayMode", [&] { return NUV_GetDesktopDisplayMode(0, &m) == -1; }},
        {"GetClosestDisplayMode", [&] { return NUV_GetClosestDisplayMode(0, &m, &m) == nullptr; }},
        {"GetPointDisplayIndex", [&] { return NUV_GetPointDisplayIndex(&p) == -1; }},
        {"GetCurrentVideoDriver", [] { return NUV_GetCurrentVideoDriver() == nullptr; }},
        {"GetWindowFromID", [] { return NUV_GetWindowFromID(1) == nullptr; }},
        {"GetWindowDisplayIndex", [] { return NUV_GetWindowDisplayIndex(nullptr) == -1; }},
        {"SetWindowFullscreen", [] { return NUV_SetWindowFullscreen(nullptr, 1) == -1; }},
        {"GetWindowSurface", [] { return NUV_GetWindowSurface(nullptr) == nullptr; }},
        {"SetWindowHitTest", [] { return NUV_SetWindowHitTest(nullptr, nullptr, nullptr) == -1; }},
        {"GetWindowFlags", [] { return NUV_GetWindowFlags(nullptr) == 0; }},
    };
    for (const auto& [name, call] : calls) {
        // Without this, the message left by the previous entry would satisfy the comparison even
        // if this call set none.
        NUV_ClearError();
        EXPECT_TRUE(call()) << name;
        EXPECT_STREQ(NUV_GetError(), "Video subsystem has not been initialized") << name;
    }
    NUV_VideoQuit();  // harmless without a device
    // With no device the screen saver counts as enabled.
    EXPECT_TRUE(NUV_IsScreenSaverEnabled());
}

TEST(YuvConversionMode, AutomaticPicksByHeight) {
    // The mode is kept for the whole process, so this holds only while no earlier test has left
    // another value.
    EXPECT_EQ(NUV_GetYUVConversionMode(), NUV_YUV_CONVERSION_BT601);  // the start value
    // Only the height decides in automatic mode: 576 lines still give BT601, while 577 give BT709
    // even at a width of 1. Any other mode is returned unchanged, whatever the size.
    struct {
        NUV_YUV_CONVERSION_MODE mode;
        int w, h;
        NUV_YUV_CONVERSION_MODE expected;
    } const cases[] = {
        {NUV_YUV_CONVERSION_AUTOMATIC, 720, 576, NUV_YUV_CONVERSION_BT601},
        {NUV_YUV_CONVERSION_AUTOMATIC, 1280, 720, NUV_YUV_CONVERSION_BT709},
        {NUV_YUV_CONVERSION_AUTOMATIC, 1, 577, NUV_YUV_CONVERSION_BT709},
        {NUV_YUV_CONVERSION_JPEG, 1920, 1080, NUV_YUV_CONVERSION_JPEG},
        {NUV_YUV_CONVERSION_BT709, 16, 16, NUV_YUV_CONVERSION_BT709},
    };
    for (const auto& c : cases) {
        NUV_SetYUVConversionMode(c.mode);
        EXPECT_EQ(NUV_GetYUVConversionModeForResolution(c.w, c.h), c.expected) << c.w << "x" << c.h;
        // Resolving a size must not replace the stored mode, so automatic stays automatic.
        EXPECT_EQ(NUV_GetYUVConversionMode(), c.mode);
    }
    // Puts the start value back, so the first check also holds when the test is repeated in one
    // process.
    NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_BT601);
}

}  // namespace
