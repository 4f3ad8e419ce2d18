// Display modes (order, duplicates, closest match, switching) and display
// geometry.
#include <algorithm>
#include <random>

#include "fixture.h"

namespace {

using testdrv::Config;
using testdrv::mode;

// Checks the list of display modes, the choice of a closest mode, mode switching and the placement
// of displays, against a test driver that records what it is asked to do. A test describes its
// displays in a Config, and start brings the video system up with it, so the Config must be
// complete before that call. Most checks then go through the public NUV functions, while some call
// nuv::video directly to add modes or displays and to switch modes. Expected orders come from
// reference_before, which is written independently of the library.
constexpr uint32_t kRGB888 = NUV_PIXELFORMAT_RGB888;
constexpr uint32_t kARGB8888 = NUV_PIXELFORMAT_ARGB8888;
constexpr uint32_t kRGB565 = NUV_PIXELFORMAT_RGB565;

// Reads the list back through the public calls, in the order an application sees. A negative count
// skips the loop and gives an empty list.
std::vector<NUV_DisplayMode> listed_modes(int display) {
    std::vector<NUV_DisplayMode> out;
    const int n = NUV_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        NUV_DisplayMode m;
        EXPECT_EQ(NUV_GetDisplayMode(display, i, &m), 0);
        out.push_back(m);
    }
    return out;
}

// Plain restatement of the order: larger w, h, depth, layout, refresh first.
bool reference_before(const NUV_DisplayMode& a, const NUV_DisplayMode& b) {
    // Tuples compare field by field, so a later field matters only when the earlier ones are
    // equal: 1280x720 at 24 bits and 30 Hz comes before 1280x720 at 16 bits and 60 Hz.
    auto key = [](const NUV_DisplayMode& m) {
        return std::make_tuple(m.w, m.h, NUV_BITSPERPIXEL(m.format), NUV_PIXELLAYOUT(m.format),
                               m.refresh_rate);
    };
    // The comparison has to be strict, as std::sort requires. It also lets the tests call two
    // modes equal when neither comes before the other.
    return key(a) > key(b);
}

TEST_F(VideoTest, ModesComeOutSortedWithoutDuplicates) {
    Config c;
    // Seven modes in mixed order, of which 1920x1080 at 60 Hz and 1280x720 at 30 Hz appear twice,
    // so five must remain.
    c.displays.push_back({"d", mode(1920, 1080),
                          {mode(1280, 720, kRGB565), mode(1920, 1080), mode(1280, 720),
                           mode(1280, 720, kRGB888, 30), mode(1920, 1080), mode(1280, 720, kRGB888, 30),
                           mode(1280, 800)}});
    start(c);
    const auto modes = listed_modes(0);
    // Stops the test on a wrong count, because the loop below uses the list's index on the five
    // expected rows.
    ASSERT_EQ(modes.size(), 5u);
    // Columns are width, height, bits per pixel and refresh rate.
    const int expected[][4] = {{1920, 1080, 24, 60}, {1280, 800, 24, 60}, {1280, 720, 24, 60},
                               {1280, 720, 24, 30},  {1280, 720, 16, 60}};
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].w, expected[i][0]) << i;
        EXPECT_EQ(modes[i].h, expected[i][1]) << i;
        EXPECT_EQ(int(NUV_BITSPERPIXEL(modes[i].format)), expected[i][2]) << i;
        EXPECT_EQ(modes[i].refresh_rate, expected[i][3]) << i;
    }
}

