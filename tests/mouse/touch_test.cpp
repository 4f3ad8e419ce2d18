// Touch devices and fingers, and synthesis in both directions: touches
// driving the mouse, the real left button driving the mouse touch device.
#include "mouse/mouse_fixture.h"

namespace touch = nuv::touch;
namespace mouse = nuv::mouse;

namespace {

// Differs from the other device ids used below (20, 30, 99, 12345), so a call with one of those
// can't reach the screen device by accident.
constexpr NUV_TouchID kScreen = 10;

// Gives each test one direct touch device on top of the mouse fixture, with whatever set-up queued
// already drained.
class TouchTest : public MouseTest {
protected:
    void SetUp() override {
        MouseTest::SetUp();
        // add_touch returns the index of the device, so zero is a success and only a negative
        // result stops the test.
        ASSERT_GE(touch::add_touch(kScreen, NUV_TOUCH_DEVICE_DIRECT, "screen"), 0);
        drain();
    }
    // Hints the mouse reads at start: restart input after changing them.
    void restart_with(const char* hint, const char* value) {
        // The hint has to change between stop and start, and the screen is then added again for
        // the new run. Nothing is drained here, so a test that checks events must call drain()
        // itself afterwards.
        stop_input();
        NUV_SetHint(hint, value);
        start_input();
        ASSERT_GE(touch::add_touch(kScreen, NUV_TOUCH_DEVICE_DIRECT, "screen"), 0);
    }
};

TEST_F(TouchTest, FirstFingerDrivesTheMouse) {
    // The window measures 200 by 100, so 0.5, 0.5 lands on pixel 100, 50. The synthesised mouse
    // events come before the finger event: first the move to the spot, then the press.
    touch::send_touch(kScreen, 1, window_.handle(), true, 0.5f, 0.5f, 1.0f);
    auto events = drain();
    ASSERT_EQ(types(events),
              (std::vector<uint32_t>{NUV_MOUSEMOTION, NUV_MOUSEBUTTONDOWN, NUV_FINGERDOWN}));
    // This id marks a mouse event as made from a touch. Code that handles both kinds of event can
    // use it to tell them from a real mouse.
    EXPECT_EQ(events[0].motion.which, 0xFFFFFFFFu);
    EXPECT_EQ(events[0].motion.x, 100);
    EXPECT_EQ(events[0].motion.y, 50);
    EXPECT_EQ(events[1].button.button, NUV_BUTTON_LEFT);
    EXPECT_EQ(events[1].button.clicks, 1);
    EXPECT_EQ(events[1].button.which, 0xFFFFFFFFu);
    EXPECT_EQ(events[2].tfinger.touchid, kScreen);
    EXPECT_EQ(events[2].tfinger.fingerid, 1);
    EXPECT_EQ(events[2].tfinger.windowid, 7u);
    EXPECT_FLOAT_EQ(events[2].tfinger.x, 0.5f);

    // Finger 1 is still down and owns the mouse, so finger 2 yields finger events alone, both here
    // and when it moves.
    touch::send_touch(kScreen, 2, window_.handle(), true, 0.1f, 0.1f, 1.0f);
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_FINGERDOWN}) << "second finger";
    touch::send_touch_motion(kScreen, 2, window_.handle(), 0.2f, 0.1f, 1.0f);
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_FINGERMOTION}) << "untracked finger moves no mouse";
    // The pointer goes from 0.5 * 200 = 100 to 0.6 * 200 = 120, hence xrel 20, while the finger
    // event keeps the normalised step of 0.1.
    touch::send_touch_motion(kScreen, 1, window_.handle(), 0.6f, 0.5f, 1.0f);
    events = drain();
    ASSERT_EQ(types(events), (std::vector<uint32_t>{NUV_MOUSEMOTION, NUV_FINGERMOTION}));
    EXPECT_EQ(events[0].motion.xrel, 20) << "dragging with the button down";
    EXPECT_FLOAT_EQ(events[1].tfinger.dx, 0.1f);

    // Lifting the tracked finger releases the left button first. The position matches the last
    // motion, so no extra mouse motion is expected.
    touch::send_touch(kScreen, 1, window_.handle(), false, 0.6f, 0.5f, 1.0f);
    EXPECT_EQ(types(drain()), (std::vector<uint32_t>{NUV_MOUSEBUTTONUP, NUV_FINGERUP}));
    touch::send_touch(kScreen, 2, window_.handle(), false, 0.2f, 0.1f, 1.0f);
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_FINGERUP});
}

