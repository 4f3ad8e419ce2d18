// Window events: which changes queue an event, how floods collapse, the
// quit on the last window and the application life cycle.
#include "fixture.h"
#include "video/video_core.h"

namespace {

using testdrv::WinEvent;

// Keeps two windows open, so closing one is not closing the last, and an event for one can be
// checked against the other.
class WindowEvents : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        start();
        a = make(10, 10, 640, 480, 0);
        b = make(20, 20, 320, 240, 0);
        // Making the windows can queue events too; after this a test sees only what it causes
        // itself.
        NUV_FlushEvents(0, 0xFFFFFFFF);
    }
    // Enters the core where a driver would, without a driver request first. The result is 1 when
    // an event was queued and 0 when it was dropped.
    int send(NUV_Window* w, uint8_t ev, int d1 = 0, int d2 = 0) {
        return nuv::video::SendWindowEvent(w, ev, d1, d2);
    }
    WinEvent ev(NUV_Window* w, uint8_t event, int d1 = 0, int d2 = 0) {
        return {NUV_GetWindowID(w), event, d1, d2};
    }
    void expect(const std::vector<WinEvent>& want) {
        // Takes the events off the queue, so a later expect() in the same test sees only newer
        // ones. Events of other types stay queued.
        const auto got = testdrv::take_window_events();
        EXPECT_EQ(got, want) << "got  " << testdrv::describe(got) << "\nwant " << testdrv::describe(want);
    }
    NUV_Window* a = nullptr;
    NUV_Window* b = nullptr;
};

// The rows share one window and build on each other. RESTORED gives 1 only because the row before
// minimized the window, and LEAVE and FOCUS_LOST likewise need the row above them.
TEST_F(WindowEvents, RepeatedStatesQueueNothing) {
    struct {
        uint8_t event;
        int d1, d2;
        int first, second;  // results of sending it twice
    } const cases[] = {
        {NUV_WINDOWEVENT_MOVED, 50, 60, 1, 0},
        {NUV_WINDOWEVENT_SHOWN, 0, 0, 0, 0},  // created shown
        {NUV_WINDOWEVENT_HIDDEN, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_MAXIMIZED, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_MINIMIZED, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_RESTORED, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_ENTER, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_LEAVE, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_FOCUS_GAINED, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_FOCUS_LOST, 0, 0, 1, 0},
        {NUV_WINDOWEVENT_EXPOSED, 0, 0, 1, 1},  // always sent, collapsed in the queue
    };
    for (const auto& c : cases) {
        EXPECT_EQ(send(a, c.event, c.d1, c.d2), c.first) << int(c.event);
        EXPECT_EQ(send(a, c.event, c.d1, c.d2), c.second) << int(c.event);
    }
}

// The steps also run in sequence on one window: the minimized flag set in the second step survives
// hiding in the third and is cleared by showing in the fourth.
TEST_F(WindowEvents, StateFlagsFollowTheEvents) {
    struct {
        uint8_t event;
        uint32_t set, clear;
    } const steps[] = {
        {NUV_WINDOWEVENT_MAXIMIZED, NUV_WINDOW_MAXIMIZED, NUV_WINDOW_MINIMIZED},
        {NUV_WINDOWEVENT_MINIMIZED, NUV_WINDOW_MINIMIZED, NUV_WINDOW_MAXIMIZED},
        {NUV_WINDOWEVENT_HIDDEN, NUV_WINDOW_HIDDEN | NUV_WINDOW_MINIMIZED, NUV_WINDOW_SHOWN},
        {NUV_WINDOWEVENT_SHOWN, NUV_WINDOW_SHOWN, NUV_WINDOW_HIDDEN | NUV_WINDOW_MINIMIZED},
        {NUV_WINDOWEVENT_ENTER, NUV_WINDOW_MOUSE_FOCUS, 0},
        {NUV_WINDOWEVENT_LEAVE, 0, NUV_WINDOW_MOUSE_FOCUS},
        {NUV_WINDOWEVENT_FOCUS_GAINED, NUV_WINDOW_INPUT_FOCUS, 0},
        {NUV_WINDOWEVENT_FOCUS_LOST, 0, NUV_WINDOW_INPUT_FOCUS},
    };
    for (const auto& s : steps) {
        send(a, s.event);
        const uint32_t flags = NUV_GetWindowFlags(a);
        EXPECT_EQ(flags & s.set, s.set) << int(s.event);
        EXPECT_EQ(flags & s.clear, 0u) << int(s.event);
    }
}

