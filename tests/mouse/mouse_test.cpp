// Mouse producers: focus and motion, buttons and click counting, wheel
// accumulation, speed scaling, relative mode, capture.
#include <cmath>

#include "mouse/mouse_fixture.h"

namespace mouse = nuv::mouse;
namespace kb = nuv::keyboard;

namespace {

// Picks one type and keeps the order, for tests where button events are mixed with the motion that
// preceded them.
std::vector<NUV_Event> of_type(const std::vector<NUV_Event>& events, uint32_t type) {
    std::vector<NUV_Event> out;
    for (const auto& e : events)
        if (e.type == type) out.push_back(e);
    return out;
}

// A delta is measured only between two motions in the same window.
TEST_F(MouseTest, FirstMotionAfterFocusChangeHasNoDelta) {
    FakeWindow other;
    other.id = 9;
    // Large enough to contain 50,50; a point outside would not give this window the focus.
    other.w = other.h = 100;
    motion(window_.handle(), 10, 20);
    motion(window_.handle(), 15, 22);
    motion(other.handle(), 50, 50);
    const auto events = drain();
    // Stops the test unless there are exactly three motions, as the loop below indexes them.
    ASSERT_EQ(types(events), std::vector<uint32_t>(3, NUV_MOUSEMOTION));
    // Columns are window id, x, y, xrel and yrel. The second row moves by 15 - 10 and 22 - 20. The
    // third would be 35 and 28 from the previous point, but a new window starts from zero.
    const int want[3][5] = {{7, 10, 20, 0, 0}, {7, 15, 22, 5, 2}, {9, 50, 50, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& m = events[i].motion;
        EXPECT_EQ(m.windowid, static_cast<uint32_t>(want[i][0]));
        EXPECT_EQ(m.which, 1u);
        EXPECT_EQ(m.x, want[i][1]);
        EXPECT_EQ(m.y, want[i][2]);
        EXPECT_EQ(m.xrel, want[i][3]);
        EXPECT_EQ(m.yrel, want[i][4]);
    }
    EXPECT_EQ(window_.window_events, (std::vector<uint8_t>{NUV_WINDOWEVENT_ENTER, NUV_WINDOWEVENT_LEAVE}));
    EXPECT_EQ(other.window_events, std::vector<uint8_t>{NUV_WINDOWEVENT_ENTER});
    EXPECT_EQ(NUV_GetMouseFocus(), other.handle());
}

TEST_F(MouseTest, LeavingTheWindowClampsAndDropsFocus) {
    motion(window_.handle(), 10, 10);
    // The result is 0 because the pointer is no longer inside, yet one last motion is still
    // queued. The window is 200 by 100, so 250,130 becomes 199,99.
    EXPECT_EQ(motion(window_.handle(), 250, 130), 0);
    EXPECT_EQ(motion(window_.handle(), 260, 10), 0) << "already outside";
    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].motion.x, 199) << "the leaving motion is clamped to the window";
    EXPECT_EQ(events[1].motion.y, 99);
    EXPECT_EQ(NUV_GetMouseFocus(), nullptr);
    EXPECT_EQ(window_.window_events.back(), NUV_WINDOWEVENT_LEAVE);
    // The stored position is the clamped one too, and it remains after the focus is gone.
    int x = 0, y = 0;
    NUV_GetMouseState(&x, &y);
    EXPECT_EQ(x, 199);
    EXPECT_EQ(y, 99);
}

TEST_F(MouseTest, ConfinementRectangleAndCapture) {
    struct Case {
        bool has_rect;
        nuv::LinkRect rect;
        uint32_t flags;
        int x, y;
        int want_x, want_y;
    };
    // A rectangle of 10 by 10 at 50,20 allows x from 50 to 59 and y from 20 to 29, so 150,90 ends
    // at 59,29. A captured window is not clamped at all, so even a negative coordinate is kept.
    const Case cases[] = {
        {true, {50, 20, 10, 10}, 0, 5, 5, 50, 20},
        {true, {50, 20, 10, 10}, 0, 150, 90, 59, 29},
        {true, {190, 90, 50, 50}, 0, 10, 10, 190, 90},    // clipped to the window
        {true, {300, 300, 10, 10}, 0, 10, 10, 10, 10},    // outside the window: ignored
        {false, {}, nuv::kWindowMouseCapture, 250, -5, 250, -5},
    };
    for (const auto& c : cases) {
        FakeWindow w;
        w.w = 200;
        w.h = 100;
        w.has_rect = c.has_rect;
        w.rect = c.rect;
        w.flags = c.flags;
        // This motion gives the window the focus, so the next one is handled as movement within
        // it.
        motion(w.handle(), 1, 1);
        motion(w.handle(), c.x, c.y);
        int x = 0, y = 0;
        NUV_GetMouseState(&x, &y);
        EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
        // The window dies at the end of this round, so the focus must let go of it first.
        mouse::set_mouse_focus(nullptr);
    }
}