TEST_F(TouchTest, TouchPointsMapToWindowPixels) {
    struct Case {
        float x, y;
        int px, py;
    };
    // Results are truncated and clamped to the window: 1.0 * 200 = 200 becomes 199, 0.999 * 200 =
    // 199.8 becomes 199, -0.5 becomes 0, and 2.0 * 100 = 200 becomes 99.
    const Case cases[] = {{1.0f, 1.0f, 199, 99}, {0.0f, 0.0f, 0, 0}, {-0.5f, 2.0f, 0, 99}, {0.999f, 0.25f, 199, 25}};
    for (const auto& c : cases) {
        touch::send_touch(kScreen, 1, window_.handle(), true, c.x, c.y, 1.0f);
        // The finger is lifted in each round so that the next down starts a fresh touch that can
        // drive the mouse again.
        touch::send_touch(kScreen, 1, window_.handle(), false, c.x, c.y, 1.0f);
        // No case expects -1, so coordinates left unwritten would fail the comparison.
        int x = -1, y = -1;
        NUV_GetMouseState(&x, &y);
        EXPECT_EQ(x, c.px) << c.x;
        EXPECT_EQ(y, c.py) << c.y;
        drain();
    }
}

TEST_F(TouchTest, TouchMouseEventsOff) {
    // Unlike the hints that go through restart_with, this one is set while input runs and is
    // expected to apply to the very next touch.
    NUV_SetHint("NUV_TOUCH_MOUSE_EVENTS", "0");
    touch::send_touch(kScreen, 1, window_.handle(), true, 0.5f, 0.5f, 1.0f);
    touch::send_touch(kScreen, 1, window_.handle(), false, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(types(drain()), (std::vector<uint32_t>{NUV_FINGERDOWN, NUV_FINGERUP}));
    EXPECT_EQ(mouse::send_mouse_motion(window_.handle(), NUV_TOUCH_MOUSEID, false, 3, 3), 0);
    EXPECT_EQ(button(window_.handle(), NUV_PRESSED, NUV_BUTTON_LEFT, NUV_TOUCH_MOUSEID), 0);
    EXPECT_TRUE(drain().empty()) << "mouse events with the touch mouse id are dropped";
}

TEST_F(TouchTest, RealLeftButtonBecomesATouch) {
    // Puts the pointer at 20, 10 beforehand. The press then becomes a finger at 20 / 200 = 0.1 and
    // 10 / 100 = 0.1.
    motion(window_.handle(), 20, 10);
    drain();
    button(window_.handle(), NUV_PRESSED);
    auto events = drain();
    // As with touches driving the mouse, the synthesised event is queued ahead of the real one, so
    // here the finger comes first.
    ASSERT_EQ(types(events), (std::vector<uint32_t>{NUV_FINGERDOWN, NUV_MOUSEBUTTONDOWN}));
    EXPECT_EQ(events[0].tfinger.touchid, NUV_MOUSE_TOUCHID);
    EXPECT_EQ(events[0].tfinger.fingerid, 0);
    EXPECT_FLOAT_EQ(events[0].tfinger.x, 0.1f);
    EXPECT_FLOAT_EQ(events[0].tfinger.y, 0.1f);
    EXPECT_FLOAT_EQ(events[0].tfinger.pressure, 1.0f);

    motion(window_.handle(), 40, 10);
    events = drain();
    ASSERT_EQ(types(events), (std::vector<uint32_t>{NUV_FINGERMOTION, NUV_MOUSEMOTION}));
    EXPECT_FLOAT_EQ(events[0].tfinger.x, 0.2f);
    // The right button is clicked in the middle of the left drag, which must neither start a
    // second finger nor end the first.
    button(window_.handle(), NUV_PRESSED, NUV_BUTTON_RIGHT);
    button(window_.handle(), NUV_RELEASED, NUV_BUTTON_RIGHT);
    EXPECT_EQ(types(drain()), (std::vector<uint32_t>{NUV_MOUSEBUTTONDOWN, NUV_MOUSEBUTTONUP}))
        << "only the left button";
    button(window_.handle(), NUV_RELEASED);
    EXPECT_EQ(types(drain()), (std::vector<uint32_t>{NUV_FINGERUP, NUV_MOUSEBUTTONUP}));
    motion(window_.handle(), 50, 10);
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_MOUSEMOTION}) << "no touch once released";

    ASSERT_GE(NUV_GetNumTouchDevices(), 1);
    // The mouse touch device sits at index 0, ahead of the screen that SetUp adds.
    EXPECT_STREQ(NUV_GetTouchName(0), "mouse_input");
    EXPECT_EQ(NUV_GetTouchDevice(0), NUV_MOUSE_TOUCHID);
    EXPECT_EQ(NUV_GetTouchDeviceType(NUV_MOUSE_TOUCHID), NUV_TOUCH_DEVICE_DIRECT);
}

