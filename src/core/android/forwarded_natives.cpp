// Natives that the video, input, audio and controller code handle: each
// unpacks its Java arguments and forwards to one internal entry.
#include "../../internal.h"
#include "android_entries.h"
#include "jni_natives.h"

using namespace nuv::android;

namespace {

// A Java string as UTF-8 for the length of one call.
class JavaUtf {
public:
    // A null Java string is kept as a null pointer rather than turned into "", so the entries can
    // receive null. The environment and the string are only borrowed, so an object must stay on
    // the thread of the native call that made it. The bytes are in Java's modified UTF-8.
    JavaUtf(JNIEnv* env, jstring text)
        : env_(env), text_(text), utf_(text ? env->GetStringUTFChars(text, nullptr) : nullptr) {}
    ~JavaUtf() {
        // A null pointer means there was no string or the VM could not supply its characters;
        // either way there is nothing to give back.
        if (utf_) env_->ReleaseStringUTFChars(text_, utf_);
    }
    // The pointer is valid only while this object lives. An entry that needs the text after it
    // returns must copy it.
    const char* get() const { return utf_; }

private:
    JNIEnv* env_;
    jstring text_;
    const char* utf_;
};

}  // namespace

extern "C" {

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, nativeSetScreenResolution)(
    JNIEnv*, jclass, jint surface_width, jint surface_height, jint device_width,
    jint device_height, jfloat rate) {
    // The lock is taken before the entry and released when the native returns, so the four sizes
    // and the rate are handed over as one step for code that holds the same mutex. The entry runs
    // with the mutex already held.
    nuv::MutexLock hold(Android_ActivityMutex);
    entries::set_screen_resolution(surface_width, surface_height, device_width, device_height,
                                   rate);
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeResize)(JNIEnv*, jclass) {
    // Held for the same reason as in nativeSetScreenResolution: a resize cannot run between that
    // native's start and end.
    nuv::MutexLock hold(Android_ActivityMutex);
    entries::on_resize();
}

// The three surface natives forward without taking the activity mutex, unlike the two above. An
// entry that touches state guarded by that mutex has to take it itself.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeSurfaceCreated)(JNIEnv*, jclass) {
    entries::on_surface_created();
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeSurfaceChanged)(JNIEnv*, jclass) {
    entries::on_surface_changed();
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeSurfaceDestroyed)(JNIEnv*, jclass) {
    entries::on_surface_destroyed();
}

// Keycodes pass through as Java sent them; translating them is left to the entry.
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeKeyDown)(JNIEnv*, jclass, jint keycode) {
    entries::on_key_down(keycode);
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeKeyUp)(JNIEnv*, jclass, jint keycode) {
    entries::on_key_up(keycode);
}
JNIEXPORT jboolean JNICALL NUV_JNI_NAME(NUVActivity, onNativeSoftReturnKey)(JNIEnv*, jclass) {
    // The C++ bool is mapped to the JNI constants explicitly, since jboolean is an 8-bit integer
    // type and not bool.
    return entries::on_soft_return_key() ? JNI_TRUE : JNI_FALSE;
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeKeyboardFocusLost)(JNIEnv*, jclass) {
    entries::on_keyboard_focus_lost();
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeTouch)(JNIEnv*, jclass, jint device,
                                                               jint finger, jint action, jfloat x,
                                                               jfloat y, jfloat p) {
    // Coordinates and pressure are forwarded unscaled and in the order of the Java arguments. The
    // three leading integers share a type, so swapping two of them would still compile.
    entries::on_touch(device, finger, action, x, y, p);
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVActivity, onNativeMouse)(JNIEnv*, jclass, jint button,
                                                               jint action, jfloat x, jfloat y,
                                                               jboolean relative) {
    // Comparing with JNI_FALSE makes every non-zero jboolean count as true, not just the value 1.
    entries::on_mouse(button, action, x, y, relative != JNI_FALSE);
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVInputConnection, nativeCommitText)(JNIEnv* env, jclass,
                                                                         jstring text,
                                                                         jint new_cursor) {
    // The named object lives until the native returns, so the characters stay valid for the whole
    // entry call. A temporary whose get() was stored first would release them too early.
    JavaUtf utf(env, text);
    entries::commit_text(utf.get(), new_cursor);
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVInputConnection, nativeGenerateScancodeForUnichar)(
    JNIEnv*, jclass, jchar unichar) {
    // A jchar is one UTF-16 code unit, so it converts to uint16_t without loss. A character above
    // U+FFFF does not fit in one call: U+1F600, for example, is the pair D83D DE00.
    entries::generate_scancode_for_unichar(unichar);
}

JNIEXPORT void JNICALL NUV_JNI_NAME(NUVAudioManager, addAudioDevice)(JNIEnv*, jclass,
                                                                    jboolean is_capture,
                                                                    jint device_id) {
    // The entry takes the capture flag first, in the same order as the Java signature, so
    // recording and playback devices share one path.
    entries::add_audio_device(is_capture != JNI_FALSE, device_id);
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVAudioManager, removeAudioDevice)(JNIEnv*, jclass,
                                                                       jboolean is_capture,
                                                                       jint device_id) {
    entries::remove_audio_device(is_capture != JNI_FALSE, device_id);
}

JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, onNativePadDown)(JNIEnv*, jclass,
                                                                          jint device, jint key) {
    // The entry's answer goes back to Java unchanged, so Java learns from it whether the key was
    // taken as a pad key.
    return entries::pad_down(device, key);
}
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, onNativePadUp)(JNIEnv*, jclass,
                                                                        jint device, jint key) {
    return entries::pad_up(device, key);
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVControllerManager, onNativeJoy)(JNIEnv*, jclass,
                                                                      jint device, jint axis,
                                                                      jfloat value) {
    entries::joy(device, axis, value);
}
JNIEXPORT void JNICALL NUV_JNI_NAME(NUVControllerManager, onNativeHat)(JNIEnv*, jclass,
                                                                      jint device, jint hat,
                                                                      jint x, jint y) {
    entries::hat(device, hat, x, y);
}
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, nativeAddJoystick)(
    JNIEnv* env, jclass, jint device, jstring name, jstring desc, jint vendor, jint product,
    jboolean is_accelerometer, jint button_mask, jint naxes, jint axis_mask, jint nhats,
    jint nballs) {
    // Both strings stay converted until the entry has returned its result, and are then released
    // in reverse order. Either may be null independently of the other. The integers after the
    // accelerometer flag keep the order button mask, axes, axis mask, hats, balls; all five are
    // jint, so the compiler would not notice a swap.
    JavaUtf name_utf(env, name);
    JavaUtf desc_utf(env, desc);
    return entries::add_joystick(device, name_utf.get(), desc_utf.get(), vendor, product,
                                 is_accelerometer != JNI_FALSE, button_mask, naxes, axis_mask,
                                 nhats, nballs);
}
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, nativeRemoveJoystick)(JNIEnv*, jclass,
                                                                               jint device) {
    return entries::remove_joystick(device);
}
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, nativeAddHaptic)(JNIEnv* env, jclass,
                                                                          jint device,
                                                                          jstring name) {
    // As with the joystick strings, the name may reach the entry as null and is released once the
    // result is known.
    JavaUtf utf(env, name);
    return entries::add_haptic(device, utf.get());
}
JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVControllerManager, nativeRemoveHaptic)(JNIEnv*, jclass,
                                                                             jint device) {
    return entries::remove_haptic(device);
}

}  // extern "C"