// Button state is kept for each mouse id. A repeated press from one id is dropped, while the same
// button from another id counts.
TEST_F(MouseTest, ButtonsPerSourceAndBadButtons) {
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, NUV_BUTTON_RIGHT, 1), 1);
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, NUV_BUTTON_RIGHT, 1), 0) << "no change";
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, NUV_BUTTON_RIGHT, 2), 1) << "another mouse";
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, 0), 0);
    // Buttons run from 1 to 32, so 0 and 33 are refused, and so is a state that is neither pressed
    // nor released.
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, 33), 0);
    EXPECT_EQ(button(window_.handle(), 2, NUV_BUTTON_MIDDLE), 0);
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, NUV_BUTTON_X2, 2), 1);
    // The mask combines all mice: right from both, X2 from the second.
    EXPECT_EQ(NUV_GetMouseState(nullptr, nullptr), NUV_BUTTON_RMASK | NUV_BUTTON_X2MASK);
    EXPECT_EQ(button(window_.handle(), NUV_RELEASED, NUV_BUTTON_RIGHT, 1), 1);
    EXPECT_EQ(NUV_GetMouseState(nullptr, nullptr), NUV_BUTTON_RMASK | NUV_BUTTON_X2MASK)
        << "the second mouse still holds its button";
    const auto all = drain();
    // A press in a window without mouse focus first enters it, which queues a motion ahead of the
    // button.
    EXPECT_EQ(all.at(0).type, static_cast<uint32_t>(NUV_MOUSEMOTION)) << "entering the window";
    const auto events = std::vector<NUV_Event>(all.begin() + 1, all.end());
    // Only four of the eight calls above returned 1, and each of those queued one event.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].button.which, 2u);
    EXPECT_EQ(events[2].button.button, NUV_BUTTON_X2);
    EXPECT_EQ(events[3].type, static_cast<uint32_t>(NUV_MOUSEBUTTONUP));
    EXPECT_EQ(events[3].button.windowid, 7u);
}

TEST_F(MouseTest, DoubleClickTimingAndRadius) {
    struct Press {
        // Time since the previous press; the fake clock moves only when the test adds to it.
        uint32_t after_ms;
        int x;
        int clicks;
    };
    // A press continues the series if it comes within 500 ms and 32 pixels of the one before. 42
    // is 32 away from 10 and counts as the third click; 75 is 33 away from 42 and starts again.
    // After 499 ms the count still rises, after 500 it restarts.
    const Press presses[] = {
        {0, 10, 1},    {100, 10, 2},  {100, 42, 3},  // moved exactly the radius
        {100, 75, 1},  // moved one pixel more
        {499, 75, 2},  {500, 75, 1},  {600, 75, 1},
    };
    motion(window_.handle(), 10, 10);
    for (const auto& p : presses) {
        g_fake_ticks += p.after_ms;
        // Moved first, because a button call has no position and reports the current one.
        motion(window_.handle(), p.x, 10);
        button(window_.handle(), NUV_PRESSED, NUV_BUTTON_RIGHT);
        button(window_.handle(), NUV_RELEASED, NUV_BUTTON_RIGHT);
        const auto events = drain();
        const auto down = of_type(events, NUV_MOUSEBUTTONDOWN);
        const auto up = of_type(events, NUV_MOUSEBUTTONUP);
        ASSERT_EQ(down.size(), 1u);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(down[0].button.clicks, p.clicks) << p.after_ms << " ms, x " << p.x;
        EXPECT_EQ(up[0].button.clicks, p.clicks) << "a release reports the count of its press";
        EXPECT_EQ(down[0].button.x, p.x);
    }
}