TEST_F(VideoTest, RandomModeSetsMatchReferenceOrderAndDedup) {
    start();
    // Points into the device's own display array; the test adds and removes modes only, not
    // displays.
    VideoDisplay* display = &nuv::video::GetVideoDevice()->displays[0];
    const uint32_t formats[] = {kRGB888, kARGB8888, kRGB565};
    // Fixed, and printed with failures together with the iteration, so that a failing set can be
    // produced again.
    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    for (int iteration = 0; iteration < 20; ++iteration) {
        // Empties the list, since the counts below assume that an iteration starts with no modes.
        nuv::video::ResetDisplayModes(0);
        std::vector<NUV_DisplayMode> unique;
        for (int i = 0; i < 60; ++i) {  // more than one growth step of the array
            // There are 4 * 3 * 3 * 3 = 108 possible modes, so 60 draws nearly always repeat some
            // and both results of AddDisplayMode are exercised.
            NUV_DisplayMode m = mode(640 + 320 * int(rng() % 4), 480 + 240 * int(rng() % 3),
                                     formats[rng() % 3], int(rng() % 3) * 30);
            // A mode is new if it ties with none of those kept so far, judged by the reference
            // order and not by the library's own comparison.
            const bool fresh = std::none_of(unique.begin(), unique.end(), [&](const NUV_DisplayMode& u) {
                return !reference_before(u, m) && !reference_before(m, u);
            });
            // The return value must tell a mode that was added from a duplicate that was refused.
            EXPECT_EQ(nuv::video::AddDisplayMode(display, &m), fresh) << "seed " << seed << " it " << iteration;
            if (fresh) unique.push_back(m);
        }
        // The reference list was filled in drawing order and is sorted only now, while the
        // library's list must already be in order.
        std::sort(unique.begin(), unique.end(), reference_before);
        // Must hold before the loop, which reads display_modes up to the size of the reference
        // list.
        ASSERT_EQ(display->num_display_modes, int(unique.size())) << "seed " << seed << " it " << iteration;
        for (size_t i = 0; i < unique.size(); ++i) {
            const NUV_DisplayMode& got = display->display_modes[i];
            EXPECT_TRUE(!reference_before(got, unique[i]) && !reference_before(unique[i], got))
                << "seed " << seed << " it " << iteration << " index " << i;
        }
    }
}

// In wanted, a zero format or refresh rate means that any will do. expected is read only when
// found is true.
struct ClosestCase {
    NUV_DisplayMode wanted;
    bool found;
    NUV_DisplayMode expected;
};

class ClosestMode : public VideoTest, public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ClosestMode, PicksTheSmallestModeThatFits) {
    Config c;
    // Two refresh rates at 1920x1080 and two formats at 1280x720 let the table ask for either one
    // of a pair.
    c.displays.push_back({"d", mode(1920, 1080, kRGB888, 60),
                          {mode(1920, 1080, kRGB888, 60), mode(1920, 1080, kRGB888, 30),
                           mode(1280, 720, kRGB888, 60), mode(1280, 720, kRGB565, 60),
                           mode(640, 480, kRGB888, 60)}});
    start(c);
    const ClosestCase& k = GetParam();
    NUV_DisplayMode got{};
    // On success the call returns the caller's own pointer, here &got, and on failure null.
    NUV_DisplayMode* result = NUV_GetClosestDisplayMode(0, &k.wanted, &got);
    if (!k.found) {
        EXPECT_EQ(result, nullptr);
        return;
    }
    ASSERT_EQ(result, &got);
    EXPECT_EQ(got.w, k.expected.w);
    EXPECT_EQ(got.h, k.expected.h);
    EXPECT_EQ(got.format, k.expected.format);
    EXPECT_EQ(got.refresh_rate, k.expected.refresh_rate);
}

// A mode fits only if both sides are large enough. For 800x600, 640x480 is too small and 1280x720
// is the smallest that fits. For 1280x1000, 1280x720 is wide enough but too low, so 1920x1080 is
// taken. 1920x1200 finds nothing, because no mode has 1200 lines. A request for RGB565 or 30 Hz
// gets that variant instead of the one chosen when the field is zero.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosestMode,
    ::testing::Values(
        ClosestCase{mode(800, 600, 0, 0), true, mode(1280, 720, kRGB888, 60)},
        ClosestCase{mode(640, 480, 0, 0), true, mode(640, 480, kRGB888, 60)},
        ClosestCase{mode(1280, 720, kRGB565, 0), true, mode(1280, 720, kRGB565, 60)},
        ClosestCase{mode(1920, 1080, 0, 30), true, mode(1920, 1080, kRGB888, 30)},
        ClosestCase{mode(1920, 1080, 0, 0), true, mode(1920, 1080, kRGB888, 60)},
        ClosestCase{mode(1280, 1000, 0, 0), true, mode(1920, 1080, kRGB888, 60)},
        ClosestCase{mode(2560, 1440, 0, 0), false, {}},
        ClosestCase{mode(1920, 1200, 0, 0), false, {}}));

