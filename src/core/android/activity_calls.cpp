// Calls from the library into the activity's static methods: identity
// queries, messages, storage, permissions, power and URLs.
#include <sys/system_properties.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "../../internal.h"
#include "NUV_android.h"
#include "android_bridge.h"
#include "jni_state.h"

namespace nuv::android {

namespace {

constexpr int kMessageHideKeyboard = 3;
constexpr int kMessageKeepScreenOn = 5;
// Command numbers below this one, such as the two above, are kept for the library:
// NUV_AndroidSendMessage refuses them, while send_message takes them.
constexpr uint32_t kFirstApplicationMessage = 0x8000;

// Both paths stay null until a lookup succeeds, so a failed lookup is tried again on the next
// call. Once set, the pointer is handed out to callers, so the string must not be freed or
// replaced.
char* g_internal_storage_path = nullptr;
char* g_external_storage_path = nullptr;
// Zero means the version has not been read yet.
int g_sdk_version = 0;

// A static boolean method of the activity class with no arguments; false
// without a VM or before set-up.
bool call_activity_bool(jmethodID method) {
    // A null method is what look_up leaves behind for a Java method that is missing. JNI must not
    // be called with a null ID, so that case ends as false too.
    JNIEnv* env = g_bridge.activity_class && method ? get_env() : nullptr;
    if (!env) return false;
    return env->CallStaticBooleanMethod(g_bridge.activity_class, method) != JNI_FALSE;
}


// Calls a no-argument object method looked up by name on obj's class.
jobject call_object_method(JNIEnv* env, jobject obj, const char* name, const char* signature) {
    jclass cls = env->GetObjectClass(obj);
    jmethodID method = env->GetMethodID(cls, name, signature);
    // The method ID stays valid without this reference, because obj keeps its class loaded.
    env->DeleteLocalRef(cls);
    if (!method) {
        // A failed GetMethodID leaves NoSuchMethodError pending, and ordinary JNI calls are not
        // allowed until it is cleared. The caller sees just the null result.
        env->ExceptionClear();
        return nullptr;
    }
    return env->CallObjectMethod(obj, method);
}

// A null string gives null, which leaves the path cache unset.
char* cache_copy(JNIEnv* env, jstring text) { return text ? copy_java_string(env, text) : nullptr; }

}  // namespace

bool is_tablet() { return call_activity_bool(g_bridge.activity.isTablet); }

bool should_minimize_on_focus_loss() {
    return call_activity_bool(g_bridge.activity.shouldMinimizeOnFocusLoss);
}

// Has the Java side publish the manifest's variables until it reports success once. The fetched
// flag is set after a true result, so a call that comes too early or returns false can be
// repeated.
void publish_manifest_environment() {
    if (!g_bridge.activity_class || !g_bridge.activity.getManifestEnvironmentVariables) {
        NUV_BRIDGE_LOG(ANDROID_LOG_WARN, "Request to get environment variables before JNI is ready");
        return;
    }
    if (g_bridge.manifest_environment_fetched) return;
    if (call_activity_bool(g_bridge.activity.getManifestEnvironmentVariables)) {
        g_bridge.manifest_environment_fetched = true;
    }
}

// Returns 0 when the Java method accepts the message, and -1 when it returns false, when the
// method is missing or when there is no environment for this thread.
int send_message(uint32_t command, int param) {
    JNIEnv* env = g_bridge.activity_class ? get_env() : nullptr;
    if (!env || !g_bridge.activity.sendMessage) return -1;
    jboolean ok = env->CallStaticBooleanMethod(g_bridge.activity_class, g_bridge.activity.sendMessage,
                                               static_cast<jint>(command), static_cast<jint>(param));
    return ok ? 0 : -1;
}

void suspend_screen_saver(bool suspend) { send_message(kMessageKeepScreenOn, suspend ? 1 : 0); }
void hide_screen_keyboard() { send_message(kMessageHideKeyboard, 0); }

// A null URL is sent as an empty string. On success the result is the Java method's own integer,
// passed on unchanged.
int open_url(const char* url) {
    JNIEnv* env = g_bridge.activity_class ? get_env() : nullptr;
    if (!env || !g_bridge.activity.openURL) return NUV_SetError("No Java VM to open URLs with");
    jstring text = env->NewStringUTF(url ? url : "");
    jint result = env->CallStaticIntMethod(g_bridge.activity_class, g_bridge.activity.openURL, text);
    // Deleted by hand because a native thread that stays attached has no return to Java at which
    // its local references would be dropped.
    env->DeleteLocalRef(text);
    return result;
}

// Reads the battery state from the intent that Android keeps for ACTION_BATTERY_CHANGED. A null
// output pointer skips that value. The outputs are filled in order, so when a later extra is
// missing and the result is -1, the earlier ones have already been written.
int get_power_info(bool* plugged, bool* charged, bool* battery, int* seconds, int* percent) {
    LocalReferenceHolder refs("Android_JNI_GetPowerInfo");
    JNIEnv* env = get_env();
    if (!refs.init(env)) return -1;
    jobject context = require_activity(env);
    if (!context) return -1;
    jclass filter_class = env->FindClass("android/content/IntentFilter");
    jmethodID filter_init = filter_class ? env->GetMethodID(filter_class, "<init>", "(Ljava/lang/String;)V") : nullptr;
    if (!filter_init) {
        env->ExceptionClear();
        return NUV_SetError("Couldn't create IntentFilter");
    }
    jobject filter = env->NewObject(filter_class, filter_init,
                                    env->NewStringUTF("android.intent.action.BATTERY_CHANGED"));
    jmethodID register_receiver = env->GetMethodID(
        g_bridge.activity_class, "registerReceiver",
        "(Landroid/content/BroadcastReceiver;Landroid/content/IntentFilter;)Landroid/content/Intent;");
    if (!register_receiver) {
        env->ExceptionClear();
        return NUV_SetError("Couldn't find registerReceiver");
    }
    // With a null receiver nothing is registered; Android just returns the last sticky broadcast
    // that matches the filter, so there is nothing to unregister afterwards.
    jobject intent = env->CallObjectMethod(context, register_receiver, nullptr, filter);
    if (exception_check(env) || !intent) return -1;
    jclass intent_class = env->GetObjectClass(intent);
    jmethodID get_int = env->GetMethodID(intent_class, "getIntExtra", "(Ljava/lang/String;I)I");
    jmethodID get_bool = env->GetMethodID(intent_class, "getBooleanExtra", "(Ljava/lang/String;Z)Z");
    if (!get_int || !get_bool) {
        env->ExceptionClear();
        return NUV_SetError("Couldn't read the battery intent");
    }
    // The default of -1 marks an extra that the intent does not carry, which the callers below
    // turn into a failure.
    auto int_extra = [&](const char* name) {
        return env->CallIntMethod(intent, get_int, env->NewStringUTF(name), -1);
    };
    if (plugged) {
        // Zero means running on battery; the power sources have positive values, hence the test
        // for above zero.
        int value = int_extra("plugged");
        if (value == -1) return -1;
        *plugged = value > 0;
    }
    if (charged) {
        int value = int_extra("status");
        if (value == -1) return -1;
        *charged = value == 5;  // BatteryManager.BATTERY_STATUS_FULL
    }
    if (battery) *battery = env->CallBooleanMethod(intent, get_bool, env->NewStringUTF("present"), JNI_FALSE) != JNI_FALSE;
    if (seconds) *seconds = -1;  // no estimate is available
    if (percent) {
        // Multiplying before dividing keeps the integer result useful: level 2 of scale 3 gives
        // 200 / 3 = 66, where 2 / 3 first would give 0.
        int level = int_extra("level");
        int scale = int_extra("scale");
        if (level == -1 || scale == -1) return -1;
        // A zero scale would divide by zero; report the charge as unknown.
        if (scale == 0) return -1;
        *percent = level * 100 / scale;
    }
    return 0;
}

// Hands out a sample once: it copies the values stored by onNativeAccel and clears the fresh flag
// under the same lock, so the three axes belong together. With no new sample since the last call
// it returns false and leaves values untouched.
bool get_accelerometer_values(float values[3]) {
    NUV_AtomicLock(&g_bridge.accel_lock);
    bool fresh = g_bridge.accel_fresh;
    if (fresh) {
        std::memcpy(values, g_bridge.accel_values, sizeof g_bridge.accel_values);
        g_bridge.accel_fresh = false;
    }
    NUV_AtomicUnlock(&g_bridge.accel_lock);
    return fresh;
}

// Gives the value last stored by onNativeOrientationChanged, which is kept up to date even while
// there is no window.
int get_display_orientation() { return g_bridge.display_orientation; }

const char* internal_storage_path() { return NUV_AndroidGetInternalStoragePath(); }

// Returns with Android_ActivityMutex held, so the caller must pair it with unlock_activity. The
// activity counts as running when there are no more pauses than resumes: after one nativePause the
// counts are 1 and 0 and the loop waits; after nativeResume they are 1 and 1 and it returns.
void lock_activity_while_running() {
    for (;;) {
        NUV_LockMutex(Android_ActivityMutex);
        if (NUV_SemValue(Android_PauseSem) <= NUV_SemValue(Android_ResumeSem)) return;
        // The mutex is let go before sleeping so that natives which need it, such as
        // nativeFocusChanged, can run while the application is paused.
        NUV_UnlockMutex(Android_ActivityMutex);
        usleep(50 * 1000);
    }
}

void unlock_activity() { NUV_UnlockMutex(Android_ActivityMutex); }

}  // namespace nuv::android