TEST_F(MouseTest, DoubleClickHintsAndGivenClicks) {
    NUV_SetHint("NUV_MOUSE_DOUBLE_CLICK_TIME", "50");
    NUV_SetHint("NUV_MOUSE_DOUBLE_CLICK_RADIUS", "0");
    std::vector<int> counts;
    // With a limit of 50 ms, 49 still makes a double click and 50 doesn't. A radius of 0 is no
    // obstacle, since the pointer stays where it is.
    for (uint32_t dt : {0u, 49u, 50u}) {
        g_fake_ticks += dt;
        button(window_.handle(), NUV_PRESSED, NUV_BUTTON_MIDDLE);
        button(window_.handle(), NUV_RELEASED, NUV_BUTTON_MIDDLE);
        counts.push_back(of_type(drain(), NUV_MOUSEBUTTONDOWN).at(0).button.clicks);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
    // A count given by the caller replaces the library's own. Simply cutting 1000 down to 8 bits
    // would give 232.
    mouse::send_mouse_button_clicks(window_.handle(), 1, NUV_PRESSED, NUV_BUTTON_MIDDLE, 1000);
    EXPECT_EQ(of_type(drain(), NUV_MOUSEBUTTONDOWN).at(0).button.clicks, 255) << "capped";
}

TEST_F(MouseTest, WheelAccumulatesFractions) {
    struct Step {
        float y;
        int whole;
    };
    // The sum goes 0.4, 0.8, 1.2, which yields 1 and leaves 0.2. The change of direction drops
    // that rest, so -0.2 and -0.9 make -1.1 and yield -1; had it been kept, the sum would be only
    // -0.9 and yield 0.
    const Step steps[] = {{0.4f, 0}, {0.4f, 0}, {0.4f, 1}, {-0.2f, 0}, {-0.9f, -1}, {2.5f, 2}};
    for (const auto& s : steps) {
        // The event is sent even when no whole step is reached, because preciseY carries the
        // fraction.
        EXPECT_EQ(mouse::send_mouse_wheel(window_.handle(), 1, 0.0f, s.y, NUV_MOUSEWHEEL_FLIPPED), 1);
        const auto events = drain();
        ASSERT_EQ(events.size(), 1u);
        const auto& w = events[0].wheel;
        EXPECT_EQ(w.y, s.whole) << s.y;
        EXPECT_EQ(w.x, 0);
        EXPECT_FLOAT_EQ(w.preciseY, s.y);
        // The direction is only reported; y keeps the sign it was given.
        EXPECT_EQ(w.direction, 1u);
        EXPECT_EQ(w.windowid, 7u);
    }
    EXPECT_EQ(mouse::send_mouse_wheel(window_.handle(), 1, 0.0f, 0.0f, NUV_MOUSEWHEEL_NORMAL), 0);
    EXPECT_TRUE(drain().empty());
}

TEST(MouseScale, ScaledDeltaCarriesFractionsPerDirection) {
    struct Case {
        float scale;
        std::vector<int> in;
        std::vector<int> out;
    };
    // With 0.5, each second step completes a whole. After 1 and then -1 the kept half is dropped,
    // so the sum is -0.5, and the next -1 completes -1. With 1.5 the results are 1 with a half
    // kept, then 2, then 3.
    const Case cases[] = {
        {0.5f, {1, 1, 1, 1}, {0, 1, 0, 1}},
        {0.5f, {1, -1, -1}, {0, 0, -1}},  // a change of direction drops the fraction
        {1.5f, {1, 1, 2}, {1, 2, 3}},
        {1.0f, {3, -7}, {3, -7}},
        {2.0f, {0, 4}, {0, 8}},
    };
    for (const auto& c : cases) {
        // The caller holds the fraction between calls, so each case starts from zero.
        float acc = 0;
        std::vector<int> out;
        for (int v : c.in) out.push_back(mouse::scaled_delta(v, c.scale, &acc));
        EXPECT_EQ(out, c.out) << c.scale;
    }
}

TEST_F(MouseTest, SystemScaleCurveAndItsErrors) {
    const float three[] = {1, 2, 3};
    // Two pairs with the same speed of 1. Equal speeds are refused too, so the order must be
    // strictly ascending.
    const float descending[] = {1, 1, 1, 2};
    struct Bad {
        int count;
        const float* values;
        const char* error;
    };
    // A curve needs an even count and at least two pairs, which is why 2 fails like the odd 3.
    const Bad bad[] = {
        {0, three, "You must have at least one scale value"},
        {-3, three, "You must have at least one scale value"},
        {3, three, "You must pass a set of {speed, scale} values"},
        {2, three, "You must pass a set of {speed, scale} values"},
        {4, descending, "Speed values must be in ascending order"},
    };
    // Pairs of speed and scale: 0 gives 1, 10 gives 3, 20 gives 5.
    const float curve[] = {0, 1, 10, 3, 20, 5};
    ASSERT_EQ(mouse::set_mouse_system_scale(6, curve), 0);
    for (const auto& b : bad) {
        EXPECT_EQ(mouse::set_mouse_system_scale(b.count, b.values), -1) << b.count;
        EXPECT_STREQ(NUV_GetError(), b.error);
    }
    EXPECT_EQ(mouse::set_mouse_system_scale(6, curve), 0) << "same values again";
    // Linear interpolation between the pairs around the speed.
    const float speeds[][2] = {{0, 1}, {3, 4}, {10, 3}, {15, 4}, {30, 40}};
    for (const auto& s : speeds) {
        // Speed is the length of the movement: 3,4 is 5, halfway along the first segment, so the
        // scale is 2. Beyond the last pair the scale stays at 5, as for 30,40 with a speed of 50.
        const float speed = std::sqrt(s[0] * s[0] + s[1] * s[1]);
        float want = 5;
        if (speed <= 10) want = 1 + (speed / 10) * 2;
        else if (speed <= 20) want = 3 + ((speed - 10) / 10) * 2;
        EXPECT_NEAR(mouse::system_scale_for(s[0], s[1]), want, 1e-5) << speed;
    }
    // One value alone is a constant scale for all speeds.
    const float single[] = {2.5f};
    ASSERT_EQ(mouse::set_mouse_system_scale(1, single), 0);
    EXPECT_FLOAT_EQ(mouse::system_scale_for(100, 0), 2.5f);
}

TEST_F(MouseTest, SpeedScaleHintsApplyToRelativeMotion) {
    NUV_SetHint("NUV_MOUSE_NORMAL_SPEED_SCALE", "0.5");
    // Four moves of 2 at half speed add up to 4.
    for (int i = 0; i < 4; ++i) relative(2, 0);
    int dx = 0, dy = 0;
    NUV_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 4);
    NUV_SetHint("NUV_MOUSE_NORMAL_SPEED_SCALE", "");
    // The query above reset the totals, so this 2 is all that the next one returns.
    relative(2, 0);
    NUV_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 2) << "empty hint turns scaling off";
}

