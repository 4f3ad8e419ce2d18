// Every native the Java glue calls. Each is exported under its JNI name
// and also registered by JNI_OnLoad, so either lookup finds it.
#ifndef NUV_SRC_CORE_ANDROID_JNI_NATIVES_H_
#define NUV_SRC_CORE_ANDROID_JNI_NATIVES_H_

#include "jni_state.h"

namespace nuv::android {
// Forgets the native asset manager and its Java object.
void drop_asset_manager();
}  // namespace nuv::android

#define NUV_ACTIVITY_NATIVES(X)                                                              \
    X(NUVActivity, nativeGetVersion, "()Ljava/lang/String;", jstring, (JNIEnv*, jclass))      \
    X(NUVActivity, nativeSetupJNI, "()I", jint, (JNIEnv*, jclass))                            \
    X(NUVActivity, nativeRunMain, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;)I", \
      jint, (JNIEnv*, jclass, jstring, jstring, jobject))                                     \
    X(NUVActivity, onNativeDropFile, "(Ljava/lang/String;)V", void, (JNIEnv*, jclass, jstring)) \
    X(NUVActivity, nativeSetScreenResolution, "(IIIIF)V", void,                               \
      (JNIEnv*, jclass, jint, jint, jint, jint, jfloat))                                      \
    X(NUVActivity, onNativeResize, "()V", void, (JNIEnv*, jclass))                            \
    X(NUVActivity, onNativeSurfaceCreated, "()V", void, (JNIEnv*, jclass))                    \
    X(NUVActivity, onNativeSurfaceChanged, "()V", void, (JNIEnv*, jclass))                    \
    X(NUVActivity, onNativeSurfaceDestroyed, "()V", void, (JNIEnv*, jclass))                  \
    X(NUVActivity, onNativeKeyDown, "(I)V", void, (JNIEnv*, jclass, jint))                    \
    X(NUVActivity, onNativeKeyUp, "(I)V", void, (JNIEnv*, jclass, jint))                      \
    X(NUVActivity, onNativeSoftReturnKey, "()Z", jboolean, (JNIEnv*, jclass))                 \
    X(NUVActivity, onNativeKeyboardFocusLost, "()V", void, (JNIEnv*, jclass))                 \
    X(NUVActivity, onNativeTouch, "(IIIFFF)V", void,                                          \
      (JNIEnv*, jclass, jint, jint, jint, jfloat, jfloat, jfloat))                            \
    X(NUVActivity, onNativeMouse, "(IIFFZ)V", void,                                           \
      (JNIEnv*, jclass, jint, jint, jfloat, jfloat, jboolean))                                \
    X(NUVActivity, onNativeAccel, "(FFF)V", void, (JNIEnv*, jclass, jfloat, jfloat, jfloat))  \
    X(NUVActivity, onNativeClipboardChanged, "()V", void, (JNIEnv*, jclass))                  \
    X(NUVActivity, nativeLowMemory, "()V", void, (JNIEnv*, jclass))                           \
    X(NUVActivity, onNativeLocaleChanged, "()V", void, (JNIEnv*, jclass))                     \
    X(NUVActivity, nativeSendQuit, "()V", void, (JNIEnv*, jclass))                            \
    X(NUVActivity, nativeQuit, "()V", void, (JNIEnv*, jclass))                                \
    X(NUVActivity, nativePause, "()V", void, (JNIEnv*, jclass))                               \
    X(NUVActivity, nativeResume, "()V", void, (JNIEnv*, jclass))                              \
    X(NUVActivity, nativeFocusChanged, "(Z)V", void, (JNIEnv*, jclass, jboolean))             \
    X(NUVActivity, nativeGetHint, "(Ljava/lang/String;)Ljava/lang/String;", jstring,          \
      (JNIEnv*, jclass, jstring))                                                             \
    X(NUVActivity, nativeGetHintBoolean, "(Ljava/lang/String;Z)Z", jboolean,                  \
      (JNIEnv*, jclass, jstring, jboolean))                                                   \
    X(NUVActivity, nativeSetenv, "(Ljava/lang/String;Ljava/lang/String;)V", void,             \
      (JNIEnv*, jclass, jstring, jstring))                                                    \
    X(NUVActivity, onNativeOrientationChanged, "(I)V", void, (JNIEnv*, jclass, jint))         \
    X(NUVActivity, nativeAddTouch, "(ILjava/lang/String;)V", void, (JNIEnv*, jclass, jint, jstring)) \
    X(NUVActivity, nativePermissionResult, "(IZ)V", void, (JNIEnv*, jclass, jint, jboolean))