TEST_F(VideoTest, ClosestModeFillsZeroFieldsAndChecksArguments) {
    Config c;
    // Neither the display's mode nor its desktop mode has a format or a refresh rate, so the
    // format can't be filled in from them.
    c.displays.push_back({"d", mode(1024, 768, 0, 0), {mode(0, 0, 0, 0)}});
    start(c);
    NUV_DisplayMode got{};
    // With nothing asked for and nothing known, the fallback must be 640x480 in RGB888.
    const NUV_DisplayMode wanted = mode(0, 0, 0, 0);
    ASSERT_NE(NUV_GetClosestDisplayMode(0, &wanted, &got), nullptr);
    EXPECT_EQ(got.format, uint32_t(NUV_PIXELFORMAT_RGB888));
    EXPECT_EQ(got.w, 640);
    EXPECT_EQ(got.h, 480);
    EXPECT_EQ(NUV_GetClosestDisplayMode(0, nullptr, &got), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'mode/closest' is invalid");
    EXPECT_EQ(NUV_GetClosestDisplayMode(0, &wanted, nullptr), nullptr);
    EXPECT_EQ(NUV_GetClosestDisplayMode(1, &wanted, &got), nullptr);
    // The range is built from the number of displays, and with a single one both ends are 0.
    EXPECT_STREQ(NUV_GetError(), "displayIndex must be in the range 0 - 0");
}

TEST_F(VideoTest, IndexErrorsNameTheirRanges) {
    start(testdrv::two_displays());
    NUV_DisplayMode m;
    NUV_Rect r;
    // Display 0 has five modes, so 5 is the first index past the end.
    EXPECT_EQ(NUV_GetDisplayMode(0, 5, &m), -1);
    EXPECT_STREQ(NUV_GetError(), "index must be in the range of 0 - 4");
    EXPECT_EQ(NUV_GetDisplayMode(0, -1, &m), -1);
    EXPECT_EQ(NUV_GetDisplayBounds(2, &r), -1);
    EXPECT_STREQ(NUV_GetError(), "displayIndex must be in the range 0 - 1");
    EXPECT_EQ(NUV_GetDisplayBounds(-1, &r), -1);
    EXPECT_EQ(NUV_GetDisplayBounds(0, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'rect' is invalid");
    EXPECT_EQ(NUV_GetDisplayUsableBounds(0, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'rect' is invalid");
    EXPECT_STREQ(NUV_GetDisplayName(0), "main");
    EXPECT_STREQ(NUV_GetDisplayName(1), "1");  // unnamed displays get their index
    EXPECT_EQ(NUV_GetNumVideoDisplays(), 2);
    float d, h, v;
    EXPECT_EQ(NUV_GetDisplayDPI(0, &d, &h, &v), -1);
    EXPECT_STREQ(NUV_GetError(), "That operation is not supported");
}

TEST_F(VideoTest, DisplaysSitInARowAndPointsFindTheNearest) {
    start(testdrv::two_displays());
    NUV_Rect b;
    ASSERT_EQ(NUV_GetDisplayBounds(1, &b), 0);
    // Display 1 starts where the 1920 pixels of display 0 end.
    EXPECT_EQ(b.x, 1920);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.w, 1920);
    EXPECT_EQ(b.h, 1080);
    // The right edge is exclusive: x = 1919 belongs to display 0 and x = 1920 to display 1. Points
    // outside both go to the nearer one, so (5000, 100), beyond the right end at 3840, gives 1,
    // and (1000, 5000), below the row, gives 0.
    struct {
        NUV_Point p;
        int display;
    } const points[] = {{{3000, 100}, 1}, {{5000, 100}, 1}, {{100, 100}, 0},   {{-500, -500}, 0},
                        {{1919, 0}, 0},   {{1920, 0}, 1},   {{1920, 5000}, 1}, {{1000, 5000}, 0}};
    for (const auto& c : points) {
        EXPECT_EQ(NUV_GetPointDisplayIndex(&c.p), c.display) << c.p.x << "," << c.p.y;
    }
    // A rectangle counts by its centre.
    const NUV_Rect straddling = {1500, 0, 1000, 100};  // centre 2000
    EXPECT_EQ(NUV_GetRectDisplayIndex(&straddling), 1);
    EXPECT_EQ(NUV_GetRectDisplayIndex(nullptr), -1);
    EXPECT_EQ(NUV_GetPointDisplayIndex(nullptr), -1);
}

TEST_F(VideoTest, UsableBoundsHintNeedsAllFourNumbers) {
    start(testdrv::two_displays());
    NUV_Rect r;
    // The numbers are x, y, width and height.
    NUV_SetHint("NUV_DISPLAY_USABLE_BOUNDS", "10,20,300,400");
    ASSERT_EQ(NUV_GetDisplayUsableBounds(0, &r), 0);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.w, 300);
    EXPECT_EQ(r.h, 400);
    ASSERT_EQ(NUV_GetDisplayUsableBounds(1, &r), 0);  // display 0 only
    EXPECT_EQ(r.x, 1920);
    // With one number missing the whole hint is ignored. The result is the display's own area, x =
    // 0 and width 1920, not a mix with the 10 and 20 that could be read.
    NUV_SetHint("NUV_DISPLAY_USABLE_BOUNDS", "10,20,300");
    ASSERT_EQ(NUV_GetDisplayUsableBounds(0, &r), 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 1920);
    // Hints are global, so this one is cleared before other code asks for usable bounds.
    NUV_ResetHint("NUV_DISPLAY_USABLE_BOUNDS");
}

TEST_F(VideoTest, ModeSwitchUsesClosestModeAndSkipsNoChange) {
    start();
    VideoDisplay* display = &nuv::video::GetVideoDevice()->displays[0];
    // The zero format and refresh rate are left for the closest-mode search to fill in.
    const NUV_DisplayMode wanted = mode(800, 600, 0, 0);
    ASSERT_EQ(nuv::video::SetDisplayModeForDisplay(display, &wanted), 0);
    // The driver's record shows that it was really called, and called once.
    ASSERT_EQ(testdrv::record().mode_switches.size(), 1u);
    EXPECT_EQ(testdrv::record().mode_switches[0].w, 800);
    NUV_DisplayMode current;
    NUV_GetCurrentDisplayMode(0, &current);
    EXPECT_EQ(current.w, 800);
    ASSERT_EQ(nuv::video::SetDisplayModeForDisplay(display, &wanted), 0);  // same mode: no call
    EXPECT_EQ(testdrv::record().mode_switches.size(), 1u);
    // A null mode stands for the desktop mode, 1920 wide here.
    ASSERT_EQ(nuv::video::SetDisplayModeForDisplay(display, nullptr), 0);  // back to the desktop
    NUV_GetCurrentDisplayMode(0, &current);
    EXPECT_EQ(current.w, 1920);
    const NUV_DisplayMode huge = mode(4000, 3000, 0, 0);
    // The search finds no mode this large, so the switch fails and the message repeats the
    // requested size.
    EXPECT_EQ(nuv::video::SetDisplayModeForDisplay(display, &huge), -1);
    EXPECT_STREQ(NUV_GetError(), "No video mode large enough for 4000x3000");
}

TEST_F(VideoTest, ModeSwitchFailuresAndQuirk) {
    Config c = testdrv::one_display();
    // Must be set before start, which builds the driver from this Config.
    c.mode_switching = false;
    start(c);
    VideoDisplay* display = &nuv::video::GetVideoDevice()->displays[0];
    const NUV_DisplayMode wanted = mode(800, 600, 0, 0);
    EXPECT_EQ(nuv::video::SetDisplayModeForDisplay(display, &wanted), -1);
    EXPECT_STREQ(NUV_GetError(), "NUV video driver doesn't support changing display mode");
    // With this quirk a switch reports success without reaching the driver that refused it above.
    // The current mode stays at 1920, as checked below.
    nuv::video::GetVideoDevice()->quirk_flags = kQuirkDisableDisplayModeSwitching;
    EXPECT_EQ(nuv::video::SetDisplayModeForDisplay(display, &wanted), 0);
    NUV_DisplayMode current;
    NUV_GetCurrentDisplayMode(0, &current);
    EXPECT_EQ(current.w, 1920);
}

TEST_F(VideoTest, DisplaysAddedLaterAnnounceThemselves) {
    start();
    VideoDisplay extra{};
    // The name field is a plain char pointer, hence the cast; a string literal must not be written
    // to.
    extra.name = const_cast<char*>("late");
    extra.desktop_mode = extra.current_mode = mode(800, 600);
    // Returns the index of the new display. The second argument asks for the connected event that
    // is read next.
    EXPECT_EQ(nuv::video::AddVideoDisplay(&extra, true), 1);
    NUV_Event e;
    // Takes one event off the queue and looks at display events only, so the second call below
    // finds the disconnect and not this one again.
    ASSERT_EQ(NUV_PeepEvents(&e, 1, NUV_GETEVENT, NUV_DISPLAYEVENT, NUV_DISPLAYEVENT), 1);
    EXPECT_EQ(e.display.event, NUV_DISPLAYEVENT_CONNECTED);
    EXPECT_EQ(e.display.display, 1u);
    nuv::video::DelVideoDisplay(0);
    ASSERT_EQ(NUV_PeepEvents(&e, 1, NUV_GETEVENT, NUV_DISPLAYEVENT, NUV_DISPLAYEVENT), 1);
    EXPECT_EQ(e.display.event, NUV_DISPLAYEVENT_DISCONNECTED);
    EXPECT_EQ(NUV_GetNumVideoDisplays(), 1);
    // Removing display 0 moves the later one down, so "late" goes from index 1 to 0. An index kept
    // from before the removal no longer fits.
    EXPECT_STREQ(NUV_GetDisplayName(0), "late");
    nuv::video::DelVideoDisplay(7);  // outside the list: nothing
    EXPECT_EQ(NUV_GetNumVideoDisplays(), 1);
}

}  // namespace

namespace {

TEST_F(VideoTest, ModesAreAskedForOnceOnFirstNeed) {
    Config c = testdrv::one_display();
    // Makes the driver hold back its modes until it is asked, so that the queries can be counted.
    c.lazy_modes = true;
    c.displays[0].modes.push_back(mode(1920, 1080));  // a duplicate the driver reports
    start(c);
    // Starting up must not ask for modes yet.
    EXPECT_EQ(testdrv::record().mode_queries, 0);
    EXPECT_EQ(NUV_GetNumDisplayModes(0), 5);
    // The second call must be served from the stored list, so the query count below stays at 1.
    // The duplicate has been dropped too, leaving five.
    EXPECT_EQ(NUV_GetNumDisplayModes(0), 5);
    EXPECT_EQ(testdrv::record().mode_queries, 1);
    NUV_DisplayMode first;
    ASSERT_EQ(NUV_GetDisplayMode(0, 0, &first), 0);
    // The largest mode comes first, so modes fetched late are sorted like the others.
    EXPECT_EQ(first.w, 1920);
}

}  // namespace
