// Per-thread JNI environments, local-reference frames and exception checks.
#include <pthread.h>

#include <cstring>

#include "../../internal.h"
#include "../../thread/thread_internal.h"
#include "jni_state.h"

namespace nuv::android {

// The one shared record of the VM, the Java classes and their method ids. Its vm member is set by
// JNI_OnLoad, and nothing here can attach a thread before that.
Bridge g_bridge;

namespace {

// Each thread keeps its own JNIEnv under this key, because an environment is valid only on the
// thread it was given to.
pthread_key_t g_thread_key;
pthread_once_t g_key_once = PTHREAD_ONCE_INIT;
// Stays false until the key really exists. Every use of g_thread_key outside the destructor tests
// it first, since using a key that was never created is undefined.
bool g_key_ready = false;

// A thread that ends with an environment stored was attached by us.
void detach_thread(void* value) {
    if (value && g_bridge.vm) {
        g_bridge.vm->DetachCurrentThread();
        pthread_setspecific(g_thread_key, nullptr);
    }
}

// Runs once through g_key_once. If it fails there is no second try: g_key_ready stays false,
// set_env() returns -1 and attaching yields null.
void make_key() {
    int status = pthread_key_create(&g_thread_key, detach_thread);
    if (status != 0) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR,
                       "Error initializing mThreadKey with pthread_key_create() (err=%d)", status);
        return;
    }
    g_key_ready = true;
}

JNIEnv* attach_and_store(const char* thread_name) {
    if (!g_bridge.vm) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "Failed, there is no JavaVM");
        return nullptr;
    }
    // The key must exist before the attach, because the environment stored under it is what makes
    // detach_thread() run when the thread ends.
    create_thread_key();
    // Name the Java-side thread after the native one so that the VM's
    // thread list shows which library thread it is.
    char name[64] = "";
    if (thread_name) {
        NUV_strlcpy(name, thread_name, sizeof name);
    } else {
        pthread_getname_np(pthread_self(), name, sizeof name);
    }
    // An empty name becomes null, which lets the VM choose one. The last field leaves the thread
    // in the default thread group.
    JavaVMAttachArgs args{JNI_VERSION_1_4, name[0] ? name : nullptr, nullptr};
    JNIEnv* env = nullptr;
    jint status = g_bridge.vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
    if (status < 0) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "Failed to attach current thread (err=%d)",
                       static_cast<int>(status));
        return nullptr;
    }
    if (set_env(env) < 0) return nullptr;
    return env;
}

}  // namespace

// May be called repeatedly and from several threads: pthread_once() runs make_key() a single time
// and makes concurrent callers wait until it is done.
void create_thread_key() {
    int status = pthread_once(&g_key_once, make_key);
    if (status != 0) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR,
                       "Error initializing mThreadKey with pthread_once() (err=%d)", status);
    }
}

// Returns -1 when there is no key, otherwise the status of pthread_setspecific(), which is 0 on
// success.
int set_env(JNIEnv* env) {
    if (!g_key_ready) return -1;
    int status = pthread_setspecific(g_thread_key, env);
    if (status != 0) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR,
                       "Failed pthread_setspecific() in Android_JNI_SetEnv() (err=%d)", status);
    }
    return status;
}

// With null stored, pthread does not call the destructor, so a cleared thread is not detached when
// it ends.
void clear_env() {
    if (g_key_ready) pthread_setspecific(g_thread_key, nullptr);
}

// Normally a plain thread-local read. Only a thread without a stored environment is attached,
// under its native name. Callers must be ready for null, for instance when there is no VM.
JNIEnv* get_env() {
    if (g_key_ready) {
        if (auto* env = static_cast<JNIEnv*>(pthread_getspecific(g_thread_key))) return env;
    }
    return attach_and_store(nullptr);
}

