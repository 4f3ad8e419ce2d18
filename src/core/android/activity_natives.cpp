// The natives of the activity class that the bridge itself handles: set-up,
// lifecycle, hints and environment, and the small notifications.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../events/events_internal.h"
#include "../../internal.h"
#include "../../thread/thread_internal.h"
#include "NUV_events.h"
#include "NUV_hints.h"
#include "NUV_main.h"
#include "NUV_stdinc.h"
#include "android_entries.h"
#include "jni_natives.h"
#include "jni_state.h"

namespace nuv::android {

// create_lifecycle_locks makes these three and nativeQuit destroys them and sets them back to
// null. The semaphores serve as counters: nativePause and nativeResume post to them, and
// lock_activity_while_running compares their values without taking from them.
NUV_mutex* Android_ActivityMutex = nullptr;
NUV_sem* Android_PauseSem = nullptr;
NUV_sem* Android_ResumeSem = nullptr;

namespace {

// Looks up every static method of a table; returns false if any is missing.
struct MethodSpec {
    // Points at the field of g_bridge that receives the ID. The name and signature must match the
    // Java declaration exactly: "(Ljava/lang/String;IIII)I" is a string and four ints returning an
    // int, just what NUV_AndroidShowToast passes.
    jmethodID* slot;
    const char* name;
    const char* signature;
};

// Goes through the whole table even after a miss, so one absent method doesn't cost the others. A
// missing one leaves null in its slot, which callers test before use, and its exception is cleared
// because the next lookup may not run with one pending.
bool look_up(JNIEnv* env, jclass cls, const MethodSpec* specs, size_t count) {
    bool all_found = true;
    for (size_t i = 0; i < count; ++i) {
        *specs[i].slot = env->GetStaticMethodID(cls, specs[i].name, specs[i].signature);
        if (!*specs[i].slot) {
            env->ExceptionClear();  // NoSuchMethodError
            all_found = false;
        }
    }
    return all_found;
}

// Called at the end of the three nativeSetupJNI natives, so they may arrive in any order; the one
// that fills in the last class reports the library ready.
void mark_ready_when_all_set_up() {
    if (g_bridge.activity_class && g_bridge.audio_class && g_bridge.controller_class) {
        NUV_SetMainReady();
    }
}

void create_lifecycle_locks() {
    // An existing mutex is kept, unlike the semaphores below, since replacing it could take it
    // away from a thread that holds it.
    if (!Android_ActivityMutex) {
        Android_ActivityMutex = NUV_CreateMutex();
        if (!Android_ActivityMutex) {
            NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "failed to create Android_ActivityMutex mutex");
        }
    }
    // A new activity in the same process starts with fresh counters.
    NUV_DestroySemaphore(Android_PauseSem);
    NUV_DestroySemaphore(Android_ResumeSem);
    // Both counters restart at zero together. If an old pause count survived next to a new resume
    // count of 0, lock_activity_while_running would wait for a resume that is not due.
    Android_PauseSem = NUV_CreateSemaphore(0);
    if (!Android_PauseSem) NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "failed to create Android_PauseSem semaphore");
    Android_ResumeSem = NUV_CreateSemaphore(0);
    if (!Android_ResumeSem) NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "failed to create Android_ResumeSem semaphore");
}

// The class passed to a native is a local reference that ends when the native returns, so a global
// one is needed to keep it in g_bridge. The reference from an earlier set-up is deleted first, so
// repeated set-ups don't pile up references.
jclass keep_class(JNIEnv* env, jclass cls, jclass old) {
    if (old) env->DeleteGlobalRef(old);
    return static_cast<jclass>(env->NewGlobalRef(cls));
}

}  // namespace

}  // namespace nuv::android

using namespace nuv::android;