TEST_F(WindowEvents, MovesCollapseAndUndefinedIsIgnored) {
    // One undefined coordinate is enough to reject the whole move, and extra low bits beside the
    // mask make no difference. The window therefore stays at 10.
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_MOVED, int(NUV_WINDOWPOS_UNDEFINED_MASK), 5), 0);
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_MOVED, 5, int(NUV_WINDOWPOS_UNDEFINED_MASK | 1)), 0);
    int x, y;
    NUV_GetWindowPosition(a, &x, &y);
    EXPECT_EQ(x, 10);
    // Collapsing works per window: the five moves of a shrink to the last one, 5,5, while the move
    // of b stays. The two exposes also become one.
    for (int i = 1; i <= 5; ++i) send(a, NUV_WINDOWEVENT_MOVED, i, i);
    send(b, NUV_WINDOWEVENT_MOVED, 1, 1);
    send(a, NUV_WINDOWEVENT_EXPOSED);
    send(a, NUV_WINDOWEVENT_EXPOSED);
    expect({ev(a, NUV_WINDOWEVENT_MOVED, 5, 5), ev(b, NUV_WINDOWEVENT_MOVED, 1, 1),
            ev(a, NUV_WINDOWEVENT_EXPOSED)});
    // For a window that is not fullscreen, a move also updates the windowed rectangle.
    EXPECT_EQ(a->windowed.x, 5);
}

TEST_F(WindowEvents, TenSizeChangesLeaveOne) {
    for (int i = 0; i < 10; ++i) send(a, NUV_WINDOWEVENT_SIZE_CHANGED, 100 + i, 100);
    // The last pass has i at 9, so the survivor is 109 wide.
    expect({ev(a, NUV_WINDOWEVENT_SIZE_CHANGED, 109, 100)});
}

TEST_F(WindowEvents, QueuedResizeMovesToTheNewestSize) {
    // A queued RESIZED (800 x 600), then SIZE_CHANGED (1024 x 768).
    NUV_Event e{};
    // Built by hand and pushed directly, so the stored size of the window does not change and no
    // SIZE_CHANGED comes with it.
    e.type = NUV_WINDOWEVENT;
    e.window.windowid = NUV_GetWindowID(a);
    e.window.event = NUV_WINDOWEVENT_RESIZED;
    e.window.data1 = 800;
    e.window.data2 = 600;
    ASSERT_EQ(NUV_PushEvent(&e), 1);
    send(a, NUV_WINDOWEVENT_SIZE_CHANGED, 1024, 768);
    // The queued resize keeps its place in front but now carries the new size, so a reader never
    // sees the outdated 800 x 600.
    expect({ev(a, NUV_WINDOWEVENT_RESIZED, 1024, 768), ev(a, NUV_WINDOWEVENT_SIZE_CHANGED, 1024, 768)});
}

TEST_F(WindowEvents, ResizeFloodKeepsOneResizeAtTheLatestSize) {
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_RESIZED, 800, 600), 1);
    // One RESIZED yields two events, with SIZE_CHANGED queued first.
    expect({ev(a, NUV_WINDOWEVENT_SIZE_CHANGED, 800, 600), ev(a, NUV_WINDOWEVENT_RESIZED, 800, 600)});
    send(a, NUV_WINDOWEVENT_RESIZED, 640, 480);
    send(a, NUV_WINDOWEVENT_RESIZED, 1024, 768);
    // The 640 x 480 resize had queued a pair. The next one drops the old SIZE_CHANGED, rewrites
    // the waiting RESIZED to 1024 x 768 and adds its own pair, which leaves three events, all at
    // the newest size.
    expect({ev(a, NUV_WINDOWEVENT_RESIZED, 1024, 768), ev(a, NUV_WINDOWEVENT_SIZE_CHANGED, 1024, 768),
            ev(a, NUV_WINDOWEVENT_RESIZED, 1024, 768)});
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_RESIZED, 1024, 768), 0);  // same size
    int w, h;
    NUV_GetWindowSize(a, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(a->windowed.w, 1024);
}

TEST_F(WindowEvents, RestoredOnANormalWindowDoesNothing) {
    // The window is neither minimized nor maximized, so there is no state to leave.
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_RESTORED), 0);
    expect({});
}

