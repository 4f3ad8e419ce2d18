// What the rest of the library asks of the Java side. The JNI bridge
// implements these; without a Java VM each gives its documented no-VM
// answer. Other subsystems include only this header, never jni.h.
#ifndef NUV_SRC_CORE_ANDROID_ANDROID_BRIDGE_H_
#define NUV_SRC_CORE_ANDROID_ANDROID_BRIDGE_H_

#include <cstdint>

struct AAssetManager;

namespace nuv::android {

// True when a Java VM has been handed to the library (JNI_OnLoad ran).
bool has_java_vm();

// The activity's static shouldMinimizeOnFocusLoss(); false without a VM.
bool should_minimize_on_focus_loss();

// The activity's static isTablet(); false without a VM.
bool is_tablet();

// Lets the Java side publish the manifest's environment variables before an
// environment lookup (once it has succeeded, never again).
void publish_manifest_environment();

// The application's internal storage directory (getFilesDir), cached for
// the process; null with the error text set when it cannot be had.
const char* internal_storage_path();

// The native asset manager of the application package, created on first
// need and kept for the process; null when it cannot be had (no error text).
AAssetManager* asset_manager();

// The system locale as "ll_CC" (either part may be missing, the underscore
// always stands) into buf of at least 7 bytes; 0, or -1 on failure.
int get_locale(char* buf, int buf_bytes);

// The activity's openURL(url): its result, or -1 with the error text set.
int open_url(const char* url);

// The sticky battery intent: 0, or -1 when it cannot be read. Each output
// is optional; seconds is -1 (no estimate).
int get_power_info(bool* plugged, bool* charged, bool* battery, int* seconds, int* percent);

// Raises the calling audio device thread to the priority the platform
// gives audio; nothing without a VM.
void audio_set_thread_priority(bool iscapture, int device_id);

// Commands to the activity: 0 when Java accepted, else -1.
int send_message(uint32_t command, int param);
void suspend_screen_saver(bool suspend);
void hide_screen_keyboard();

// The last accelerometer values, true once after each new report.
bool get_accelerometer_values(float values[3]);
int get_display_orientation();

// Takes the activity mutex once the activity is running (not paused).
void lock_activity_while_running();
void unlock_activity();

}  // namespace nuv::android

#endif