extern "C" {

// Builds "2.28.4" and returns it as a new Java string.
JNIEXPORT jstring JNICALL NUV_JNI_NAME(NUVActivity, nativeGetVersion)(JNIEnv* env, jclass) {
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", 2, 28, 4);
    return env->NewStringUTF(version);
}

// Prepares the bridge for the activity class: thread environment, lifecycle locks, class
// reference, then method IDs. It may run again for a new activity in the same process, which
// replaces the class and the IDs. Problems are logged and the result is still 0, so Java can't
// detect them from it.
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVActivity, nativeSetupJNI)(JNIEnv* env, jclass cls) {
    NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "nativeSetupJNI()");
    create_thread_key();
    set_env(env);
    if (!g_bridge.vm) NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "failed to found a JavaVM");
    create_lifecycle_locks();
    // Must come before look_up, which resolves the IDs against this global reference.
    g_bridge.activity_class = keep_class(env, cls, g_bridge.activity_class);
    ActivityMethods& m = g_bridge.activity;
    const MethodSpec specs[] = {
        {&m.clipboardGetText, "clipboardGetText", "()Ljava/lang/String;"},
        {&m.clipboardHasText, "clipboardHasText", "()Z"},
        {&m.clipboardSetText, "clipboardSetText", "(Ljava/lang/String;)V"},
        {&m.createCustomCursor, "createCustomCursor", "([IIIII)I"},
        {&m.destroyCustomCursor, "destroyCustomCursor", "(I)V"},
        {&m.getContext, "getContext", "()Landroid/content/Context;"},
        {&m.getDisplayDPI, "getDisplayDPI", "()Landroid/util/DisplayMetrics;"},
        {&m.getManifestEnvironmentVariables, "getManifestEnvironmentVariables", "()Z"},
        {&m.getNativeSurface, "getNativeSurface", "()Landroid/view/Surface;"},
        {&m.initTouch, "initTouch", "()V"},
        {&m.isAndroidTV, "isAndroidTV", "()Z"},
        {&m.isChromebook, "isChromebook", "()Z"},
        {&m.isDeXMode, "isDeXMode", "()Z"},
        {&m.isScreenKeyboardShown, "isScreenKeyboardShown", "()Z"},
        {&m.isTablet, "isTablet", "()Z"},
        {&m.manualBackButton, "manualBackButton", "()V"},
        {&m.minimizeWindow, "minimizeWindow", "()V"},
        {&m.openURL, "openURL", "(Ljava/lang/String;)I"},
        {&m.requestPermission, "requestPermission", "(Ljava/lang/String;I)V"},
        {&m.showToast, "showToast", "(Ljava/lang/String;IIII)I"},
        {&m.sendMessage, "sendMessage", "(II)Z"},
        {&m.setActivityTitle, "setActivityTitle", "(Ljava/lang/String;)Z"},
        {&m.setCustomCursor, "setCustomCursor", "(I)Z"},
        {&m.setOrientation, "setOrientation", "(IIZLjava/lang/String;)V"},
        {&m.setRelativeMouseEnabled, "setRelativeMouseEnabled", "(Z)Z"},
        {&m.setSystemCursor, "setSystemCursor", "(I)Z"},
        {&m.setWindowStyle, "setWindowStyle", "(Z)V"},
        {&m.shouldMinimizeOnFocusLoss, "shouldMinimizeOnFocusLoss", "()Z"},
        {&m.showTextInput, "showTextInput", "(IIII)Z"},
        {&m.supportsRelativeMouse, "supportsRelativeMouse", "()Z"},
    };
    // A missing method is a warning, not a failure: the features that need it report an error or
    // false on their own, as open_url does.
    if (!look_up(env, g_bridge.activity_class, specs, NUV_arraysize(specs))) {
        NUV_BRIDGE_LOG(ANDROID_LOG_WARN,
                       "Missing some Java callbacks, do you have the latest version of "
                       "NUVActivity.java?");
    }
    mark_ready_when_all_set_up();
    return 0;
}

// Does for the audio class what the activity's set-up does for its own, but leaves the thread
// environment and the locks alone.
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVAudioManager, nativeSetupJNI)(JNIEnv* env, jclass cls) {
    NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "AUDIO nativeSetupJNI()");
    g_bridge.audio_class = keep_class(env, cls, g_bridge.audio_class);
    AudioMethods& m = g_bridge.audio;
    // In these signatures a bracket marks an array: "([BZ)I" takes a byte array and a boolean and
    // returns an int. The byte, short and float variants differ just in the element type.
    const MethodSpec specs[] = {
        {&m.getAudioOutputDevices, "getAudioOutputDevices", "()[I"},
        {&m.getAudioInputDevices, "getAudioInputDevices", "()[I"},
        {&m.audioOpen, "audioOpen", "(IIIII)[I"},
        {&m.audioWriteByteBuffer, "audioWriteByteBuffer", "([B)V"},
        {&m.audioWriteShortBuffer, "audioWriteShortBuffer", "([S)V"},
        {&m.audioWriteFloatBuffer, "audioWriteFloatBuffer", "([F)V"},
        {&m.audioClose, "audioClose", "()V"},
        {&m.captureOpen, "captureOpen", "(IIIII)[I"},
        {&m.captureReadByteBuffer, "captureReadByteBuffer", "([BZ)I"},
        {&m.captureReadShortBuffer, "captureReadShortBuffer", "([SZ)I"},
        {&m.captureReadFloatBuffer, "captureReadFloatBuffer", "([FZ)I"},
        {&m.captureClose, "captureClose", "()V"},
        {&m.audioSetThreadPriority, "audioSetThreadPriority", "(ZI)V"},
    };
    if (!look_up(env, g_bridge.audio_class, specs, NUV_arraysize(specs))) {
        NUV_BRIDGE_LOG(ANDROID_LOG_WARN,
                       "Missing some Java callbacks, do you have the latest version of "
                       "NUVAudioManager.java?");
    }
    mark_ready_when_all_set_up();
    return 0;
}

