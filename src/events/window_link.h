// What keyboard, mouse and touch need from windows and the video driver.
// Windows are built apart from input: the video layer installs its table
// with set_window_link() when it starts, and input code only ever goes
// through the helpers below. Until a table is installed every window reads
// as id 0, size 0 x 0, no flags, and every video operation is absent.
#ifndef NUV_SRC_EVENTS_WINDOW_LINK_H_
#define NUV_SRC_EVENTS_WINDOW_LINK_H_

#include <cstdint>

#include "NUV_keyboard.h"

namespace nuv {

// Window flag bits the input code reads or writes.
constexpr uint32_t kWindowFullscreen = 0x00000001;
constexpr uint32_t kWindowMinimized = 0x00000040;
constexpr uint32_t kWindowInputFocus = 0x00000200;
constexpr uint32_t kWindowMouseFocus = 0x00000400;
constexpr uint32_t kWindowMouseCapture = 0x00004000;
constexpr uint32_t kWindowKeyboardGrabbed = 0x00100000;

struct LinkRect {
    int x, y, w, h;
};

// Every entry may be null; the helpers then give the neutral answer.
struct WindowLink {
    uint32_t (*id)(NUV_Window* window);
    void (*size)(NUV_Window* window, int* w, int* h);
    uint32_t (*flags)(NUV_Window* window);
    void (*set_flags)(NUV_Window* window, uint32_t flags);
    // The mouse confinement rectangle; false when the window has none.
    bool (*mouse_rect)(NUV_Window* window, LinkRect* rect);
    // Window events go through the window-event path so that the window
    // record (focus flags and the like) stays in step.
    int (*send_window_event)(NUV_Window* window, uint8_t event, int data1, int data2);
    void (*minimize)(NUV_Window* window);
    void (*update_grab)(NUV_Window* window);
    // Video driver operations: null when the driver has none.
    void (*start_text_input)();
    void (*stop_text_input)();
    void (*reset_touch)();
    bool (*message_box_showing)();
};

// Null restores the neutral table. Thread: the application thread, while no
// input is delivered (video start and quit).
void set_window_link(const WindowLink* link);
const WindowLink& window_link();

uint32_t window_id(NUV_Window* window);  // 0 for null
void window_size(NUV_Window* window, int* w, int* h);
uint32_t window_flags(NUV_Window* window);
void set_window_flags(NUV_Window* window, uint32_t flags);
bool window_mouse_rect(NUV_Window* window, LinkRect* rect);
int send_window_event(NUV_Window* window, uint8_t event, int data1, int data2);
void minimize_window(NUV_Window* window);
void update_window_grab(NUV_Window* window);
bool message_box_showing();

}  // namespace nuv

#endif