TEST_F(MouseTest, RelativeModeWithoutAnyImplementationFails) {
    EXPECT_EQ(NUV_SetRelativeMouseMode(1), -1);
    EXPECT_STREQ(NUV_GetError(), "No relative mode implementation available");
    EXPECT_FALSE(NUV_GetRelativeMouseMode());
    // A driver is installed but offers no operations, which must fail just like having none.
    use_driver({});
    EXPECT_EQ(NUV_SetRelativeMouseMode(1), -1);
    // Refusal alone would still allow the warping method, so that is removed as well.
    g_driver.relative_result = -1;
    auto failing = kFullDriver;
    failing.warp_mouse = nullptr;
    use_driver(failing);
    EXPECT_EQ(NUV_SetRelativeMouseMode(1), -1) << "the driver refuses and cannot warp";
}

TEST_F(MouseTest, RelativeModeThroughTheDriver) {
    use_driver(kFullDriver);
    mouse::set_default_cursor(fake_new_cursor());
    window_.flags = nuv::kWindowInputFocus;
    kb::set_focus(window_.handle());
    // Enters the window at 40,30, the point from which the relative moves below are counted.
    motion(window_.handle(), 40, 30);
    ASSERT_EQ(NUV_SetRelativeMouseMode(1), 0);
    EXPECT_TRUE(NUV_GetRelativeMouseMode());
    EXPECT_EQ(g_driver.relative_calls, std::vector<bool>{true});
    EXPECT_TRUE(drain().empty()) << "queued motion is flushed";
    ASSERT_FALSE(g_driver.shown.empty());
    EXPECT_EQ(g_driver.shown.back(), nullptr) << "cursor hidden";

    relative(5, 3, window_.handle());
    relative(-2, 0, window_.handle());
    // The position stops at the edge, from 43 to 199, but the relative total isn't clamped: 5 - 2
    // + 1000 = 1003.
    relative(1000, 0, window_.handle());
    const auto events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].motion.xrel, 5);
    EXPECT_EQ(events[0].motion.x, 45);
    EXPECT_EQ(events[1].motion.x, 43);
    EXPECT_EQ(events[2].motion.x, 199) << "clamped";
    int dx = 0, dy = 0;
    NUV_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 1003);
    EXPECT_EQ(dy, 3);
    NUV_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 0) << "reset by the query";

    // Clears earlier warps, so the one counted below comes from leaving relative mode.
    g_driver.warps.clear();
    ASSERT_EQ(NUV_SetRelativeMouseMode(0), 0);
    EXPECT_EQ(g_driver.relative_calls, (std::vector<bool>{true, false}));
    ASSERT_EQ(g_driver.warps.size(), 1u);
    EXPECT_EQ(g_driver.warps[0], std::make_pair(199, 33)) << "pointer put back where relative mode left it";
    EXPECT_GE(window_.grab_updates, 2);
}

