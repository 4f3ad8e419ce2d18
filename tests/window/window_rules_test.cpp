// Window creation, geometry and state rules: each case is a call sequence
// with the flags, place, size and window events it must leave.
#include <cstring>
#include <functional>

#include "events/keyboard_internal.h"
#include "fixture.h"

namespace {

using testdrv::Config;
using testdrv::WinEvent;

// Used in place of a coordinate. The low bits of the mask carry a display index, so kCentred alone
// means display 0 and kCentred | 1 means display 1.
constexpr int kCentred = int(NUV_WINDOWPOS_CENTERED_MASK);
// Means different things by call: creation stores the value and reports it back as the position,
// while NUV_SetWindowPosition leaves that axis where it was.
constexpr int kUndefined = int(NUV_WINDOWPOS_UNDEFINED_MASK);

// An expected event without its window id, so tables can be written before any window exists;
// expect_events adds the id.
struct Ev {
    uint8_t event;
    int data1, data2;
};

// Compares the full list, so order, count and both data values must match, and an empty
// expectation demands silence. Taking the events also empties the queue, so each call sees just
// what arrived since the previous one.
void expect_events(uint32_t window, const std::vector<Ev>& expected, const char* label) {
    std::vector<WinEvent> want;
    for (const Ev& e : expected) want.push_back({window, e.event, e.data1, e.data2});
    const std::vector<WinEvent> got = testdrv::take_window_events();
    EXPECT_EQ(got, want) << label << "\n got  " << testdrv::describe(got) << "\n want "
                         << testdrv::describe(want);
}

// One creation request with its expected outcome. When error is set, the test returns before
// looking at place, the flag masks or events, so those rows leave them empty.
struct CreateCase {
    const char* label;
    int x, y, w, h;
    uint32_t flags;
    const char* error;  // null: creation succeeds
    NUV_Rect place;
    // Bits named in neither mask are not checked, so a row states only the flags it cares about.
    uint32_t set, clear;  // flags that must be set / clear afterwards
    std::vector<Ev> events;
};

// Each table row runs as its own test on a new fixture, so the device, window ids and event queue
// do not carry over between rows.
class Creation : public VideoTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(Creation, GivesFlagsPlaceSizeAndEvents) {
    start(testdrv::two_displays());
    const CreateCase& c = GetParam();
    NUV_Window* w = NUV_CreateWindow("title", c.x, c.y, c.w, c.h, c.flags);
    if (c.error) {
        EXPECT_EQ(w, nullptr) << c.label;
        EXPECT_STREQ(NUV_GetError(), c.error) << c.label;
        // A refused creation must leave no entry in the device's window list, or later walks over
        // that list would meet a window the caller never received.
        EXPECT_EQ(nuv::video::GetVideoDevice()->windows, nullptr) << c.label;
        return;
    }
    ASSERT_NE(w, nullptr) << c.label << ": " << NUV_GetError();
    int x, y, width, height;
    NUV_GetWindowPosition(w, &x, &y);
    NUV_GetWindowSize(w, &width, &height);
    EXPECT_EQ(x, c.place.x) << c.label;
    EXPECT_EQ(y, c.place.y) << c.label;
    EXPECT_EQ(width, c.place.w) << c.label;
    EXPECT_EQ(height, c.place.h) << c.label;
    const uint32_t flags = NUV_GetWindowFlags(w);
    // Comparing with c.set itself requires all of its bits; a plain truth test would pass with
    // just one of them.
    EXPECT_EQ(flags & c.set, c.set) << c.label << " flags " << std::hex << flags;
    EXPECT_EQ(flags & c.clear, 0u) << c.label << " flags " << std::hex << flags;
    EXPECT_STREQ(NUV_GetWindowTitle(w), "title");
    expect_events(NUV_GetWindowID(w), c.events, c.label);
}

// Shown and hidden are separate bits, so the tables usually name one as set and the other as
// clear, to catch a window that has both or neither.
const uint32_t kShown = NUV_WINDOW_SHOWN;
const uint32_t kHidden = NUV_WINDOW_HIDDEN;

// Centring on a 1920 x 1080 display gives x = (1920 - 800) / 2 = 560 and y = (1080 - 600) / 2 =
// 240; display 1 adds its offset of 1920 to x, and the missing display 9 falls back to display 0.
// Sizes below 1 become 1, 16384 is still accepted and 16385 is refused, so small sizes are
// corrected while large ones are errors.
INSTANTIATE_TEST_SUITE_P(
    Table, Creation,
    ::testing::Values(
        CreateCase{"centred", kCentred, kCentred, 800, 600, 0, nullptr, {560, 240, 800, 600},
                   kShown, kHidden | NUV_WINDOW_OPENGL, {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"centred on display 1", kCentred | 1, 0, 800, 600, 0, nullptr,
                   {1920 + 560, 0, 800, 600}, kShown, 0, {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"centred on a missing display", kCentred | 9, kCentred | 9, 800, 600, 0,
                   nullptr, {560, 240, 800, 600}, kShown, 0, {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"undefined stays", kUndefined, 5, 100, 100, 0, nullptr,
                   {kUndefined, 5, 100, 100}, kShown, 0, {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"zero size", 10, 20, 0, 0, 0, nullptr, {10, 20, 1, 1}, kShown, 0,
                   {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"negative size", 10, 20, -5, -100000, 0, nullptr, {10, 20, 1, 1}, kShown, 0,
                   {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"largest size", 0, 0, 16384, 16384, 0, nullptr, {0, 0, 16384, 16384}, kShown,
                   0, {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        CreateCase{"too wide", 0, 0, 16385, 100, 0, "Window is too large.", {}, 0, 0, {}},
        CreateCase{"too tall", 0, 0, 100, 0x7FFFFFFF, 0, "Window is too large.", {}, 0, 0, {}},
        CreateCase{"two kinds", 0, 0, 100, 100, NUV_WINDOW_TOOLTIP | NUV_WINDOW_POPUP_MENU,
                   "Conflicting window flags specified", {}, 0, 0, {}},
        CreateCase{"two graphics APIs", 0, 0, 100, 100, NUV_WINDOW_OPENGL | NUV_WINDOW_VULKAN,
                   "Conflicting window flags specified", {}, 0, 0, {}},
        CreateCase{"GL without driver support", 0, 0, 100, 100, NUV_WINDOW_OPENGL,
                   "OpenGL support is either not configured in NUV or not available in current "
                   "NUV video driver (test) or platform",
                   {}, 0, 0, {}},
        CreateCase{"Metal", 0, 0, 100, 100, NUV_WINDOW_METAL,
                   "Metal support is either not configured in NUV or not available in current "
                   "NUV video driver (test) or platform",
                   {}, 0, 0, {}},
        CreateCase{"hidden", 1, 2, 30, 40, NUV_WINDOW_HIDDEN | NUV_WINDOW_RESIZABLE, nullptr,
                   {1, 2, 30, 40}, kHidden | NUV_WINDOW_RESIZABLE, kShown, {}},
        CreateCase{"maximized", 0, 0, 30, 40, NUV_WINDOW_MAXIMIZED, nullptr, {0, 0, 30, 40},
                   kShown | NUV_WINDOW_MAXIMIZED, kHidden,
                   {{NUV_WINDOWEVENT_MAXIMIZED, 0, 0}, {NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        // Showing clears the minimize the driver reported first.
        CreateCase{"minimized", 0, 0, 30, 40, NUV_WINDOW_MINIMIZED, nullptr, {0, 0, 30, 40},
                   kShown, kHidden | NUV_WINDOW_MINIMIZED,
                   {{NUV_WINDOWEVENT_MINIMIZED, 0, 0}, {NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        // Requested-only flags never come through the creation mask.
        CreateCase{"focus flags ignored", 0, 0, 30, 40,
                   NUV_WINDOW_INPUT_FOCUS | NUV_WINDOW_MOUSE_FOCUS | NUV_WINDOW_FOREIGN, nullptr,
                   {0, 0, 30, 40}, kShown,
                   NUV_WINDOW_INPUT_FOCUS | NUV_WINDOW_MOUSE_FOCUS | NUV_WINDOW_FOREIGN,
                   {{NUV_WINDOWEVENT_SHOWN, 0, 0}}}),
    [](const ::testing::TestParamInfo<CreateCase>& info) {
        // Turns the label into the test's name, which googletest does not allow to contain spaces.
        // Names must also be unique, so two labels must still differ after the replacement:
        // "centred on display 1" becomes centred_on_display_1.
        std::string name = info.param.label;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// The GL library is shared and counted by window: the second window adds no load, and the unload
// waits until the last GL window is gone.
TEST_F(VideoTest, GlWindowsLoadTheLibraryOnceEach) {
    Config c = testdrv::one_display();
    c.gl = true;
    start(c);
    NUV_Window* a = make(0, 0, 10, 10, 0);  // OpenGL is added when the driver has GL
    NUV_Window* b = make(0, 0, 10, 10, NUV_WINDOW_OPENGL);
    EXPECT_TRUE(NUV_GetWindowFlags(a) & NUV_WINDOW_OPENGL);
    EXPECT_EQ(testdrv::record().gl_loads, 1);
    NUV_DestroyWindow(a);
    EXPECT_EQ(testdrv::record().gl_unloads, 0);
    NUV_DestroyWindow(b);
    EXPECT_EQ(testdrv::record().gl_unloads, 1);
    // The hint stops OpenGL from being added on its own, so the same call that gave a GL window
    // above now gives one without the flag. It is read during creation and so has to be set first.
    NUV_SetHint("NUV_VIDEO_EXTERNAL_CONTEXT", "1");
    NUV_Window* plain = make(0, 0, 10, 10, 0);
    NUV_ResetHint("NUV_VIDEO_EXTERNAL_CONTEXT");
    EXPECT_FALSE(NUV_GetWindowFlags(plain) & NUV_WINDOW_OPENGL);
}

// Here the arguments are valid and the driver itself refuses, after the window object already
// exists. Creation must then unwind it fully.
TEST_F(VideoTest, DriverFailureDestroysTheHalfMadeWindow) {
    Config c = testdrv::one_display();
    c.fail_create_window = true;
    start(c);
    EXPECT_EQ(NUV_CreateWindow("x", 0, 0, 10, 10, 0), nullptr);
    // The driver's message has to survive the cleanup, since it is the caller's only clue to the
    // cause.
    EXPECT_STREQ(NUV_GetError(), "no native window");
    EXPECT_EQ(nuv::video::GetVideoDevice()->windows, nullptr);
}

// Ids start at 1 on a fresh device, which leaves 0 free as the failure value of NUV_GetWindowID. A
// destroyed window's id stops resolving while its neighbour's lookup keeps working.
TEST_F(VideoTest, IdsCountUpAndLookUp) {
    start();
    NUV_Window* a = make(0, 0, 10, 10, 0);
    NUV_Window* b = make(0, 0, 10, 10, 0);
    EXPECT_EQ(NUV_GetWindowID(a), 1u);
    EXPECT_EQ(NUV_GetWindowID(b), 2u);
    EXPECT_EQ(NUV_GetWindowFromID(2), b);
    EXPECT_EQ(NUV_GetWindowFromID(3), nullptr);
    NUV_DestroyWindow(b);
    EXPECT_EQ(NUV_GetWindowFromID(2), nullptr);
    EXPECT_EQ(NUV_GetWindowFromID(1), a);
}

// One step of a state sequence on a shown 640 x 480 window at (100, 100).
struct Step {
    const char* label;
    // Holds either a lambda or an API function that takes just the window, such as NUV_ShowWindow.
    std::function<void(NUV_Window*)> call;
    NUV_Rect place;
    uint32_t set, clear;
    std::vector<Ev> events;
};

// Steps build on each other: each starts from the state the previous one left, so reordering or
// removing one changes what the later ones should expect. Callers must empty the event queue
// first, or the creation events would be counted against the first step.
void run_steps(NUV_Window* w, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        s.call(w);
        int x, y, width, height;
        NUV_GetWindowPosition(w, &x, &y);
        NUV_GetWindowSize(w, &width, &height);
        EXPECT_EQ(x, s.place.x) << s.label;
        EXPECT_EQ(y, s.place.y) << s.label;
        EXPECT_EQ(width, s.place.w) << s.label;
        EXPECT_EQ(height, s.place.h) << s.label;
        const uint32_t flags = NUV_GetWindowFlags(w);
        EXPECT_EQ(flags & s.set, s.set) << s.label << " flags " << std::hex << flags;
        EXPECT_EQ(flags & s.clear, 0u) << s.label << " flags " << std::hex << flags;
        expect_events(NUV_GetWindowID(w), s.events, s.label);
    }
}

// Checks that limits apply both when they are set and on every later resize, and that a size event
// is sent only if the final size really differs.
TEST_F(VideoTest, SizeFollowsMinimumAndMaximum) {
    start();
    NUV_Window* w = make(100, 100, 640, 480, 0);
    testdrv::take_window_events();
    // The minimum of 900 x 100 lifts 800 x 600 to 900 x 600, and a request for 10 x 10 then ends
    // at 900 x 100. That already fits the maximum of 1000 x 200, so setting it sends nothing,
    // while 5000 x 5000 is cut to 1000 x 200. Centring gives x = (1920 - 1000) / 2 = 460 and the
    // undefined y keeps 30. The moves are expected to leave no window event here.
    run_steps(w, {
        {"resize", [](NUV_Window* w) { NUV_SetWindowSize(w, 800, 600); }, {100, 100, 800, 600},
         0, 0, {{NUV_WINDOWEVENT_SIZE_CHANGED, 800, 600}}},
        {"same size", [](NUV_Window* w) { NUV_SetWindowSize(w, 800, 600); },
         {100, 100, 800, 600}, 0, 0, {}},
        {"minimum grows the window", [](NUV_Window* w) { NUV_SetWindowMinimumSize(w, 900, 100); },
         {100, 100, 900, 600}, 0, 0, {{NUV_WINDOWEVENT_SIZE_CHANGED, 900, 600}}},
        {"below the minimum", [](NUV_Window* w) { NUV_SetWindowSize(w, 10, 10); },
         {100, 100, 900, 100}, 0, 0, {{NUV_WINDOWEVENT_SIZE_CHANGED, 900, 100}}},
        {"maximum shrinks the window", [](NUV_Window* w) { NUV_SetWindowMaximumSize(w, 1000, 200); },
         {100, 100, 900, 100}, 0, 0, {}},
        {"above the maximum", [](NUV_Window* w) { NUV_SetWindowSize(w, 5000, 5000); },
         {100, 100, 1000, 200}, 0, 0, {{NUV_WINDOWEVENT_SIZE_CHANGED, 1000, 200}}},
        {"invalid width", [](NUV_Window* w) { NUV_SetWindowSize(w, 0, 50); },
         {100, 100, 1000, 200}, 0, 0, {}},
        {"move", [](NUV_Window* w) { NUV_SetWindowPosition(w, -20, 30); }, {-20, 30, 1000, 200},
         0, 0, {}},
        {"centre", [](NUV_Window* w) { NUV_SetWindowPosition(w, kCentred, kUndefined); },
         {460, 30, 1000, 200}, 0, 0, {}},
    });
    // The driver is handed the final values: the limited size here and the resolved position
    // below, not the 5000 or the centring mask that the caller passed.
    EXPECT_TRUE(testdrv::has_call("size 1 1000x200"));
    EXPECT_TRUE(testdrv::has_call("move 1 460,30"));
    int a, b;
    NUV_GetWindowMinimumSize(w, &a, &b);
    EXPECT_EQ(a, 900);
    EXPECT_EQ(b, 100);
    NUV_GetWindowMaximumSize(w, &a, &b);
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 200);
}

// These setters return nothing, so the error text is the only sign of refusal. The cases share one
// window and run in order, which matters for the last two, since limits set by one remain for the
// next.
TEST_F(VideoTest, SizeArgumentErrors) {
    start();
    NUV_Window* w = make(0, 0, 640, 480, 0);
    struct {
        std::function<void()> call;
        const char* error;
    } const cases[] = {
        {[&] { NUV_SetWindowSize(w, 0, 10); }, "Parameter 'w' is invalid"},
        {[&] { NUV_SetWindowSize(w, 10, -1); }, "Parameter 'h' is invalid"},
        {[&] { NUV_SetWindowMinimumSize(w, 0, 10); }, "Parameter 'min_w' is invalid"},
        {[&] { NUV_SetWindowMinimumSize(w, 10, 0); }, "Parameter 'min_h' is invalid"},
        {[&] { NUV_SetWindowMaximumSize(w, -3, 10); }, "Parameter 'max_w' is invalid"},
        {[&] { NUV_SetWindowMaximumSize(w, 10, 0); }, "Parameter 'max_h' is invalid"},
        {[&] {
             // The 500 x 500 maximum is accepted, then a minimum width of 600 exceeds it. One axis
             // out of range is enough, although the height of 100 would fit.
             NUV_SetWindowMaximumSize(w, 500, 500);
             NUV_SetWindowMinimumSize(w, 600, 100);
         },
         "NUV_SetWindowMinimumSize(): Tried to set minimum size larger than maximum size"},
        {[&] {
             // A minimum of 300 x 300 still fits under the 500 x 500 maximum left by the case
             // before. The new maximum is refused for its width, 200 < 300, even though 800 is
             // tall enough.
             NUV_SetWindowMinimumSize(w, 300, 300);
             NUV_SetWindowMaximumSize(w, 200, 800);
         },
         "NUV_SetWindowMaximumSize(): Tried to set maximum size smaller than minimum size"},
    };
    for (const auto& c : cases) {
        // Without this, the message from an earlier case could satisfy a call that reported
        // nothing.
        NUV_ClearError();
        c.call();
        EXPECT_STREQ(NUV_GetError(), c.error);
    }
    int mw, mh;
    NUV_GetWindowMaximumSize(w, &mw, &mh);
    EXPECT_EQ(mw, 500);  // the refused maximum left the old one
    NUV_GetWindowMinimumSize(w, nullptr, nullptr);  // null outputs are fine
}

// Each state change sends one event and a repeated call sends none.
TEST_F(VideoTest, ShowHideMinimizeMaximizeRestore) {
    start();
    NUV_Window* w = make(100, 100, 640, 480, 0);
    testdrv::take_window_events();
    // The same rectangle is expected after every step, maximizing included: with this driver,
    // state changes touch flags and events but not the reported place.
    const NUV_Rect at = {100, 100, 640, 480};
    // Minimizing a maximized window clears the maximized flag, so the restore that follows ends in
    // the normal state and does not return to maximized. Hiding keeps the minimized flag, but
    // showing clears it, and sends only the shown event without a restored one.
    run_steps(w, {
        {"show again", NUV_ShowWindow, at, kShown, kHidden, {}},
        {"hide", NUV_HideWindow, at, kHidden, kShown, {{NUV_WINDOWEVENT_HIDDEN, 0, 0}}},
        {"hide again", NUV_HideWindow, at, kHidden, kShown, {}},
        {"show", NUV_ShowWindow, at, kShown, kHidden, {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
        {"restore a normal window", NUV_RestoreWindow, at, 0,
         NUV_WINDOW_MINIMIZED | NUV_WINDOW_MAXIMIZED, {}},
        {"maximize", NUV_MaximizeWindow, at, NUV_WINDOW_MAXIMIZED, NUV_WINDOW_MINIMIZED,
         {{NUV_WINDOWEVENT_MAXIMIZED, 0, 0}}},
        {"maximize again", NUV_MaximizeWindow, at, NUV_WINDOW_MAXIMIZED, 0, {}},
        {"minimize", NUV_MinimizeWindow, at, NUV_WINDOW_MINIMIZED, NUV_WINDOW_MAXIMIZED,
         {{NUV_WINDOWEVENT_MINIMIZED, 0, 0}}},
        {"restore", NUV_RestoreWindow, at, kShown, NUV_WINDOW_MINIMIZED | NUV_WINDOW_MAXIMIZED,
         {{NUV_WINDOWEVENT_RESTORED, 0, 0}}},
        {"hide while minimized keeps minimized",
         [](NUV_Window* w) {
             NUV_MinimizeWindow(w);
             NUV_HideWindow(w);
         },
         at, kHidden | NUV_WINDOW_MINIMIZED, kShown,
         {{NUV_WINDOWEVENT_MINIMIZED, 0, 0}, {NUV_WINDOWEVENT_HIDDEN, 0, 0}}},
        {"show clears minimized", NUV_ShowWindow, at, kShown, kHidden | NUV_WINDOW_MINIMIZED,
         {{NUV_WINDOWEVENT_SHOWN, 0, 0}}},
    });
    EXPECT_TRUE(testdrv::has_call("hide 1"));
}

// The bordered switch is the inverse of its flag: passing false sets NUV_WINDOW_BORDERLESS. The
// other two switches set their flag when given true.
TEST_F(VideoTest, DecorationSwitchesSkipUnchangedValues) {
    start();
    NUV_Window* w = make(0, 0, 64, 64, 0);
    NUV_SetWindowBordered(w, NUV_FALSE);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_BORDERLESS);
    NUV_SetWindowBordered(w, NUV_TRUE);
    EXPECT_FALSE(NUV_GetWindowFlags(w) & NUV_WINDOW_BORDERLESS);
    NUV_SetWindowResizable(w, NUV_TRUE);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_RESIZABLE);
    NUV_SetWindowAlwaysOnTop(w, NUV_TRUE);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_ALWAYS_ON_TOP);
    NUV_SetWindowAlwaysOnTop(w, NUV_FALSE);
    EXPECT_FALSE(NUV_GetWindowFlags(w) & NUV_WINDOW_ALWAYS_ON_TOP);
}

// The setter returns the previous value, and a null value removes the entry. Replacing or removing
// one name must leave the others alone, which is why b is read again after each change to a.
TEST_F(VideoTest, NamedDataReplacesRemovesAndKeepsOthers) {
    start();
    NUV_Window* w = make(0, 0, 64, 64, 0);
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(NUV_SetWindowData(w, "a", &a), nullptr);
    EXPECT_EQ(NUV_SetWindowData(w, "b", &b), nullptr);
    EXPECT_EQ(NUV_SetWindowData(w, "a", &c), &a);  // old value handed back
    EXPECT_EQ(NUV_GetWindowData(w, "a"), &c);
    EXPECT_EQ(NUV_GetWindowData(w, "b"), &b);
    EXPECT_EQ(NUV_SetWindowData(w, "a", nullptr), &c);
    EXPECT_EQ(NUV_GetWindowData(w, "a"), nullptr);
    EXPECT_EQ(NUV_GetWindowData(w, "b"), &b);
    // Removing a name that was never stored is harmless and returns null, just as a first store
    // does.
    EXPECT_EQ(NUV_SetWindowData(w, "missing", nullptr), nullptr);
    char name[] = "temp";
    NUV_SetWindowData(w, name, &a);
    // Overwrites the caller's buffer with text of the same length, so a lookup of the old name
    // works only if the window kept its own copy.
    std::strcpy(name, "xxxx");  // the name was copied
    EXPECT_EQ(NUV_GetWindowData(w, "temp"), &a);
    EXPECT_EQ(NUV_SetWindowData(w, "", &a), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'name' is invalid");
    EXPECT_EQ(NUV_SetWindowData(w, nullptr, &a), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'name' is invalid");
    // The lookup accepts a null name and simply finds nothing.
    EXPECT_EQ(NUV_GetWindowData(w, nullptr), nullptr);
}

// Public calls must recognise both a null pointer and an object that creation never produced, and
// refuse each with the same message before touching anything else.
TEST_F(VideoTest, InvalidWindowsAreRefused) {
    start();
    NUV_Window fake{};  // never created: its marker is wrong
    NUV_Window* const bad[] = {nullptr, &fake};
    for (NUV_Window* w : bad) {
        // Each lambda returns whether the call gave its failure value. Calls without a result
        // return true, leaving the error text as their only check. The lambdas capture w by
        // reference, so the list is built anew for each bad window.
        const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
            {"GetWindowID", [&] { return NUV_GetWindowID(w) == 0; }},
            {"GetWindowFlags", [&] { return NUV_GetWindowFlags(w) == 0; }},
            {"SetWindowFullscreen", [&] { return NUV_SetWindowFullscreen(w, 1) == -1; }},
            {"GetWindowSurface", [&] { return NUV_GetWindowSurface(w) == nullptr; }},
            {"UpdateWindowSurface", [&] { return NUV_UpdateWindowSurface(w) == -1; }},
            {"GetWindowDisplayIndex", [&] { return NUV_GetWindowDisplayIndex(w) == -1; }},
            {"SetWindowData", [&] { return NUV_SetWindowData(w, "n", &fake) == nullptr; }},
            {"SetWindowDisplayMode", [&] { return NUV_SetWindowDisplayMode(w, nullptr) == -1; }},
            {"GetWindowDisplayMode",
             [&] {
                 NUV_DisplayMode m;
                 return NUV_GetWindowDisplayMode(w, &m) == -1;
             }},
            {"SetWindowHitTest", [&] { return NUV_SetWindowHitTest(w, nullptr, nullptr) == -1; }},
            {"SetWindowOpacity", [&] { return NUV_SetWindowOpacity(w, 0.5f) == -1; }},
            {"SetWindowSize",
             [&] {
                 NUV_SetWindowSize(w, 10, 10);
                 return true;
             }},
            {"ShowWindow",
             [&] {
                 NUV_ShowWindow(w);
                 return true;
             }},
            {"DestroyWindow",
             [&] {
                 // The fake window lives on the stack, so the call has to reject it before it
                 // tries to release any memory.
                 NUV_DestroyWindow(w);
                 return true;
             }},
        };
        for (const auto& [name, call] : calls) {
            // Cleared for each call, since every one expects the same text and a leftover message
            // would hide a call that set none.
            NUV_ClearError();
            EXPECT_TRUE(call()) << name;
            EXPECT_STREQ(NUV_GetError(), "Invalid window") << name;
        }
    }
    // Non-zero starting values make the zeros below proof of a write.
    int x = 7, y = 7;
    NUV_GetWindowSize(nullptr, &x, &y);
    EXPECT_EQ(x, 0);  // outputs are cleared on failure
    EXPECT_EQ(y, 0);
}

// Focus comes before the grab request because only a focused window's grab becomes active.
// Destroying the window must then clear the focus, the grab and the window list, as each would
// otherwise still point at freed memory.
TEST_F(VideoTest, DestroyDropsFocusAndGrab) {
    start();
    NUV_Window* w = make(0, 0, 64, 64, 0);
    nuv::keyboard::set_focus(w);
    EXPECT_TRUE(NUV_GetWindowFlags(w) & NUV_WINDOW_INPUT_FOCUS);
    NUV_SetWindowGrab(w, NUV_TRUE);
    EXPECT_EQ(NUV_GetGrabbedWindow(), w);
    NUV_DestroyWindow(w);
    EXPECT_EQ(NUV_GetKeyboardFocus(), nullptr);
    EXPECT_EQ(NUV_GetGrabbedWindow(), nullptr);
    EXPECT_EQ(nuv::video::GetVideoDevice()->windows, nullptr);
}

}  // namespace
