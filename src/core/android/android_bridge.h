// What the rest of the library asks of the Java side. The JNI bridge
// implements these; until a Java VM is present each gives its documented
// no-VM answer. Other subsystems include only this header, never jni.h.
#ifndef NUV_SRC_CORE_ANDROID_ANDROID_BRIDGE_H_
#define NUV_SRC_CORE_ANDROID_ANDROID_BRIDGE_H_

namespace nuv::android {

// True when a Java VM has been handed to the library (JNI_OnLoad ran).
bool has_java_vm();

// The activity's static isTablet(); false without a VM.
bool is_tablet();

// Raises the calling audio device thread to the priority the platform
// gives audio; nothing without a VM.
void audio_set_thread_priority(bool iscapture, int device_id);

}  // namespace nuv::android

#endif