// A list of its own, because RegisterNatives() takes the methods of one class at a time. In these
// signatures C stands for jchar, a single UTF-16 unit, while the committed text comes as a whole
// string followed by the cursor position as I.
#define NUV_INPUT_CONNECTION_NATIVES(X)                                                     \
    X(NUVInputConnection, nativeCommitText, "(Ljava/lang/String;I)V", void,                 \
      (JNIEnv*, jclass, jstring, jint))                                                     \
    X(NUVInputConnection, nativeGenerateScancodeForUnichar, "(C)V", void, (JNIEnv*, jclass, jchar))

#define NUV_AUDIO_MANAGER_NATIVES(X)                                                  \
    X(NUVAudioManager, nativeSetupJNI, "()I", jint, (JNIEnv*, jclass))                \
    X(NUVAudioManager, addAudioDevice, "(ZI)V", void, (JNIEnv*, jclass, jboolean, jint)) \
    X(NUVAudioManager, removeAudioDevice, "(ZI)V", void, (JNIEnv*, jclass, jboolean, jint))

// The long signature of nativeAddJoystick can be checked by counting: I, two strings, II, Z and
// IIIII make 11 arguments, matching the 11 C types after JNIEnv* and jclass. When a parameter is
// added, the string, the C list, the definition and the Java declaration must change together; a
// wrong string makes registration fail at run time, not at build time.
#define NUV_CONTROLLER_MANAGER_NATIVES(X)                                                      \
    X(NUVControllerManager, nativeSetupJNI, "()I", jint, (JNIEnv*, jclass))                    \
    X(NUVControllerManager, onNativePadDown, "(II)I", jint, (JNIEnv*, jclass, jint, jint))     \
    X(NUVControllerManager, onNativePadUp, "(II)I", jint, (JNIEnv*, jclass, jint, jint))       \
    X(NUVControllerManager, onNativeJoy, "(IIF)V", void, (JNIEnv*, jclass, jint, jint, jfloat)) \
    X(NUVControllerManager, onNativeHat, "(IIII)V", void, (JNIEnv*, jclass, jint, jint, jint, jint)) \
    X(NUVControllerManager, nativeAddJoystick, "(ILjava/lang/String;Ljava/lang/String;IIZIIIII)I", \
      jint, (JNIEnv*, jclass, jint, jstring, jstring, jint, jint, jboolean, jint, jint, jint, jint, jint)) \
    X(NUVControllerManager, nativeRemoveJoystick, "(I)I", jint, (JNIEnv*, jclass, jint))       \
    X(NUVControllerManager, nativeAddHaptic, "(ILjava/lang/String;)I", jint,                   \
      (JNIEnv*, jclass, jint, jstring))                                                        \
    X(NUVControllerManager, nativeRemoveHaptic, "(I)I", jint, (JNIEnv*, jclass, jint))

// The signature column is unused here but must be accepted, since the rows always pass five
// columns. With these prototypes in view, a definition whose parameters differ from its row is a
// compile error, as two C-linkage functions cannot share a name with different parameters.
#define NUV_DECLARE_NATIVE(cls, method, sig, ret, params) \
    JNIEXPORT ret JNICALL NUV_JNI_NAME(cls, method) params;
extern "C" {
// C linkage keeps the names unmangled, which the VM needs to find a native by its exported name.
// The first row, for example, declares a function returning jstring that takes only JNIEnv* and
// jclass. The declarations also let the tables in jni_onload.cpp take the functions' addresses.
NUV_ACTIVITY_NATIVES(NUV_DECLARE_NATIVE)
NUV_INPUT_CONNECTION_NATIVES(NUV_DECLARE_NATIVE)
NUV_AUDIO_MANAGER_NATIVES(NUV_DECLARE_NATIVE)
NUV_CONTROLLER_MANAGER_NATIVES(NUV_DECLARE_NATIVE)
}
#undef NUV_DECLARE_NATIVE

#endif