// Resolves the controller class's polling and haptic methods. hapticRun's "(IFI)V" takes an int, a
// float and an int, so native calls must pass their arguments in that order and with those types.
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, nativeSetupJNI)(JNIEnv* env, jclass cls) {
    NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "CONTROLLER nativeSetupJNI()");
    g_bridge.controller_class = keep_class(env, cls, g_bridge.controller_class);
    ControllerMethods& m = g_bridge.controller;
    const MethodSpec specs[] = {
        {&m.pollInputDevices, "pollInputDevices", "()V"},
        {&m.pollHapticDevices, "pollHapticDevices", "()V"},
        {&m.hapticRun, "hapticRun", "(IFI)V"},
        {&m.hapticStop, "hapticStop", "(I)V"},
    };
    if (!look_up(env, g_bridge.controller_class, specs, NUV_arraysize(specs))) {
        NUV_BRIDGE_LOG(ANDROID_LOG_WARN,
                       "Missing some Java callbacks, do you have the latest version of "
                       "NUVControllerManager.java?");
    }
    mark_ready_when_all_set_up();
    return 0;
}

// Records the pause and returns at once, without waiting for the application thread, which notices
// it the next time it calls lock_activity_while_running.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativePause)(JNIEnv*, jclass) {
    NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "nativePause()");
    NUV_SemPost(Android_PauseSem);
}

// Balances one nativePause. Pauses and resumes are counted, so two pauses need two resumes before
// the application thread goes on.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeResume)(JNIEnv*, jclass) {
    NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "nativeResume()");
    NUV_SemPost(Android_ResumeSem);
}

// Queues the quit and then makes sure that a paused application thread wakes up to handle it.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeSendQuit)(JNIEnv*, jclass) {
    // The flush has to come first; done later, it would throw away the quit event queued below.
    NUV_FlushEvents(NUV_FIRSTEVENT, NUV_LASTEVENT);
    nuv::events::send_quit();
    nuv::events::send_app_event(NUV_APP_TERMINATING);
    // Drop pending pauses and wake a paused application thread so that it
    // sees the quit.
    while (Android_PauseSem && NUV_SemTryWait(Android_PauseSem) == 0) {
    }
    // With the pause count drained to 0, this post makes the counts 0 and 1, so
    // lock_activity_while_running stops waiting. The drain matters because one post alone would
    // not outweigh two or more unanswered pauses.
    NUV_SemPost(Android_ResumeSem);
}

// Tears down what create_lifecycle_locks made. The application thread must have finished with the
// mutex and the semaphores by now, as they are destroyed without any locking. Setting the pointers
// to null lets a later set-up in the same process create a new mutex.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeQuit)(JNIEnv*, jclass) {
    NUV_DestroyMutex(Android_ActivityMutex);
    Android_ActivityMutex = nullptr;
    NUV_DestroySemaphore(Android_PauseSem);
    Android_PauseSem = nullptr;
    NUV_DestroySemaphore(Android_ResumeSem);
    Android_ResumeSem = nullptr;
    drop_asset_manager();
    // Error text left over from the run goes to the log at error level; without any, the end is
    // logged as routine.
    const char* error = NUV_GetError();
    if (error && *error) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "NUVActivity thread ends (error=%s)", error);
    } else {
        NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "NUVActivity thread ends");
    }
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeLowMemory)(JNIEnv*, jclass) {
    nuv::events::send_app_event(NUV_APP_LOWMEMORY);
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeLocaleChanged)(JNIEnv*, jclass) {
    nuv::events::send_app_event(NUV_LOCALECHANGED);
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeClipboardChanged)(JNIEnv*, jclass) {
    nuv::events::send_clipboard_update();
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeFocusChanged)(JNIEnv*, jclass,
                                                                    jboolean has_focus) {
    // Held across the test and the send, so that code which changes the window under this mutex
    // can't do so in between.
    nuv::MutexLock hold(Android_ActivityMutex);
    if (entries::has_window()) {
        NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "nativeFocusChanged()");
        entries::send_window_focus(has_focus);
    }
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeOrientationChanged)(JNIEnv*, jclass,
                                                                            jint orientation) {
    nuv::MutexLock hold(Android_ActivityMutex);
    // Stored before the window test, so a change that arrives without a window sends no event but
    // is still seen by get_display_orientation.
    g_bridge.display_orientation = orientation;
    if (entries::has_window()) {
        nuv::events::send_display_event(0, NUV_DISPLAYEVENT_ORIENTATION, orientation);
    }
}

