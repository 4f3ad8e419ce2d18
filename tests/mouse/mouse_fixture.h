// A recording stand-in for the platform mouse driver.
#ifndef NUV_TESTS_MOUSE_MOUSE_FIXTURE_H_
#define NUV_TESTS_MOUSE_MOUSE_FIXTURE_H_

#include <utility>

#include "keyboard/input_fixture.h"

// Holds what the driver was asked to do, plus the results it should return. A test sets a result
// to -1 to make the driver refuse.
struct FakeMouseDriver {
    std::vector<std::pair<int, int>> warps;
    std::vector<NUV_Cursor*> shown;  // every show call, null for hidden
    std::vector<NUV_Window*> captures;
    std::vector<NUV_Cursor*> freed;
    std::vector<bool> relative_calls;
    int relative_result = 0;
    int capture_result = 0;
    int moves = 0;
    NUV_Surface* last_cursor_surface = nullptr;
};

// One object for the whole program, since the driver functions capture nothing and can only reach
// globals. MouseTest::SetUp resets it.
inline FakeMouseDriver g_driver;

inline NUV_Cursor* fake_new_cursor() { return new NUV_Cursor{nullptr, nullptr}; }

// Filled by position, so the order must follow MouseDriver. Null entries stand for operations that
// aren't supported.
inline const nuv::mouse::MouseDriver kFullDriver = {
    [](NUV_Surface* s, int, int) {
        g_driver.last_cursor_surface = s;
        return fake_new_cursor();
    },
    [](NUV_SystemCursor) { return fake_new_cursor(); },
    [](NUV_Cursor* c) {
        g_driver.shown.push_back(c);
        return 0;
    },
    [](NUV_Cursor*) { ++g_driver.moves; },
    [](NUV_Cursor* c) {
        // Recorded before the delete; the stored pointer may be compared later but not followed.
        g_driver.freed.push_back(c);
        delete c;
    },
    [](NUV_Window*, int x, int y) { g_driver.warps.emplace_back(x, y); },
    nullptr,
    [](bool on) {
        g_driver.relative_calls.push_back(on);
        return g_driver.relative_result;
    },
    [](NUV_Window* w) {
        g_driver.captures.push_back(w);
        return g_driver.capture_result;
    },
    nullptr,
};

class MouseTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        g_driver = FakeMouseDriver{};
    }
    // Installs a copy of the full driver with some operations removed.
    void use_driver(nuv::mouse::MouseDriver driver) {
        // The library gets a pointer, so the driver is kept in the fixture; the address of the
        // parameter would dangle after the return. A second call overwrites the driver already
        // installed.
        driver_ = driver;
        nuv::mouse::set_driver(&driver_);
    }
    static int motion(NUV_Window* w, int x, int y, uint32_t id = 1) {
        return nuv::mouse::send_mouse_motion(w, id, false, x, y);
    }
    static int relative(int dx, int dy, NUV_Window* w = nullptr) {
        return nuv::mouse::send_mouse_motion(w, 1, true, dx, dy);
    }
    static int button(NUV_Window* w, uint8_t state, uint8_t b = NUV_BUTTON_LEFT, uint32_t id = 1) {
        return nuv::mouse::send_mouse_button(w, id, state, b);
    }

    nuv::mouse::MouseDriver driver_{};
};

#endif