TEST_F(MouseTest, RelativeModeByWarping) {
    auto driver = kFullDriver;
    // Without the driver's own relative mode the library falls back to warping the pointer to the
    // centre.
    driver.set_relative_mouse_mode = nullptr;
    use_driver(driver);
    window_.flags = nuv::kWindowInputFocus;
    kb::set_focus(window_.handle());
    ASSERT_EQ(NUV_SetRelativeMouseMode(1), 0);
    ASSERT_EQ(g_driver.warps.size(), 1u);
    // The centre of the 200 by 100 window.
    EXPECT_EQ(g_driver.warps[0], std::make_pair(100, 50)) << "centred at once";
    EXPECT_EQ(NUV_GetMouseFocus(), window_.handle());

    g_driver.warps.clear();
    // Of these three, the first and last are off centre; each queues a motion and causes a warp.
    // The middle one queues nothing but becomes the last position, which is why the move to 95 has
    // xrel -5.
    motion(window_.handle(), 110, 55);   // first point after the warp
    motion(window_.handle(), 100, 50);   // our own warp coming back: dropped
    motion(window_.handle(), 95, 50);
    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].motion.xrel, -5);
    EXPECT_EQ(events[1].motion.yrel, 0);
    EXPECT_EQ(g_driver.warps.size(), 2u) << "every off-centre motion re-centres";

    // A window without input focus is not re-centred.
    window_.flags = 0;
    motion(window_.handle(), 120, 50);
    EXPECT_EQ(g_driver.warps.size(), 2u);
    ASSERT_EQ(NUV_SetRelativeMouseMode(0), 0);
    EXPECT_TRUE(g_driver.relative_calls.empty());
}

// Both methods are available here, so the untouched relative_calls shows that the hint decides.
TEST_F(MouseTest, WarpHintPrefersWarpingOverTheDriver) {
    NUV_SetHint("NUV_MOUSE_RELATIVE_MODE_WARP", "1");
    use_driver(kFullDriver);
    ASSERT_EQ(NUV_SetRelativeMouseMode(1), 0);
    EXPECT_TRUE(g_driver.relative_calls.empty());
}

TEST_F(MouseTest, WarpInRelativeModeMovesOnlyWithWarpMotion) {
    auto driver = kFullDriver;
    use_driver(driver);
    motion(window_.handle(), 10, 10);
    ASSERT_EQ(NUV_SetRelativeMouseMode(1), 0);
    g_driver.warps.clear();
    // Without the hint this only changes the stored position; neither the driver nor the event
    // queue sees it.
    NUV_WarpMouseInWindow(window_.handle(), 30, 40);
    EXPECT_TRUE(g_driver.warps.empty());
    EXPECT_TRUE(drain().empty());
    int x = 0, y = 0;
    NUV_GetMouseState(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 40));

    // With the hint the warp is also reported as a motion event.
    NUV_SetHint("NUV_MOUSE_RELATIVE_WARP_MOTION", "1");
    NUV_WarpMouseInWindow(nullptr, 60, 70);  // the mouse focus
    EXPECT_TRUE(g_driver.warps.empty()) << "no platform warp in driver relative mode";
    const auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].motion.x, 60);

    window_.flags = nuv::kWindowMinimized;
    NUV_WarpMouseInWindow(window_.handle(), 1, 1);
    EXPECT_TRUE(drain().empty()) << "minimized windows are not warped into";
}