// A thread that already has an environment keeps its current Java name; the given name counts only
// for a new attach.
bool setup_thread(const char* name) {
    if (g_key_ready && pthread_getspecific(g_thread_key)) return true;
    return attach_and_store(name) != nullptr;
}

LocalReferenceHolder::~LocalReferenceHolder() {
    // env_ is set only after a successful push, so a holder whose init() failed pops nothing.
    // Popping frees every local reference made since init().
    if (env_) {
        env_->PopLocalFrame(nullptr);
        NUV_AtomicAdd(&g_bridge.local_frames, -1);
    }
}

// Call it once per holder: the destructor pops a single frame, so a second push would stay behind.
bool LocalReferenceHolder::init(JNIEnv* env) {
    if (!env) return false;
    const int kCapacity = 16;
    if (env->PushLocalFrame(kCapacity) < 0) {
        NUV_SetError("Failed to allocate enough JVM local references");
        return false;
    }
    // The counter covers the frames of all threads together, hence the atomic add.
    NUV_AtomicAdd(&g_bridge.local_frames, 1);
    env_ = env;
    return true;
}

// Returns true when an exception was pending, and leaves none of it behind. Unless silent, the
// error text becomes class and message, such as "java.lang.SecurityException: denied".
bool exception_check(JNIEnv* env, bool silent) {
    jthrowable exception = env->ExceptionOccurred();
    if (!exception) return false;
    // Cleared before the lookups below, because most JNI calls are not allowed while an exception
    // is pending.
    env->ExceptionClear();
    if (!silent) {
        jclass exception_class = env->GetObjectClass(exception);
        // exception_class is itself a Java object of type Class, so getName has to be looked up on
        // java.lang.Class and called on exception_class.
        jclass class_class = env->FindClass("java/lang/Class");
        jmethodID get_name = env->GetMethodID(class_class, "getName", "()Ljava/lang/String;");
        auto name = static_cast<jstring>(env->CallObjectMethod(exception_class, get_name));
        const char* name_text = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
        jmethodID get_message =
            env->GetMethodID(exception_class, "getMessage", "()Ljava/lang/String;");
        auto message = static_cast<jstring>(env->CallObjectMethod(exception, get_message));
        // getMessage() may return null; then the text is the class name alone.
        if (message) {
            const char* message_text = env->GetStringUTFChars(message, nullptr);
            NUV_SetError("%s: %s", name_text ? name_text : "", message_text);
            env->ReleaseStringUTFChars(message, message_text);
            env->DeleteLocalRef(message);
        } else {
            NUV_SetError("%s", name_text ? name_text : "");
        }
        if (name_text) env->ReleaseStringUTFChars(name, name_text);
        if (name) env->DeleteLocalRef(name);
        env->DeleteLocalRef(class_class);
        env->DeleteLocalRef(exception_class);
    }
    env->DeleteLocalRef(exception);
    return true;
}

// The result is a local reference, so the caller needs a frame or must delete it.
jobject get_activity(JNIEnv* env) {
    if (!env || !g_bridge.activity_class || !g_bridge.activity.getContext) return nullptr;
    return env->CallStaticObjectMethod(g_bridge.activity_class, g_bridge.activity.getContext);
}

jobject require_activity(JNIEnv* env) {
    jobject context = get_activity(env);
    if (!context) NUV_SetError("Couldn't get Android context!");
    return context;
}

// The caller owns the copy, which comes from NUV_malloc(). A null string gives an allocated "" of
// 1 byte, so null means only that memory ran out.
char* copy_java_string(JNIEnv* env, jstring text) {
    const char* utf = text ? env->GetStringUTFChars(text, nullptr) : nullptr;
    const char* source = utf ? utf : "";
    size_t bytes = std::strlen(source) + 1;
    auto* copy = static_cast<char*>(NUV_malloc(bytes));
    if (copy) std::memcpy(copy, source, bytes);
    if (utf) env->ReleaseStringUTFChars(text, utf);
    return copy;
}

}  // namespace nuv::android
