// No-VM answers of the Java-side operations, until the JNI bridge is built.
#include "android_bridge.h"

namespace nuv::android {

bool has_java_vm() { return false; }
bool is_tablet() { return false; }
void audio_set_thread_priority(bool, int) {}

}  // namespace nuv::android
