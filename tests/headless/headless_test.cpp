// The dummy and offscreen drivers: how they are chosen, their display and
// window surfaces, and the frames they dump, read back with our loader and
// with ImageMagick and Pillow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "NUV_hints.h"
#include "NUV_init.h"
#include "NUV_main.h"
#include "NUV_video.h"
#include "bmp/bmp_support.h"
#include "video/video_internal.h"

namespace {

using bmptest::Rgba;

// Frames each driver has dumped in this process: the counters are never
// reset, so every test that dumps adds to them.
int g_frames_dumped[2] = {0, 0};

// One row per driver, so that a test can loop over both with the texts that differ kept out of its
// body. The tallies are separate because each driver numbers its own frames.
struct Driver {
    const char* name;
    const char* save_env;
    // The exact error text expected when an update reaches the driver for a window that has no
    // framebuffer.
    const char* missing_error;
    int counter;  // index into g_frames_dumped
};
const Driver kDummy = {"dummy", "NUV_VIDEO_DUMMY_SAVE_FRAMES",
                       "Couldn't find dummy surface for window", 0};
const Driver kOffscreen = {"offscreen", "NUV_VIDEO_OFFSCREEN_SAVE_FRAMES",
                           "Couldn't find offscreen surface for window", 1};

// The tests change process-wide state: environment variables, hints and the current directory. The
// fixture puts it back around each test, so a test may leave early on a failed assertion without
// spoiling the next one.
class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        NUV_SetMainReady();
        // Values inherited from the shell could otherwise pick the driver or switch the dumps on.
        unsetenv("NUV_VIDEODRIVER");
        unsetenv(kDummy.save_env);
        unsetenv(kOffscreen.save_env);
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        old_cwd_ = cwd;
    }
    void TearDown() override {
        NUV_VideoQuit();
        NUV_Quit();
        unsetenv(kDummy.save_env);
        unsetenv(kOffscreen.save_env);
        // FailedDumpDoesNotFailTheUpdate ends inside a folder it has deleted. Without this step
        // the getcwd in the next SetUp would fail.
        ASSERT_EQ(0, chdir(old_cwd_.c_str()));
    }
    // The dummy driver starts only when the hint names it, even if it is asked for by name, so the
    // hint is set first. In the loops over both drivers that hint still says dummy when offscreen
    // starts, and the explicit name has to win over it; the last assertion checks this. A failed
    // assertion here returns from start only, not from the calling test.
    void start(const Driver& d) {
        if (d.counter == 0) NUV_SetHint("NUV_VIDEODRIVER", "dummy");
        ASSERT_EQ(0, NUV_VideoInit(d.name)) << NUV_GetError();
        ASSERT_STREQ(d.name, NUV_GetCurrentVideoDriver());
    }
    // An empty folder of its own becomes the current directory.
    std::string enter_fresh_dir(const std::string& name) {
        const std::string dir = bmptest::scratch_path(name);
        // Frames left by an earlier run would show up in the listing, so the folder is rebuilt
        // each time. The path stands between single quotes for the shell and must not contain one
        // itself.
        bmptest::run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
        // The ASSERT macros return without a value, which a function returning a string cannot do,
        // hence EXPECT.
        EXPECT_EQ(0, chdir(dir.c_str()));
        return dir;
    }
    std::string old_cwd_;
};

struct ChoiceCase {
    const char* hint;  // null: unset
    const char* asked;
    const char* chosen;  // null: initialization fails
    // Compared only when chosen is null; rows that succeed leave it empty.
    const char* error;
};

TEST_F(Headless, DriverChoice) {
    // The hint has to be exactly dummy for that driver: DUMMY is refused for its case, and
    // foo,dummy is taken as one name, not as a list. A name passed as the argument is matched
    // without regard to case, so OffScreen finds offscreen.
    const ChoiceCase cases[] = {
        {"dummy", nullptr, "dummy", ""},
        {"dummy", "dummy", "dummy", ""},
        {"DUMMY", nullptr, nullptr, "DUMMY not available"},
        {"foo,dummy", nullptr, nullptr, "foo,dummy not available"},
        // The automatic walk never ends at the dummy driver.
        {nullptr, nullptr, "offscreen", ""},
        {nullptr, "dummy", nullptr, "dummy not available"},
        {nullptr, "offscreen", "offscreen", ""},
        {nullptr, "OffScreen", "offscreen", ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string("hint ") + (c.hint ? c.hint : "(none)") + ", asked " +
                     (c.asked ? c.asked : "(none)"));
        // A row without a hint must not inherit the one before it: the automatic row would
        // otherwise still see foo,dummy.
        NUV_ResetHints();
        if (c.hint) NUV_SetHint("NUV_VIDEODRIVER", c.hint);
        const int status = NUV_VideoInit(c.asked);
        if (c.chosen) {
            ASSERT_EQ(0, status) << NUV_GetError();
            EXPECT_STREQ(c.chosen, NUV_GetCurrentVideoDriver());
        } else {
            EXPECT_EQ(-1, status);
            EXPECT_STREQ(c.error, NUV_GetError());
        }
        NUV_VideoQuit();
    }
}