TEST_F(MouseTest, WarpOutsideRelativeModeUsesTheDriver) {
    // With no driver to move the pointer, the warp is reported as an ordinary motion.
    NUV_WarpMouseInWindow(window_.handle(), 5, 5);
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_MOUSEMOTION}) << "no driver: a motion";
    use_driver(kFullDriver);
    NUV_WarpMouseInWindow(window_.handle(), 6, 6);
    EXPECT_EQ(g_driver.warps, (std::vector<std::pair<int, int>>{{6, 6}}));
    // kFullDriver has no function for global warps, so the call fails even with a driver
    // installed.
    EXPECT_EQ(NUV_WarpMouseGlobal(1, 1), -1);
    EXPECT_STREQ(NUV_GetError(), "That operation is not supported");
}

TEST_F(MouseTest, CaptureRequestsAndFailures) {
    // Support is checked before focus, hence the different message once a driver is there.
    EXPECT_EQ(NUV_CaptureMouse(1), -1);
    EXPECT_STREQ(NUV_GetError(), "That operation is not supported");
    use_driver(kFullDriver);
    EXPECT_EQ(NUV_CaptureMouse(1), -1);
    EXPECT_STREQ(NUV_GetError(), "No window has focus");
    kb::set_focus(window_.handle());
    ASSERT_EQ(NUV_CaptureMouse(1), 0);
    EXPECT_TRUE(window_.flags & nuv::kWindowMouseCapture);
    ASSERT_EQ(NUV_CaptureMouse(0), 0);
    EXPECT_FALSE(window_.flags & nuv::kWindowMouseCapture);
    // A null window tells the driver to release the capture.
    EXPECT_EQ(g_driver.captures, (std::vector<NUV_Window*>{window_.handle(), nullptr}));

    g_driver.capture_result = -1;
    EXPECT_EQ(NUV_CaptureMouse(1), -1);
    // The flag must not claim a capture that the driver refused.
    EXPECT_FALSE(window_.flags & nuv::kWindowMouseCapture) << "flags restored";
    g_driver.capture_result = 0;

    // A message box on screen keeps the capture off.
    g_fake_video.message_box = true;
    g_driver.captures.clear();
    // The call still succeeds; it just doesn't reach the driver.
    ASSERT_EQ(NUV_CaptureMouse(1), 0);
    EXPECT_TRUE(g_driver.captures.empty());
    g_fake_video.message_box = false;

    // The keyboard focus moving away releases the capture.
    ASSERT_EQ(NUV_CaptureMouse(1), 0);
    FakeWindow other;
    kb::set_focus(other.handle());
    EXPECT_FALSE(window_.flags & nuv::kWindowMouseCapture);
    EXPECT_EQ(g_driver.captures.back(), nullptr);
}

TEST_F(MouseTest, AutoCaptureFollowsRealButtons) {
    use_driver(kFullDriver);
    kb::set_focus(window_.handle());
    // The capture goes on with the press and off again with the release, without any call to
    // NUV_CaptureMouse.
    button(window_.handle(), NUV_PRESSED);
    EXPECT_EQ(g_driver.captures, std::vector<NUV_Window*>{window_.handle()});
    button(window_.handle(), NUV_RELEASED);
    EXPECT_EQ(g_driver.captures.back(), nullptr);

    g_driver.captures.clear();
    button(window_.handle(), NUV_PRESSED, NUV_BUTTON_LEFT, NUV_TOUCH_MOUSEID);
    EXPECT_TRUE(g_driver.captures.empty()) << "touch buttons do not capture";
    // Released again, so the touch source holds no button during the last check.
    button(window_.handle(), NUV_RELEASED, NUV_BUTTON_LEFT, NUV_TOUCH_MOUSEID);

    // With automatic capture off, even a real button leaves the driver alone.
    NUV_SetHint("NUV_MOUSE_AUTO_CAPTURE", "0");
    button(window_.handle(), NUV_PRESSED);
    EXPECT_TRUE(g_driver.captures.empty());
}

}  // namespace
