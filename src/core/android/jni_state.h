// State the JNI bridge shares between its files: the VM, the Java classes
// and method ids, the per-thread environment and the lifecycle locks.
#ifndef NUV_SRC_CORE_ANDROID_JNI_STATE_H_
#define NUV_SRC_CORE_ANDROID_JNI_STATE_H_

#include <android/log.h>
#include <jni.h>

#include "NUV_atomic.h"
#include "NUV_mutex.h"

// The Java package of the host glue; the exported JNI names follow from it.
#define NUV_JAVA_PACKAGE_PATH "org/nuv/app/"
#define NUV_JNI_NAME(cls, method) Java_org_nuv_app_##cls##_##method

// Bridge diagnostics go straight to the platform log under this tag.
#define NUV_BRIDGE_LOG(prio, ...) __android_log_print(prio, "NUV", __VA_ARGS__)

namespace nuv::android {

struct ActivityMethods {
    jmethodID clipboardGetText, clipboardHasText, clipboardSetText, createCustomCursor,
        destroyCustomCursor, getContext, getDisplayDPI, getManifestEnvironmentVariables,
        getNativeSurface, initTouch, isAndroidTV, isChromebook, isDeXMode,
        isScreenKeyboardShown, isTablet, manualBackButton, minimizeWindow, openURL,
        requestPermission, showToast, sendMessage, setActivityTitle, setCustomCursor,
        setOrientation, setRelativeMouseEnabled, setSystemCursor, setWindowStyle,
        shouldMinimizeOnFocusLoss, showTextInput, supportsRelativeMouse;
};

struct AudioMethods {
    jmethodID getAudioOutputDevices, getAudioInputDevices, audioOpen, audioWriteByteBuffer,
        audioWriteShortBuffer, audioWriteFloatBuffer, audioClose, captureOpen,
        captureReadByteBuffer, captureReadShortBuffer, captureReadFloatBuffer, captureClose,
        audioSetThreadPriority;
};

struct ControllerMethods {
    jmethodID pollInputDevices, pollHapticDevices, hapticRun, hapticStop;
};

struct Bridge {
    JavaVM* vm = nullptr;
    jclass activity_class = nullptr;
    jclass audio_class = nullptr;
    jclass controller_class = nullptr;
    ActivityMethods activity{};
    AudioMethods audio{};
    ControllerMethods controller{};
    bool manifest_environment_fetched = false;
    NUV_atomic_t permission_pending{0};
    volatile bool permission_result = false;
    int display_orientation = 0;
    NUV_SpinLock accel_lock = 0;
    float accel_values[3] = {0, 0, 0};
    bool accel_fresh = false;
    NUV_atomic_t local_frames{0};
};

extern Bridge g_bridge;
extern NUV_mutex* Android_ActivityMutex;
extern NUV_sem* Android_PauseSem;
extern NUV_sem* Android_ResumeSem;

// The calling thread's environment, attaching the thread on first use;
// null (logged) without a VM.
JNIEnv* get_env();
int set_env(JNIEnv* env);
// Attach-and-store for threads the library creates; the VM shows the
// thread under name (or the system thread name when null).
bool setup_thread(const char* name = nullptr);
// Creates the thread key once; nativeSetupJNI calls it.
void create_thread_key();
// Forgets this thread's environment without detaching (Java-owned threads).
void clear_env();

// Opens a JNI local frame for an operation that makes several local
// references, and pops it on scope exit.
class LocalReferenceHolder {
public:
    explicit LocalReferenceHolder(const char* function) : function_(function) {}
    ~LocalReferenceHolder();
    bool init(JNIEnv* env);
    LocalReferenceHolder(const LocalReferenceHolder&) = delete;
    LocalReferenceHolder& operator=(const LocalReferenceHolder&) = delete;

private:
    const char* function_;
    JNIEnv* env_ = nullptr;
};

// Clears a pending Java exception; unless silent, stores "Class: message"
// as the error text. Returns whether one was pending.
bool exception_check(JNIEnv* env, bool silent = false);

// The activity object (a new local reference from getContext), or null
// without a VM or before set-up; require_activity also sets the error text.
jobject get_activity(JNIEnv* env);
jobject require_activity(JNIEnv* env);

// Copies a Java string into memory from NUV_malloc; "" for null.
char* copy_java_string(JNIEnv* env, jstring text);

}  // namespace nuv::android

#endif
