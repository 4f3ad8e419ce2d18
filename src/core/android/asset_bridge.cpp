// The native asset manager taken from the activity's Java AssetManager,
// and the locale read from a fresh configuration.
#include <android/asset_manager_jni.h>
#include <android/configuration.h>

#include "android_bridge.h"
#include "jni_natives.h"

namespace nuv::android {

namespace {
// The global reference keeps the Java AssetManager from being collected while the native manager
// taken from it is in use, so the two variables are set and cleared together.
jobject g_java_asset_manager = nullptr;  // global reference
AAssetManager* g_asset_manager = nullptr;
}  // namespace

// Only the Java reference is released, because the native manager belongs to the Java object. The
// next asset_manager() call fetches both again.
void drop_asset_manager() {
    if (g_java_asset_manager) {
        if (JNIEnv* env = get_env()) env->DeleteGlobalRef(g_java_asset_manager);
        g_java_asset_manager = nullptr;
    }
    g_asset_manager = nullptr;
}

AAssetManager* asset_manager() {
    if (g_asset_manager) return g_asset_manager;
    JNIEnv* env = g_bridge.activity_class ? get_env() : nullptr;
    // The frame releases context, cls and assets on every return path, so only the global
    // reference outlives the call. init() refuses a null env, which is how the case without a VM
    // or activity class ends here.
    LocalReferenceHolder refs("Android_JNI_GetAssetManager");
    if (!refs.init(env)) return nullptr;
    jobject context = get_activity(env);
    if (!context) return nullptr;
    jclass cls = env->GetObjectClass(context);
    jmethodID get_assets = env->GetMethodID(cls, "getAssets", "()Landroid/content/res/AssetManager;");
    if (!get_assets) {
        // A failed lookup leaves a Java exception pending, and it must be cleared before further
        // JNI calls.
        env->ExceptionClear();
        return nullptr;
    }
    jobject assets = env->CallObjectMethod(context, get_assets);
    if (exception_check(env, true) || !assets) return nullptr;
    g_java_asset_manager = env->NewGlobalRef(assets);
    g_asset_manager = AAssetManager_fromJava(env, g_java_asset_manager);
    if (!g_asset_manager) drop_asset_manager();
    return g_asset_manager;
}

int get_locale(char* buf, int buf_bytes) {
    // The longest result, such as "en_US", takes 6 bytes with its terminator, so 7 are enough.
    if (!buf || buf_bytes < 7) return -1;
    // A fresh manager reads the configuration as it is now, so that locale
    // changes since the last call are seen.
    drop_asset_manager();
    AAssetManager* manager = asset_manager();
    if (!manager) return -1;
    AConfiguration* config = AConfiguration_new();
    if (!config) return -1;
    AConfiguration_fromAssetManager(config, manager);
    // The getters write two characters without a terminator and zeros for a part that is not set.
    // The loops below skip zeros, so "en" without a country gives "en_" and a configuration with
    // neither part gives "_".
    char language[2] = {0, 0};
    char country[2] = {0, 0};
    AConfiguration_getLanguage(config, language);
    AConfiguration_getCountry(config, country);
    AConfiguration_delete(config);
    int at = 0;
    for (char c : language)
        if (c) buf[at++] = c;
    buf[at++] = '_';
    for (char c : country)
        if (c) buf[at++] = c;
    buf[at] = '\0';
    return 0;
}

void audio_set_thread_priority(bool iscapture, int device_id) {
    JNIEnv* env = g_bridge.audio_class ? get_env() : nullptr;
    if (!env || !g_bridge.audio.audioSetThreadPriority) return;
    env->CallStaticVoidMethod(g_bridge.audio_class, g_bridge.audio.audioSetThreadPriority,
                              iscapture ? JNI_TRUE : JNI_FALSE, device_id);
    exception_check(env, true);
}

}  // namespace nuv::android
