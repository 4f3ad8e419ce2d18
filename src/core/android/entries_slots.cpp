// Placeholder entries for the natives whose drivers are not built yet: each
// logs at verbose level and gives the neutral answer, so that the Java glue
// keeps running. A driver that lands removes its lines from here.
#include "android_entries.h"
#include "jni_state.h"

namespace nuv::android::entries {

namespace {
void not_yet(const char* what) { NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "%s: no driver yet", what); }
}  // namespace

void set_screen_resolution(int, int, int, int, float) { not_yet("nativeSetScreenResolution"); }
void on_resize() { not_yet("onNativeResize"); }
void on_surface_created() { not_yet("onNativeSurfaceCreated"); }
void on_surface_changed() { not_yet("onNativeSurfaceChanged"); }
void on_surface_destroyed() { not_yet("onNativeSurfaceDestroyed"); }
bool has_window() { return false; }
void send_window_focus(bool) {}

void on_key_down(int) { not_yet("onNativeKeyDown"); }
void on_key_up(int) { not_yet("onNativeKeyUp"); }
bool on_soft_return_key() { return false; }
void on_keyboard_focus_lost() { not_yet("onNativeKeyboardFocusLost"); }
void on_touch(int, int, int, float, float, float) { not_yet("onNativeTouch"); }
void on_mouse(int, int, float, float, bool) { not_yet("onNativeMouse"); }
void commit_text(const char*, int) { not_yet("nativeCommitText"); }
void generate_scancode_for_unichar(uint16_t) { not_yet("nativeGenerateScancodeForUnichar"); }
void add_touch(int64_t, const char*) { not_yet("nativeAddTouch"); }

void add_audio_device(bool, int) { not_yet("addAudioDevice"); }
void remove_audio_device(bool, int) { not_yet("removeAudioDevice"); }

int pad_down(int, int) { return -1; }
int pad_up(int, int) { return -1; }
void joy(int, int, float) {}
void hat(int, int, int, int) {}
int add_joystick(int, const char*, const char*, int, int, bool, int, int, int, int, int) {
    not_yet("nativeAddJoystick");
    return -1;
}
int remove_joystick(int) { return -1; }
int add_haptic(int, const char*) { return -1; }
int remove_haptic(int) { return -1; }

}  // namespace nuv::android::entries