TEST_F(Headless, DisplayModes) {
    for (const Driver* d : {&kDummy, &kOffscreen}) {
        SCOPED_TRACE(d->name);
        start(*d);
        ASSERT_EQ(1, NUV_GetNumVideoDisplays());
        ASSERT_EQ(1, NUV_GetNumDisplayModes(0));
        NUV_DisplayMode listed{}, desktop{}, current{};
        ASSERT_EQ(0, NUV_GetDisplayMode(0, 0, &listed));
        ASSERT_EQ(0, NUV_GetDesktopDisplayMode(0, &desktop));
        ASSERT_EQ(0, NUV_GetCurrentDisplayMode(0, &current));
        // Desktop and current mode are the same for both drivers; the listed mode is where they
        // differ.
        for (const NUV_DisplayMode* m : {&desktop, &current}) {
            EXPECT_EQ(uint32_t(NUV_PIXELFORMAT_RGB888), m->format);
            EXPECT_EQ(1024, m->w);
            EXPECT_EQ(768, m->h);
            EXPECT_EQ(0, m->refresh_rate);
        }
        // The dummy driver lists its real mode, while offscreen's single listed mode is all zeros
        // although its desktop is 1024 by 768.
        if (d == &kDummy) {
            EXPECT_EQ(uint32_t(NUV_PIXELFORMAT_RGB888), listed.format);
            EXPECT_EQ(1024, listed.w);
            EXPECT_EQ(768, listed.h);
        } else {
            EXPECT_EQ(0u, listed.format);
            EXPECT_EQ(0, listed.w);
            EXPECT_EQ(0, listed.h);
        }
        NUV_VideoQuit();
    }
}

TEST_F(Headless, WindowSurfaceFollowsTheSize) {
    for (const Driver* d : {&kDummy, &kOffscreen}) {
        SCOPED_TRACE(d->name);
        // A first start leaves the hint and other process-wide records.
        start(*d);
        NUV_VideoQuit();
        // Taken after one full start and stop, so that whatever outlives a shutdown is already in
        // the number. The second round then has to come back to exactly this value.
        const int allocations = NUV_GetNumAllocations();
        start(*d);
        NUV_Window* window = NUV_CreateWindow("s", 10, 20, 640, 480, 0);
        ASSERT_NE(nullptr, window) << NUV_GetError();
        NUV_Surface* surface = NUV_GetWindowSurface(window);
        ASSERT_NE(nullptr, surface) << NUV_GetError();
        EXPECT_EQ(uint32_t(NUV_PIXELFORMAT_RGB888), surface->format->format);
        EXPECT_EQ(640, surface->w);
        EXPECT_EQ(480, surface->h);
        // 640 pixels of 4 bytes each give 2560 bytes, so the rows carry no padding.
        EXPECT_EQ(2560, surface->pitch);
        // Both drivers attach their framebuffer to the window under this same key. The window
        // surface has no pixels of its own but points into that framebuffer, which the pixel
        // comparison proves.
        auto* backing = static_cast<NUV_Surface*>(NUV_GetWindowData(window, "_NUV_DummySurface"));
        ASSERT_NE(nullptr, backing);
        EXPECT_EQ(backing->pixels, surface->pixels);

        NUV_SetWindowSize(window, 320, 200);
        // The surface and the framebuffer belong to one window size. After a resize both have to
        // be fetched again, as the old pointers may no longer be used.
        surface = NUV_GetWindowSurface(window);
        ASSERT_NE(nullptr, surface) << NUV_GetError();
        EXPECT_EQ(320, surface->w);
        EXPECT_EQ(200, surface->h);
        backing = static_cast<NUV_Surface*>(NUV_GetWindowData(window, "_NUV_DummySurface"));
        ASSERT_NE(nullptr, backing);
        EXPECT_EQ(320, backing->w);
        EXPECT_EQ(backing->pixels, surface->pixels);
        NUV_DestroyWindow(window);
        NUV_VideoQuit();
        // Neither framebuffer outlived its window.
        EXPECT_EQ(allocations, NUV_GetNumAllocations());
    }
}