// Sends the dropped file and then a completion event, so one call from Java forms one whole drop.
// A null filename is passed on as a null path and is still followed by the completion.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeDropFile)(JNIEnv* env, jclass,
                                                                  jstring filename) {
    const char* path = filename ? env->GetStringUTFChars(filename, nullptr) : nullptr;
    nuv::events::send_drop(nullptr, 0, NUV_DROPFILE, path);
    // Released after send_drop returns, because path points at characters borrowed from the Java
    // string until then.
    if (path) env->ReleaseStringUTFChars(filename, path);
    nuv::events::send_drop(nullptr, 0, NUV_DROPCOMPLETE, nullptr);
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeAddTouch)(JNIEnv* env, jclass,
                                                                jint touch_id, jstring name) {
    // A touch device without a name is still added, with null text; the characters stay borrowed
    // until add_touch has returned.
    const char* text = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
    entries::add_touch(static_cast<int64_t>(touch_id), text);
    if (text) env->ReleaseStringUTFChars(name, text);
}

// Delivers the answer that NUV_AndroidRequestPermission is waiting for. The integer argument is
// ignored, which works because permission_pending lets a single request through at a time.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativePermissionResult)(JNIEnv*, jclass, jint,
                                                                        jboolean granted) {
    g_bridge.permission_result = granted != JNI_FALSE;
    // Cleared after the result is stored, since the waiting thread reads permission_result as soon
    // as it sees 0 here.
    NUV_AtomicSet(&g_bridge.permission_pending, 0);
}

// Replaces the stored sample even if it was not read yet, so get_accelerometer_values sees the
// newest one and older ones are lost. The lock keeps a reader from mixing axes of two samples.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeAccel)(JNIEnv*, jclass, jfloat x,
                                                               jfloat y, jfloat z) {
    NUV_AtomicLock(&g_bridge.accel_lock);
    g_bridge.accel_values[0] = x;
    g_bridge.accel_values[1] = y;
    g_bridge.accel_values[2] = z;
    g_bridge.accel_fresh = true;
    NUV_AtomicUnlock(&g_bridge.accel_lock);
}

// Returns a hint's value as a new Java string, or null when the hint has no value, so Java code
// must be ready for null.
JNIEXPORT jstring JNICALL NUV_JNI_NAME(NUVActivity, nativeGetHint)(JNIEnv* env, jclass,
                                                                  jstring name) {
    const char* key = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
    const char* value = NUV_GetHint(key);
    jstring result = value ? env->NewStringUTF(value) : nullptr;
    if (key) env->ReleaseStringUTFChars(name, key);
    return result;
}

// The default is passed down to NUV_GetHintBoolean, and its answer is turned into JNI_TRUE or
// JNI_FALSE.
JNIEXPORT jboolean JNICALL NUV_JNI_NAME(NUVActivity, nativeGetHintBoolean)(JNIEnv* env, jclass,
                                                                          jstring name,
                                                                          jboolean default_value) {
    const char* key = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
    jboolean result = NUV_GetHintBoolean(key, default_value) ? JNI_TRUE : JNI_FALSE;
    if (key) env->ReleaseStringUTFChars(name, key);
    return result;
}

// Sets a variable in the process environment from Java. The final 1 asks for an existing value to
// be replaced, as in setenv. The two strings are borrowed and released separately, so a null in
// one doesn't affect the release of the other.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeSetenv)(JNIEnv* env, jclass, jstring name,
                                                              jstring value) {
    const char* key = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
    const char* text = value ? env->GetStringUTFChars(value, nullptr) : nullptr;
    NUV_setenv(key, text, 1);
    if (key) env->ReleaseStringUTFChars(name, key);
    if (text) env->ReleaseStringUTFChars(value, text);
}

}  // extern "C"