TEST_F(TouchTest, MouseTouchEventsOff) {
    restart_with("NUV_MOUSE_TOUCH_EVENTS", "0");
    drain();
    // The one device left is the screen that restart_with added.
    EXPECT_EQ(NUV_GetNumTouchDevices(), 1) << "no mouse touch device";
    motion(window_.handle(), 20, 10);
    button(window_.handle(), NUV_PRESSED);
    motion(window_.handle(), 30, 10);
    button(window_.handle(), NUV_RELEASED);
    // Relies on the numbering of event types: mouse events lie below NUV_FINGERDOWN, so one
    // comparison rules out the finger events.
    for (const auto& e : drain()) EXPECT_LT(e.type, static_cast<uint32_t>(NUV_FINGERDOWN)) << e.type;
}

TEST_F(TouchTest, FingerLifecycleAndReusedIds) {
    // No window: pure touch events.
    EXPECT_EQ(touch::send_touch(kScreen, 5, nullptr, true, 0.1f, 0.2f, 0.5f), 1);
    // Finger 5 goes down twice with no up between, as if the up had been lost. The call counts as
    // one success but queues two events.
    EXPECT_EQ(touch::send_touch(kScreen, 5, nullptr, true, 0.3f, 0.4f, 0.6f), 1);
    auto events = drain();
    ASSERT_EQ(types(events), (std::vector<uint32_t>{NUV_FINGERDOWN, NUV_FINGERUP, NUV_FINGERDOWN}))
        << "a second down delivers the lost up first";
    EXPECT_FLOAT_EQ(events[1].tfinger.x, 0.1f) << "the up reports where the finger was";
    // The made-up up event mixes two sources: its position is the old 0.1, its pressure the 0.6 of
    // the new call rather than the earlier 0.5.
    EXPECT_FLOAT_EQ(events[1].tfinger.pressure, 0.6f);
    EXPECT_FLOAT_EQ(events[2].tfinger.x, 0.3f);
    EXPECT_EQ(events[1].tfinger.windowid, 0u);
    EXPECT_EQ(NUV_GetNumTouchFingers(kScreen), 1);

    EXPECT_EQ(touch::send_touch_motion(kScreen, 5, nullptr, 0.3f, 0.4f, 0.6f), 0) << "no change";
    EXPECT_EQ(touch::send_touch_motion(kScreen, 5, nullptr, 0.3f, 0.4f, 0.9f), 1) << "pressure alone";
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].tfinger.dx, 0.0f);

    EXPECT_EQ(touch::send_touch(kScreen, 6, nullptr, false, 0.5f, 0.5f, 1.0f), 0) << "finger not down";
    // A motion for a finger that isn't down is turned into a down. The single event below also
    // shows that the rejected up of finger 6 queued nothing.
    EXPECT_EQ(touch::send_touch_motion(kScreen, 7, nullptr, 0.7f, 0.7f, 1.0f), 1);
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_FINGERDOWN}) << "motion of an unknown finger";

    // Records are recycled; one handed out keeps its finger.
    NUV_Finger* seven = NUV_GetTouchFinger(kScreen, 1);
    // Finger 5 holds index 0 and finger 7 index 1. The pointer is kept to see what happens to it
    // when finger 5 goes.
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->id, 7);
    touch::send_touch(kScreen, 5, nullptr, false, 0.3f, 0.4f, 0.9f);
    EXPECT_EQ(seven->id, 7);
    EXPECT_FLOAT_EQ(seven->x, 0.7f);
    // With finger 5 gone, finger 7 moves to index 0 but stays in the same record, so the earlier
    // pointer is still the right one.
    EXPECT_EQ(NUV_GetTouchFinger(kScreen, 0), seven);
    touch::send_touch(kScreen, 5, nullptr, true, 0.8f, 0.8f, 1.0f);  // id 5 again
    EXPECT_EQ(NUV_GetNumTouchFingers(kScreen), 2);
    // The returning id is appended at index 1 with its new position, and finger 7 keeps index 0.
    EXPECT_EQ(NUV_GetTouchFinger(kScreen, 1)->id, 5);
    EXPECT_FLOAT_EQ(NUV_GetTouchFinger(kScreen, 1)->x, 0.8f);
    EXPECT_EQ(NUV_GetTouchFinger(kScreen, 2), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Unknown touch finger");
    EXPECT_EQ(NUV_GetTouchFinger(kScreen, -1), nullptr);
}