TEST_F(Headless, OffscreenWindowAtUndefinedPositionSitsAtOrigin) {
    start(kOffscreen);
    NUV_Window* window =
        NUV_CreateWindow("p", NUV_WINDOWPOS_UNDEFINED, NUV_WINDOWPOS_UNDEFINED, 50, 40, 0);
    ASSERT_NE(nullptr, window) << NUV_GetError();
    // Starting from -1 makes the test fail if the call leaves the outputs untouched.
    int x = -1, y = -1;
    NUV_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    NUV_DestroyWindow(window);
}

TEST_F(Headless, UpdateWithoutFramebufferFails) {
    for (const Driver* d : {&kDummy, &kOffscreen}) {
        SCOPED_TRACE(d->name);
        start(*d);
        NUV_Window* window = NUV_CreateWindow("u", 0, 0, 8, 8, 0);
        ASSERT_NE(nullptr, window) << NUV_GetError();
        VideoDevice* dev = nuv::video::GetVideoDevice();
        ASSERT_NE(nullptr, dev->UpdateWindowFramebuffer);
        // The window surface was never asked for, so the window has no framebuffer yet. Calling
        // through the device table reaches the driver's own check directly.
        EXPECT_EQ(-1, dev->UpdateWindowFramebuffer(dev, window, nullptr, 0));
        EXPECT_STREQ(d->missing_error, NUV_GetError());
        NUV_DestroyWindow(window);
        NUV_VideoQuit();
    }
}

// Fills the window surface with seeded random pixels and returns them as
// RGBA (the surface is RGB888: no alpha).
Rgba draw_random(NUV_Surface* surface, uint32_t seed) {
    // The generator's sequence is fixed by the standard, so a seed gives the same picture on every
    // platform.
    std::mt19937 rng(seed);
    Rgba out{surface->w, surface->h, {}};
    for (int y = 0; y < surface->h; ++y) {
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            // The top byte is unused in RGB888 and is kept at zero. A value of 0xA1B2C3 is
            // recorded in out as A1, B2, C3 and an alpha of 255.
            const uint32_t v = rng() & 0xFFFFFF;
            row[x] = v;
            out.px.insert(out.px.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255});
        }
    }
    // A filled rectangle on top, drawn through the library.
    NUV_Rect r{1, 1, 3, 2};
    // The rectangle covers columns 1 to 3 and rows 1 to 2, and the loops below repeat it in the
    // expected copy. The surface must therefore be at least 4 by 3 pixels; the smallest one drawn
    // here is 6 by 4.
    NUV_FillRect(surface, &r, 0x00123456);
    for (int y = 1; y < 3; ++y) {
        for (int x = 1; x < 4; ++x) {
            // Four bytes per pixel: in a picture 9 wide, column 1 of row 1 starts at 4 * (9 + 1) =
            // 40.
            uint8_t* p = &out.px[size_t(4 * (y * out.w + x))];
            p[0] = 0x12, p[1] = 0x34, p[2] = 0x56;
        }
    }
    return out;
}

// Frame 7 of window 1 gives NUV_window1-00000007.bmp; the precision pads the number with zeros to
// eight digits.
std::string frame_name(uint32_t window_id, int frame) {
    char name[128];
    std::snprintf(name, sizeof name, "NUV_window%u-%8.8d.bmp", window_id, frame);
    return name;
}

// Returns each name in the folder whatever its extension, so a stray file also breaks the
// comparison with the expected set.
std::set<std::string> bmp_files_in(const std::string& dir) {
    std::set<std::string> names;
    // The listing is written next to the folder, not into it, or it would list itself.
    const std::string list = dir + ".list";
    bmptest::run("ls '" + dir + "' > '" + list + "'");
    const bmptest::Bytes text = bmptest::read_file(list);
    std::string line;
    for (uint8_t c : text) {
        if (c == '\n') {
            if (!line.empty()) names.insert(line);
            line.clear();
        } else {
            line += char(c);
        }
    }
    return names;
}

