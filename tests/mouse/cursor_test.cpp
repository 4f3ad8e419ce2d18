// Cursors: the list, current and default cursor, showing and hiding, and
// creation from 1-bit masks and colour surfaces (stand-in surfaces).
#include <random>

#include "events/mouse_surface_link.h"
#include "mouse/mouse_fixture.h"

namespace mouse = nuv::mouse;

namespace {

// Passed around as an NUV_Surface pointer though it is a different type. That works only while the
// code under test reaches surfaces through the functions in kFakeSurfaces, which cast the pointer
// back.
struct FakeSurface {
    int w = 0, h = 0;
    // The answer to the link's format question; false makes the cursor code ask for a converted
    // copy.
    bool argb = true;
    std::vector<uint32_t> pixels;
    NUV_Surface* handle() { return reinterpret_cast<NUV_Surface*>(this); }
    static FakeSurface* of(NUV_Surface* s) { return reinterpret_cast<FakeSurface*>(s); }
};

// Goes up when the link creates or converts a surface and down when it frees one, so TearDown can
// find leaks by comparing it with 0.
int g_live_surfaces = 0;
std::vector<uint32_t> g_cursor_pixels;  // what the driver was given
int g_cursor_w = 0;

// The entries are matched to the fields of SurfaceLink by position: create, size, pixels with
// pitch, format test, conversion, free. Their order must follow the declaration.
const mouse::SurfaceLink kFakeSurfaces = {
    [](int w, int h) {
        auto* s = new FakeSurface;
        s->w = w;
        s->h = h;
        // Filled with a value that is none of the three colours a bitmap cursor can have, so a
        // pixel left unwritten fails the comparison.
        s->pixels.assign(static_cast<size_t>(w) * h, 0xDEADBEEF);
        ++g_live_surfaces;
        return s->handle();
    },
    [](NUV_Surface* s, int* w, int* h) {
        *w = FakeSurface::of(s)->w;
        *h = FakeSurface::of(s)->h;
    },
    [](NUV_Surface* s, int* pitch) {
        *pitch = FakeSurface::of(s)->w * 4;
        // The pointer leads into the vector and stays valid because pixels isn't resized after
        // creation. The pitch is in bytes: a width of 16 gives 64.
        return FakeSurface::of(s)->pixels.data();
    },
    [](NUV_Surface* s) { return FakeSurface::of(s)->argb; },
    [](NUV_Surface* s) {
        // Conversion returns a new surface at another address and leaves the source alone, so the
        // copy has to be freed separately and is counted.
        auto* copy = new FakeSurface(*FakeSurface::of(s));
        copy->argb = true;
        ++g_live_surfaces;
        return copy->handle();
    },
    [](NUV_Surface* s) {
        --g_live_surfaces;
        delete FakeSurface::of(s);
    },
};

class CursorTest : public MouseTest {
protected:
    void SetUp() override {
        MouseTest::SetUp();
        g_live_surfaces = 0;
        g_cursor_pixels.clear();
        // Only cursor creation is replaced in this copy; the other operations keep recording as in
        // kFullDriver.
        auto driver = kFullDriver;
        driver.create_cursor = [](NUV_Surface* s, int, int) {
            g_driver.last_cursor_surface = s;
            // Copied at once, because a surface made for a cursor is freed again and the test
            // reads the pixels later.
            g_cursor_pixels = FakeSurface::of(s)->pixels;
            g_cursor_w = FakeSurface::of(s)->w;
            return fake_new_cursor();
        };
        use_driver(driver);
        mouse::set_surface_link(&kFakeSurfaces);
    }
    void TearDown() override {
        // The base class goes first, so surfaces freed during its shutdown still pass through the
        // fake link and are counted before the check.
        MouseTest::TearDown();
        mouse::set_surface_link(nullptr);
        EXPECT_EQ(g_live_surfaces, 0) << "every surface made for a cursor is freed";
    }
};

// Uses MouseTest because its SetUp installs no driver, which is the situation wanted here.
TEST_F(MouseTest, CursorCallsWithoutSupport) {
    EXPECT_EQ(NUV_CreateSystemCursor(NUV_SYSTEM_CURSOR_HAND), nullptr);
    EXPECT_STREQ(NUV_GetError(), "CreateSystemCursor is not currently supported");
    EXPECT_EQ(NUV_CreateColorCursor(nullptr, 0, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'surface' is invalid");
    // The address only has to be non-null. The call must fail for lack of a driver before it looks
    // at the surface.
    int not_a_surface = 0;
    EXPECT_EQ(NUV_CreateColorCursor(reinterpret_cast<NUV_Surface*>(&not_a_surface), 0, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Cursors are not currently supported");
    const uint8_t bits[2] = {0xFF, 0xFF};
    EXPECT_EQ(NUV_CreateCursor(bits, bits, 8, 2, 0, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Cursors are not currently supported");
    EXPECT_EQ(NUV_CreateCursor(nullptr, bits, 8, 2, 0, 0), nullptr);
    EXPECT_EQ(NUV_CreateCursor(bits, bits, -8, 2, 0, 0), nullptr);
    // -1 asks for the state without changing it; the cursor counts as shown even with no driver.
    EXPECT_EQ(NUV_ShowCursor(-1), 1);
    NUV_FreeCursor(nullptr);
    NUV_SetCursor(nullptr);
}

TEST_F(CursorTest, CurrentDefaultShowAndFree) {
    // Made directly instead of through a create call, so it isn't among the listed cursors.
    NUV_Cursor* def = fake_new_cursor();
    mouse::set_default_cursor(def);
    EXPECT_EQ(NUV_GetDefaultCursor(), def);
    EXPECT_EQ(NUV_GetCursor(), def);
    EXPECT_EQ(g_driver.shown.back(), def);

    NUV_Cursor* hand = NUV_CreateSystemCursor(NUV_SYSTEM_CURSOR_HAND);
    ASSERT_NE(hand, nullptr);
    NUV_SetCursor(hand);
    EXPECT_EQ(NUV_GetCursor(), hand);
    EXPECT_EQ(g_driver.shown.back(), hand);

    // Lives on the stack, so passing it to the driver's free function would delete memory that was
    // never allocated.
    NUV_Cursor stranger{nullptr, nullptr};
    NUV_SetCursor(&stranger);
    EXPECT_STREQ(NUV_GetError(), "Cursor not associated with the current mouse");
    EXPECT_EQ(NUV_GetCursor(), hand);

    // Each call returns the state before it: 1 when hiding, 0 for the query, 0 when showing again.
    // Hiding reaches the driver as a null cursor.
    EXPECT_EQ(NUV_ShowCursor(0), 1);
    EXPECT_EQ(g_driver.shown.back(), nullptr);
    EXPECT_EQ(NUV_ShowCursor(-1), 0);
    EXPECT_EQ(NUV_ShowCursor(1), 0);
    EXPECT_EQ(g_driver.shown.back(), def) << "without a mouse focus the default shows";
    motion(window_.handle(), 1, 1);
    EXPECT_EQ(g_driver.shown.back(), hand) << "entering a window refreshes the cursor";

    NUV_FreeCursor(hand);
    EXPECT_EQ(g_driver.freed, std::vector<NUV_Cursor*>{hand});
    EXPECT_EQ(NUV_GetCursor(), def) << "freeing the current cursor falls back to the default";
    NUV_FreeCursor(def);
    NUV_FreeCursor(&stranger);  // not listed: untouched
    // Still only hand: freeing the default by hand has no effect, and neither does freeing the
    // stranger.
    EXPECT_EQ(g_driver.freed.size(), 1u);

    // These two are left unfreed on purpose. Stopping must free them and the default, which with
    // hand makes four.
    NUV_CreateSystemCursor(NUV_SYSTEM_CURSOR_ARROW);
    NUV_CreateSystemCursor(NUV_SYSTEM_CURSOR_IBEAM);
    stop_input();  // frees listed cursors and the default through the driver
    EXPECT_EQ(g_driver.freed.size(), 4u);
    start_input();
}

TEST_F(CursorTest, FreeingCurrentCursorWithoutDefaultLeavesNone) {
    NUV_Cursor* c = NUV_CreateSystemCursor(NUV_SYSTEM_CURSOR_WAIT);
    NUV_SetCursor(c);
    // The driver deletes the cursor, so a current pointer left in place would dangle.
    NUV_FreeCursor(c);
    EXPECT_EQ(NUV_GetCursor(), nullptr);
}

TEST_F(CursorTest, ColorCursorHotSpotAndConversion) {
    // Owned by the test and not counted. If the library freed it, the live count would drop below
    // zero.
    FakeSurface s;
    s.w = 16;
    s.h = 8;
    s.pixels.assign(16 * 8, 0x11223344);
    struct Case {
        int x, y;
        bool ok;
    };
    // The hot spot must lie in 0 to w - 1 and 0 to h - 1, so 15,7 is the last good point of a 16
    // by 8 surface.
    const Case cases[] = {{0, 0, true}, {15, 7, true}, {16, 0, false}, {0, 8, false}, {-1, 0, false}, {0, -1, false}};
    for (const auto& c : cases) {
        NUV_ClearError();
        NUV_Cursor* cursor = NUV_CreateColorCursor(s.handle(), c.x, c.y);
        EXPECT_EQ(cursor != nullptr, c.ok) << c.x << "," << c.y;
        if (!c.ok) EXPECT_STREQ(NUV_GetError(), "Cursor hot spot doesn't lie within cursor");
    }
    EXPECT_EQ(g_driver.last_cursor_surface, s.handle()) << "ARGB surfaces go to the driver as they are";
    s.argb = false;
    ASSERT_NE(NUV_CreateColorCursor(s.handle(), 0, 0), nullptr);
    EXPECT_NE(g_driver.last_cursor_surface, s.handle()) << "others are converted first";
}

// Reference expansion of the 1-bit cursor format on seeded random bits.
TEST_F(CursorTest, BitmapCursorPixels) {
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    // Covers whole bytes (8 and 24) and widths that leave unused bits in a row's last byte (13 and
    // 1).
    for (int w : {8, 13, 1, 24}) {
        const int h = 5;
        const int row_bytes = (w + 7) / 8;
        std::vector<uint8_t> data(row_bytes * h), mask(row_bytes * h);
        for (auto& b : data) b = static_cast<uint8_t>(rng());
        for (auto& b : mask) b = static_cast<uint8_t>(rng());
        ASSERT_NE(NUV_CreateCursor(data.data(), mask.data(), w, h, 0, 0), nullptr) << NUV_GetError();
        // The cursor is widened to a multiple of 8: for 13, 20 with the low three bits cleared is
        // 16.
        const int padded = (w + 7) & ~7;
        ASSERT_EQ(g_cursor_w, padded);
        for (int y = 0; y < h; ++y) {
            // Runs to the padded width, so the bits past w are expected to be expanded like the
            // rest.
            for (int x = 0; x < padded; ++x) {
                // The leftmost pixel is the highest bit: x = 10 is in byte 1 under 0x80 >> 2,
                // which is 0x20.
                const bool d = data[y * row_bytes + x / 8] & (0x80 >> (x % 8));
                const bool m = mask[y * row_bytes + x / 8] & (0x80 >> (x % 8));
                // A data bit gives opaque black whatever the mask says, a mask bit alone opaque
                // white, and neither a transparent pixel.
                const uint32_t want = d ? 0xFF000000u : (m ? 0xFFFFFFFFu : 0u);
                ASSERT_EQ(g_cursor_pixels[y * padded + x], want)
                    << "seed " << seed << " w " << w << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
