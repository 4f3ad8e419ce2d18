// What the rest of the library asks of the Java side. The JNI bridge
// implements these; without a Java VM each gives its documented no-VM
// answer. Other subsystems include only this header, never jni.h.
#ifndef NUV_SRC_CORE_ANDROID_ANDROID_BRIDGE_H_
#define NUV_SRC_CORE_ANDROID_ANDROID_BRIDGE_H_

#include <cstdint>

namespace nuv::android {

// True when a Java VM has been handed to the library (JNI_OnLoad ran).
bool has_java_vm();

// The activity's static isTablet(); false without a VM.
bool is_tablet();

// Lets the Java side publish the manifest's environment variables before an
// environment lookup (once it has succeeded, never again).
void publish_manifest_environment();

// Commands to the activity: 0 when Java accepted, else -1.
int send_message(uint32_t command, int param);
void suspend_screen_saver(bool suspend);
void hide_screen_keyboard();

// Java's openURL result, or -1 with the error set without a VM.
int open_url(const char* url);

// Battery state; each output may be null. 0, or -1 when it can't be read.
int get_power_info(int* plugged, int* charged, int* battery, int* seconds, int* percent);

// The last accelerometer values, true once after each new report.
bool get_accelerometer_values(float values[3]);
int get_display_orientation();

// Takes the activity mutex once the activity is running (not paused).
void lock_activity_while_running();
void unlock_activity();

}  // namespace nuv::android

#endif
