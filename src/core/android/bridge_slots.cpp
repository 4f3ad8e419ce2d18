// No-VM answers of the Java-side operations, until the JNI bridge is built.
#include "android_bridge.h"

#include "internal.h"

namespace nuv::android {

bool has_java_vm() { return false; }
bool is_tablet() { return false; }
void publish_manifest_environment() {}

const char* internal_storage_path() {
    set_error("Couldn't get Android context!");
    return nullptr;
}
AAssetManager* asset_manager() { return nullptr; }
int get_locale(char*, int) { return -1; }
int open_url(const char*) { return unsupported(); }
int get_power_info(bool*, bool*, bool*, int*, int*) { return -1; }
void audio_set_thread_priority(bool, int) {}

}  // namespace nuv::android