using namespace nuv::android;

extern "C" {

void* NUV_AndroidGetJNIEnv(void) { return get_env(); }

void* NUV_AndroidGetActivity(void) {
    JNIEnv* env = get_env();
    return env ? get_activity(env) : nullptr;
}

// Parses the system property once and caches it, so "34" becomes 34. If the property can't be read
// the result is 0, and the next call tries again.
int NUV_GetAndroidSDKVersion(void) {
    if (g_sdk_version) return g_sdk_version;
    char value[PROP_VALUE_MAX];
    if (__system_property_get("ro.build.version.sdk", value) > 0) {
        g_sdk_version = std::atoi(value);
    }
    return g_sdk_version;
}

NUV_bool NUV_IsAndroidTV(void) { return call_activity_bool(g_bridge.activity.isAndroidTV); }
NUV_bool NUV_IsChromebook(void) { return call_activity_bool(g_bridge.activity.isChromebook); }
NUV_bool NUV_IsDeXMode(void) { return call_activity_bool(g_bridge.activity.isDeXMode); }

void NUV_AndroidBackButton(void) {
    JNIEnv* env = g_bridge.activity_class ? get_env() : nullptr;
    if (env && g_bridge.activity.manualBackButton) {
        env->CallStaticVoidMethod(g_bridge.activity_class, g_bridge.activity.manualBackButton);
    }
}

// Calls getFilesDir on the activity, then getCanonicalPath on the File it returns, and caches the
// copied text. Later calls return the same pointer without touching JNI.
const char* NUV_AndroidGetInternalStoragePath(void) {
    if (g_internal_storage_path) return g_internal_storage_path;
    LocalReferenceHolder refs("NUV_AndroidGetInternalStoragePath");
    JNIEnv* env = get_env();
    if (!refs.init(env)) return nullptr;
    jobject context = require_activity(env);
    if (!context) return nullptr;
    jobject dir = call_object_method(env, context, "getFilesDir", "()Ljava/io/File;");
    if (!dir) {
        NUV_SetError("Couldn't get internal directory");
        return nullptr;
    }
    auto path = static_cast<jstring>(call_object_method(env, dir, "getCanonicalPath", "()Ljava/lang/String;"));
    // getCanonicalPath can throw an IOException, which call_object_method leaves pending; it has
    // to be dealt with before cache_copy.
    if (exception_check(env)) return nullptr;
    g_internal_storage_path = cache_copy(env, path);
    return g_internal_storage_path;
}

// Maps the state text to flags: "mounted" gives read and write, "mounted_ro" gives read alone, and
// other states give 0. A failed lookup also gives 0, so callers can't tell it from storage that is
// absent.
int NUV_AndroidGetExternalStorageState(void) {
    LocalReferenceHolder refs("NUV_AndroidGetExternalStorageState");
    JNIEnv* env = get_env();
    if (!refs.init(env)) return 0;
    jclass environment = env->FindClass("android/os/Environment");
    jmethodID get_state = environment ? env->GetStaticMethodID(environment, "getExternalStorageState", "()Ljava/lang/String;") : nullptr;
    if (!get_state) {
        env->ExceptionClear();
        return 0;
    }
    auto state = static_cast<jstring>(env->CallStaticObjectMethod(environment, get_state));
    if (exception_check(env) || !state) return 0;
    const char* text = env->GetStringUTFChars(state, nullptr);
    NUV_BRIDGE_LOG(ANDROID_LOG_INFO, "external storage state: %s", text);
    int result = 0;
    if (std::strcmp(text, "mounted") == 0) {
        result = NUV_ANDROID_EXTERNAL_STORAGE_READ | NUV_ANDROID_EXTERNAL_STORAGE_WRITE;
    } else if (std::strcmp(text, "mounted_ro") == 0) {
        result = NUV_ANDROID_EXTERNAL_STORAGE_READ;
    }
    env->ReleaseStringUTFChars(state, text);
    return result;
}

const char* NUV_AndroidGetExternalStoragePath(void) {
    if (g_external_storage_path) return g_external_storage_path;
    LocalReferenceHolder refs("NUV_AndroidGetExternalStoragePath");
    JNIEnv* env = get_env();
    if (!refs.init(env)) return nullptr;
    jobject context = require_activity(env);
    if (!context) return nullptr;
    jclass cls = env->GetObjectClass(context);
    jmethodID get_dir = env->GetMethodID(cls, "getExternalFilesDir", "(Ljava/lang/String;)Ljava/io/File;");
    // The null argument asks for the root of the application's external files rather than a typed
    // subdirectory. Android returns null here when the storage is not available, which is why dir
    // is tested as well as the exception.
    jobject dir = get_dir ? env->CallObjectMethod(context, get_dir, nullptr) : nullptr;
    if (exception_check(env, true) || !dir) {
        NUV_SetError("Couldn't get external directory");
        return nullptr;
    }
    auto path = static_cast<jstring>(call_object_method(env, dir, "getAbsolutePath", "()Ljava/lang/String;"));
    if (exception_check(env)) return nullptr;
    g_external_storage_path = cache_copy(env, path);
    return g_external_storage_path;
}

// Asks for a permission and blocks the calling thread until nativePermissionResult delivers the
// answer. It must not run on the thread that delivers that answer, as the wait would then never
// end.
NUV_bool NUV_AndroidRequestPermission(const char* permission) {
    if (!permission) {
        NUV_InvalidParamError("permission");
        return NUV_FALSE;
    }
    JNIEnv* env = g_bridge.activity_class ? get_env() : nullptr;
    if (!env || !g_bridge.activity.requestPermission) return NUV_FALSE;
    while (!NUV_AtomicCAS(&g_bridge.permission_pending, 0, 1)) usleep(10 * 1000);
    // The swap from 0 to 1 above makes this thread the owner of the one request in flight; other
    // callers keep sleeping until the flag returns to 0. The flag is set before the Java call so
    // that a quick answer isn't overwritten.
    jstring name = env->NewStringUTF(permission);
    env->CallStaticVoidMethod(g_bridge.activity_class, g_bridge.activity.requestPermission, name, 1);
    env->DeleteLocalRef(name);
    while (NUV_AtomicGet(&g_bridge.permission_pending)) usleep(10 * 1000);
    return g_bridge.permission_result ? NUV_TRUE : NUV_FALSE;
}

// Shows an empty toast for a null message; returns -1 if the Java method can't be called,
// otherwise that method's result.
int NUV_AndroidShowToast(const char* message, int duration, int gravity, int xoffset, int yoffset) {
    JNIEnv* env = g_bridge.activity_class ? get_env() : nullptr;
    if (!env || !g_bridge.activity.showToast) return -1;
    jstring text = env->NewStringUTF(message ? message : "");
    jint result = env->CallStaticIntMethod(g_bridge.activity_class, g_bridge.activity.showToast, text,
                                           duration, gravity, xoffset, yoffset);
    env->DeleteLocalRef(text);
    return result;
}

// Commands from 0x8000 up are passed on. A lower one, such as 5 for keeping the screen on, returns
// -1 without reaching Java.
int NUV_AndroidSendMessage(uint32_t command, int param) {
    if (command < kFirstApplicationMessage) return -1;
    return send_message(command, param);
}

}  // extern "C"
