// The mouse's interface for platform code and the other input modules: the
// driver table a platform fills in, the shared state and the producers.
#ifndef NUV_SRC_EVENTS_MOUSE_INTERNAL_H_
#define NUV_SRC_EVENTS_MOUSE_INTERNAL_H_

#include <cstdint>
#include <vector>

#include "NUV_mouse.h"

// Created and freed by the platform driver; the core only links it.
struct NUV_Cursor {
    NUV_Cursor* next;
    void* driverdata;
};

namespace nuv::mouse {

// Platform operations, each of which may be absent.
struct MouseDriver {
    NUV_Cursor* (*create_cursor)(NUV_Surface* argb8888, int hot_x, int hot_y);
    NUV_Cursor* (*create_system_cursor)(NUV_SystemCursor id);
    int (*show_cursor)(NUV_Cursor* cursor);  // null hides
    void (*move_cursor)(NUV_Cursor* cursor);
    void (*free_cursor)(NUV_Cursor* cursor);
    void (*warp_mouse)(NUV_Window* window, int x, int y);
    int (*warp_mouse_global)(int x, int y);
    int (*set_relative_mouse_mode)(bool enabled);  // negative on failure
    int (*capture_mouse)(NUV_Window* window);      // negative on failure
    uint32_t (*get_global_mouse_state)(int* x, int* y);
};

struct InputSource {
    uint32_t mouse_id;
    uint32_t buttons;
};

struct ClickState {
    int last_x;
    int last_y;
    uint32_t last_press_ms;
    uint8_t click_count;
};

struct Mouse {
    MouseDriver driver;
    uint32_t mouse_id;  // the last platform mouse
    NUV_Window* focus;
    int x, y;
    int xdelta, ydelta;
    int last_x, last_y;  // as the platform reported them, unclamped
    float wheel_x, wheel_y;
    bool has_position;
    bool relative_mode;
    bool relative_mode_warp;
    bool warp_motion;
    bool normal_scale_on;
    float normal_scale;
    bool relative_scale_on;
    float relative_scale;
    bool system_scale_on;
    std::vector<float> system_scale;
    float scale_accum_x, scale_accum_y;
    uint32_t double_click_ms;
    int double_click_radius;
    bool touch_mouse_events;
    bool mouse_touch_events;
    bool was_touch;
    bool auto_capture;
    bool capture_desired;
    NUV_Window* capture_window;
    std::vector<InputSource> sources;
    std::vector<ClickState> clicks;
    NUV_Cursor* cursors;  // newest first
    NUV_Cursor* default_cursor;
    NUV_Cursor* current_cursor;
    bool cursor_shown;
    // The synthetic touch: a real left button held down.
    bool track_mouse_down;
};

Mouse& state();

// Video start and quit. init registers the hint callbacks.
int init();
void quit();
// The platform's mouse set-up; null clears the table.
void set_driver(const MouseDriver* driver);
void set_default_cursor(NUV_Cursor* cursor);

void set_mouse_focus(NUV_Window* window);
// Producers: 1 when an event was queued, else 0.
int send_mouse_motion(NUV_Window* window, uint32_t mouse_id, bool relative, int x, int y);
int send_mouse_button(NUV_Window* window, uint32_t mouse_id, uint8_t state, uint8_t button);
// clicks < 0: counted here from the double-click time and radius.
int send_mouse_button_clicks(NUV_Window* window, uint32_t mouse_id, uint8_t state, uint8_t button,
                             int clicks);
int send_mouse_wheel(NUV_Window* window, uint32_t mouse_id, float x, float y,
                     NUV_MouseWheelDirection direction);
int update_mouse_capture(bool force_release);
int set_mouse_system_scale(int count, const float* values);
void perform_warp(NUV_Window* window, int x, int y, bool ignore_relative_mode);

// Pieces shared inside the mouse module.
int send_motion_private(NUV_Window* window, uint32_t mouse_id, bool relative, int x, int y);
uint32_t all_buttons();
int scaled_delta(int value, float scale, float* accumulator);
float system_scale_for(float dx, float dy);
void free_cursors();

}  // namespace nuv::mouse

#endif