TEST_F(TouchTest, UnknownTouchIdsLoseNothingFromTheQueue) {
    // One marker goes in before the failing calls and one after. Finding exactly these two at the
    // end proves that the failures neither flushed the queue nor added to it.
    push_marker(1);
    EXPECT_EQ(touch::send_touch(99, 1, window_.handle(), true, 0.5f, 0.5f, 1.0f), -1);
    EXPECT_STREQ(NUV_GetError(), "Unknown touch id 99, resetting");
    // Read before the motion call below, so the count of 1 belongs to the failed down alone.
    EXPECT_EQ(g_fake_video.touch_resets, 1);
    EXPECT_EQ(touch::send_touch_motion(99, 1, window_.handle(), 0.5f, 0.5f, 1.0f), -1);

    // A copy of the fake link without the reset callback reaches the other error text. The copy is
    // a local, so kFakeLink has to be put back before the test ends.
    nuv::WindowLink no_reset = kFakeLink;
    no_reset.reset_touch = nullptr;
    nuv::set_window_link(&no_reset);
    // The id is printed as a 32-bit number.
    EXPECT_EQ(touch::send_touch(0x100000005LL, 1, nullptr, true, 0.5f, 0.5f, 1.0f), -1);
    // 0x100000005 keeps only its low 32 bits in the message, which leaves 5.
    EXPECT_STREQ(NUV_GetError(), "Unknown touch device id 5, cannot reset");
    EXPECT_EQ(NUV_GetTouchDeviceType(99), NUV_TOUCH_DEVICE_INVALID);
    EXPECT_EQ(NUV_GetNumTouchFingers(99), 0);
    EXPECT_EQ(NUV_GetTouchFinger(99, 0), nullptr);
    nuv::set_window_link(&kFakeLink);
    push_marker(2);

    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].user.code, 1);
    EXPECT_EQ(events[1].user.code, 2);
    EXPECT_EQ(NUV_GetMouseState(nullptr, nullptr), 0u) << "no mouse button from an unknown device";
}

TEST_F(TouchTest, DevicesAddedOnceDeletedBySwappingLast) {
    // The screen was added last, so its index is base - 1. Adding the same id again returns that
    // index and ignores the new type.
    const int base = NUV_GetNumTouchDevices();
    EXPECT_EQ(touch::add_touch(kScreen, NUV_TOUCH_DEVICE_INDIRECT_ABSOLUTE, "again"), base - 1);
    EXPECT_EQ(NUV_GetTouchDeviceType(kScreen), NUV_TOUCH_DEVICE_DIRECT) << "known ids are kept";
    EXPECT_EQ(touch::add_touch(20, NUV_TOUCH_DEVICE_INDIRECT_RELATIVE, nullptr), base);
    EXPECT_EQ(touch::add_touch(30, NUV_TOUCH_DEVICE_DIRECT, "pad"), base + 1);
    EXPECT_STREQ(NUV_GetTouchName(base), "");
    // Leaves a finger down on device 20, so the deletion below also covers a device that is in
    // use.
    touch::send_touch(20, 1, nullptr, true, 0.5f, 0.5f, 1.0f);
    drain();

    touch::delete_touch(20);
    touch::delete_touch(12345);  // unknown: nothing
    EXPECT_EQ(NUV_GetNumTouchDevices(), base + 1);
    // Device 20 was at index base and device 30 at base + 1. Deletion moves the last one down, so
    // an index must not be kept across delete_touch.
    EXPECT_EQ(NUV_GetTouchDevice(base), 30) << "the last device fills the hole";
    EXPECT_STREQ(NUV_GetTouchName(base), "pad");

    EXPECT_EQ(NUV_GetTouchDevice(base + 1), 0);
    EXPECT_EQ(std::string(NUV_GetError()), "Unknown touch device index " + std::to_string(base + 1));
    EXPECT_EQ(NUV_GetTouchName(-1), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Unknown touch device");
}

}  // namespace