TEST_F(WindowEvents, CloseOfTheLastWindowQuits) {
    // Sending CLOSE does not destroy the window, which is why a can be closed again further down.
    send(a, NUV_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(NUV_HasEvent(NUV_QUIT));  // two windows
    NUV_FlushEvents(0, 0xFFFFFFFF);
    NUV_DestroyWindow(b);
    // Destroying b can queue events, and the exact count below allows only those of the next
    // close.
    NUV_FlushEvents(0, 0xFFFFFFFF);
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_CLOSE), 1);
    NUV_Event events[4];
    // Room for four events, so an unexpected third would show in the count. CLOSE must come before
    // the quit it causes.
    ASSERT_EQ(NUV_PeepEvents(events, 4, NUV_GETEVENT, 0, 0xFFFFFFFF), 2);
    EXPECT_EQ(events[0].type, uint32_t(NUV_WINDOWEVENT));
    EXPECT_EQ(events[0].window.event, NUV_WINDOWEVENT_CLOSE);
    EXPECT_EQ(events[1].type, uint32_t(NUV_QUIT));
    NUV_SetHint("NUV_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    // The queue was emptied above, so a quit found below could only come from this close.
    send(a, NUV_WINDOWEVENT_CLOSE);
    NUV_ResetHint("NUV_QUIT_ON_LAST_WINDOW_CLOSE");
    EXPECT_FALSE(NUV_HasEvent(NUV_QUIT));
}

TEST_F(WindowEvents, DisabledEventsStillChangeState) {
    NUV_EventState(NUV_WINDOWEVENT, NUV_DISABLE);
    // The result 0 says that nothing was queued, not that the state stayed the same.
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_MINIMIZED), 0);
    EXPECT_TRUE(NUV_GetWindowFlags(a) & NUV_WINDOW_MINIMIZED);
    EXPECT_EQ(send(a, NUV_WINDOWEVENT_RESIZED, 300, 200), 0);
    EXPECT_EQ(a->w, 300);
    // Enabled again before the queue is read, which shows that the events were dropped rather than
    // held back.
    NUV_EventState(NUV_WINDOWEVENT, NUV_ENABLE);
    expect({});
    EXPECT_EQ(send(nullptr, NUV_WINDOWEVENT_SHOWN), 0);
}

// A move changes the current x of a fullscreen window to 7 but leaves its windowed rectangle
// alone, so the place to return to is kept.
TEST_F(WindowEvents, FullscreenWindowMovesOnlyTheirWindowedPlace) {
    ASSERT_EQ(NUV_SetWindowFullscreen(a, NUV_WINDOW_FULLSCREEN_DESKTOP), 0);
    // A copy, since the window's own rectangle is what the move might change.
    const NUV_Rect before = a->windowed;
    send(a, NUV_WINDOWEVENT_MOVED, 7, 8);
    EXPECT_EQ(a->x, 7);
    EXPECT_EQ(a->windowed.x, before.x);
}

// Runs three phases on the same windows, each starting from the state the last one left: resign
// without focus, become active, then resign with focus.
TEST_F(WindowEvents, ResignAndBecomeActiveReachEveryWindow) {
    NUV_OnApplicationWillResignActive();
    NUV_Event events[16];
    int n = NUV_PeepEvents(events, 16, NUV_GETEVENT, 0, 0xFFFFFFFF);
    // Focus is not held yet, so only the minimize of each window is news.
    std::vector<std::pair<uint32_t, int>> seen;
    for (int i = 0; i < n; ++i)
        seen.push_back({events[i].type, events[i].type == NUV_WINDOWEVENT ? events[i].window.event : 0});
    // The windows are told first and the application event closes the sequence.
    const std::vector<std::pair<uint32_t, int>> resign = {
        {NUV_WINDOWEVENT, NUV_WINDOWEVENT_MINIMIZED},
        {NUV_WINDOWEVENT, NUV_WINDOWEVENT_MINIMIZED},
        {NUV_APP_WILLENTERBACKGROUND, 0}};
    EXPECT_EQ(seen, resign);
    EXPECT_TRUE(NUV_GetWindowFlags(a) & NUV_WINDOW_MINIMIZED);
    EXPECT_TRUE(NUV_GetWindowFlags(b) & NUV_WINDOW_MINIMIZED);

    // Here the application event comes first. Both windows are still minimized from the first
    // phase, so RESTORED counts as a change for each.
    NUV_OnApplicationDidBecomeActive();
    n = NUV_PeepEvents(events, 16, NUV_GETEVENT, 0, 0xFFFFFFFF);
    seen.clear();
    for (int i = 0; i < n; ++i)
        seen.push_back({events[i].type, events[i].type == NUV_WINDOWEVENT ? events[i].window.event : 0});
    const std::vector<std::pair<uint32_t, int>> active = {
        {NUV_APP_DIDENTERFOREGROUND, 0},
        {NUV_WINDOWEVENT, NUV_WINDOWEVENT_FOCUS_GAINED}, {NUV_WINDOWEVENT, NUV_WINDOWEVENT_RESTORED},
        {NUV_WINDOWEVENT, NUV_WINDOWEVENT_FOCUS_GAINED}, {NUV_WINDOWEVENT, NUV_WINDOWEVENT_RESTORED}};
    EXPECT_EQ(seen, active);

    // With focus held, resigning sends focus-lost and minimized to each.
    NUV_OnApplicationWillResignActive();
    n = NUV_PeepEvents(events, 16, NUV_GETEVENT, NUV_WINDOWEVENT, NUV_WINDOWEVENT);
    // Two windows with two events each. The type range leaves the application event in the queue.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(events[0].window.event, NUV_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(events[1].window.event, NUV_WINDOWEVENT_MINIMIZED);
}

