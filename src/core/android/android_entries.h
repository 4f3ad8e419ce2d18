// One internal entry for each native that the video, input, audio and
// controller code handles. Until those drivers exist each entry does the
// least that keeps the application running (entries_slots.cpp).
#ifndef NUV_SRC_CORE_ANDROID_ANDROID_ENTRIES_H_
#define NUV_SRC_CORE_ANDROID_ANDROID_ENTRIES_H_

#include <cstdint>

namespace nuv::android::entries {

// Video (called with the activity mutex held where the native says so).
void set_screen_resolution(int surface_width, int surface_height, int device_width,
                           int device_height, float refresh_rate);
void on_resize();
void on_surface_created();
void on_surface_changed();
void on_surface_destroyed();
// True when the Android window exists (focus and orientation events need it).
bool has_window();
void send_window_focus(bool gained);

// Input.
void on_key_down(int keycode);
void on_key_up(int keycode);
bool on_soft_return_key();
void on_keyboard_focus_lost();
void on_touch(int touch_device_id, int pointer_finger_id, int action, float x, float y, float p);
void on_mouse(int button, int action, float x, float y, bool relative);
void commit_text(const char* text, int new_cursor_position);
void generate_scancode_for_unichar(uint16_t unichar);
void add_touch(int64_t touch_id, const char* name);

// Audio devices reported by the Java side.
void add_audio_device(bool is_capture, int device_id);
void remove_audio_device(bool is_capture, int device_id);

// Game pads and haptics. Pad key results: 0 handled, -1 not ours.
int pad_down(int device_id, int keycode);
int pad_up(int device_id, int keycode);
void joy(int device_id, int axis, float value);
void hat(int device_id, int hat_id, int x, int y);
int add_joystick(int device_id, const char* name, const char* desc, int vendor_id,
                 int product_id, bool is_accelerometer, int button_mask, int naxes,
                 int axis_mask, int nhats, int nballs);
int remove_joystick(int device_id);
int add_haptic(int device_id, const char* name);
int remove_haptic(int device_id);

}  // namespace nuv::android::entries

#endif