// Checks one dumped file against the pixels that were drawn, first with our loader, then with
// whichever outside decoders are present. Those guard against a writer and a loader that share the
// same mistake. The comparison yields an empty string when the pictures match.
void expect_frame(const std::string& path, const Rgba& drawn) {
    SCOPED_TRACE(path);
    NUV_Surface* loaded = NUV_LoadBMP(path.c_str());
    ASSERT_NE(nullptr, loaded) << NUV_GetError();
    EXPECT_EQ("", bmptest::compare(drawn, bmptest::surface_rgba(loaded)));
    NUV_FreeSurface(loaded);
    std::string why;
    if (bmptest::have_magick()) {
        Rgba magick;
        ASSERT_TRUE(bmptest::magick_decode(path, magick, why)) << why;
        EXPECT_EQ("", bmptest::compare(drawn, magick)) << "ImageMagick";
    }
    if (bmptest::have_pillow()) {
        Rgba pillow;
        ASSERT_TRUE(bmptest::pillow_decode(path, pillow, why)) << why;
        EXPECT_EQ("", bmptest::compare(drawn, pillow)) << "Pillow";
    }
}

TEST_F(Headless, FramesAreDumpedWithTheirPixels) {
    for (const Driver* d : {&kDummy, &kOffscreen}) {
        SCOPED_TRACE(d->name);
        const std::string dir = enter_fresh_dir(std::string("frames_") + d->name);
        setenv(d->save_env, "", 1);  // any value, even empty, turns dumps on
        start(*d);
        NUV_Window* a = NUV_CreateWindow("a", 0, 0, 9, 5, 0);
        NUV_Window* b = NUV_CreateWindow("b", 0, 0, 6, 4, 0);
        ASSERT_NE(nullptr, a) << NUV_GetError();
        ASSERT_NE(nullptr, b) << NUV_GetError();
        // Three frames of a, then one of b: numbering runs across windows.
        std::vector<std::pair<std::string, Rgba>> expected;
        for (int i = 0; i < 4; ++i) {
            NUV_Window* w = i < 3 ? a : b;
            NUV_Surface* surface = NUV_GetWindowSurface(w);
            ASSERT_NE(nullptr, surface) << NUV_GetError();
            // Each frame has its own seed, 100 to 103, so a picture saved under another frame's
            // name is noticed.
            const Rgba drawn = draw_random(surface, 100 + uint32_t(i));
            ASSERT_EQ(0, NUV_UpdateWindowSurface(w)) << NUV_GetError();
            // Numbers start at 1 and go on from earlier tests in the process, so the name comes
            // from the running tally and not from i.
            const int frame = ++g_frames_dumped[d->counter];
            expected.emplace_back(frame_name(NUV_GetWindowID(w), frame), drawn);
        }
        std::set<std::string> want;
        for (const auto& e : expected) want.insert(e.first);
        // Comparing whole sets catches missing frames as well as extra ones.
        EXPECT_EQ(want, bmp_files_in(dir));
        for (const auto& e : expected) expect_frame(dir + "/" + e.first, e.second);
        NUV_DestroyWindow(a);
        NUV_DestroyWindow(b);
        NUV_VideoQuit();
        unsetenv(d->save_env);
    }
}

TEST_F(Headless, NoDumpsWithoutTheVariable) {
    const std::string dir = enter_fresh_dir("frames_off");
    NUV_SetHint("NUV_VIDEO_DUMMY_SAVE_FRAMES", "1");  // a hint is not the switch
    start(kDummy);
    NUV_Window* window = NUV_CreateWindow("n", 0, 0, 4, 4, 0);
    ASSERT_NE(nullptr, window) << NUV_GetError();
    // The update needs a framebuffer, and asking for the surface creates it. The tally of dumped
    // frames stays as it is, since no dump is made.
    ASSERT_NE(nullptr, NUV_GetWindowSurface(window));
    ASSERT_EQ(0, NUV_UpdateWindowSurface(window)) << NUV_GetError();
    EXPECT_TRUE(bmp_files_in(dir).empty());
    NUV_DestroyWindow(window);
}

TEST_F(Headless, FailedDumpDoesNotFailTheUpdate) {
    // The current directory vanishes, so the frame file cannot be opened.
    const std::string dir = enter_fresh_dir("frames_gone");
    // This works only because enter_fresh_dir has just made the folder empty.
    ASSERT_EQ(0, rmdir(dir.c_str()));
    setenv(kDummy.save_env, "1", 1);
    start(kDummy);
    NUV_Window* window = NUV_CreateWindow("g", 0, 0, 4, 4, 0);
    ASSERT_NE(nullptr, window) << NUV_GetError();
    ASSERT_NE(nullptr, NUV_GetWindowSurface(window));
    EXPECT_EQ(0, NUV_UpdateWindowSurface(window));
    ++g_frames_dumped[kDummy.counter];  // the number was used all the same
    NUV_DestroyWindow(window);
}

}  // namespace