TEST_F(WindowEvents, PlainLifeCycleCallsSendTheirEvent) {
    struct {
        void (*call)();
        uint32_t type;
    } const cases[] = {
        {NUV_OnApplicationWillTerminate, NUV_APP_TERMINATING},
        {NUV_OnApplicationDidReceiveMemoryWarning, NUV_APP_LOWMEMORY},
        {NUV_OnApplicationDidEnterBackground, NUV_APP_DIDENTERBACKGROUND},
        {NUV_OnApplicationWillEnterForeground, NUV_APP_WILLENTERFOREGROUND},
    };
    // Each event is taken before the next call is made, so a surplus event from one row would
    // appear as a wrong type in the following row.
    for (const auto& c : cases) {
        c.call();
        NUV_Event e;
        ASSERT_EQ(NUV_PeepEvents(&e, 1, NUV_GETEVENT, 0, 0xFFFFFFFF), 1);
        EXPECT_EQ(e.type, c.type);
    }
}

TEST_F(WindowEvents, FocusLossMinimizeRuleFollowsTheHint) {
    VideoDevice* dev = nuv::video::GetVideoDevice();
    NUV_SetWindowFullscreen(a, NUV_WINDOW_FULLSCREEN);
    // When the hint is unset or "auto", plain fullscreen minimizes unless the quirk rules out mode
    // switching. The values "1" and "0" override this: "1" allows it for desktop fullscreen and
    // "0" forbids it for plain fullscreen.
    struct {
        const char* hint;
        uint32_t fullscreen;
        uint32_t quirks;
        bool minimize;
    } const cases[] = {
        {nullptr, NUV_WINDOW_FULLSCREEN, 0, true},
        {"auto", NUV_WINDOW_FULLSCREEN, 0, true},
        {"", NUV_WINDOW_FULLSCREEN_DESKTOP, 0, false},
        {nullptr, NUV_WINDOW_FULLSCREEN, kQuirkDisableDisplayModeSwitching, false},
        {"1", NUV_WINDOW_FULLSCREEN_DESKTOP, 0, true},
        {"0", NUV_WINDOW_FULLSCREEN, 0, false},
    };
    for (const auto& c : cases) {
        if (c.hint)
            NUV_SetHint("NUV_VIDEO_MINIMIZE_ON_FOCUS_LOSS", c.hint);
        else
            NUV_ResetHint("NUV_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
        // The flags are written directly, so trying another fullscreen kind involves neither a
        // mode switch nor the driver.
        a->flags = (a->flags & ~uint32_t(NUV_WINDOW_FULLSCREEN_DESKTOP)) | c.fullscreen;
        dev->quirk_flags = c.quirks;
        EXPECT_EQ(nuv::video::minimize_on_focus_loss_allowed(dev, a), c.minimize)
            << (c.hint ? c.hint : "(unset)") << " " << c.fullscreen;
    }
    NUV_ResetHint("NUV_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
    // TearDown still uses this device, so it gets back the value it was configured with.
    dev->quirk_flags = 0;
}

}  // namespace
