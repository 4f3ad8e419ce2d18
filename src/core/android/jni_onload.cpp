// Library load: keep the VM and register the natives of the four classes.
#include "../../thread/thread_internal.h"
#include "NUV_stdinc.h"
#include "jni_natives.h"

namespace nuv::android {

bool has_java_vm() { return g_bridge.vm != nullptr; }

namespace {

// Turns a row into name, signature and function address. #method must equal the Java method's name
// exactly, as the VM matches on name and signature. The casts suit JNI headers whose struct
// members are plain char*.
#define NUV_TABLE_ROW(cls, method, sig, ret, params) \
    {const_cast<char*>(#method), const_cast<char*>(sig), reinterpret_cast<void*>(&NUV_JNI_NAME(cls, method))},

const JNINativeMethod kActivityMethods[] = {NUV_ACTIVITY_NATIVES(NUV_TABLE_ROW)};
const JNINativeMethod kInputConnectionMethods[] = {NUV_INPUT_CONNECTION_NATIVES(NUV_TABLE_ROW)};
const JNINativeMethod kAudioManagerMethods[] = {NUV_AUDIO_MANAGER_NATIVES(NUV_TABLE_ROW)};
const JNINativeMethod kControllerManagerMethods[] = {NUV_CONTROLLER_MANAGER_NATIVES(NUV_TABLE_ROW)};

#undef NUV_TABLE_ROW

void register_methods(JNIEnv* env, const char* class_path, const JNINativeMethod* methods,
                      int count) {
    // During JNI_OnLoad, FindClass() searches with the class loader that loaded the library, so
    // application classes are found; a natively attached thread would get the system loader.
    jclass cls = env->FindClass(class_path);
    if (!cls || env->RegisterNatives(cls, methods, count) < 0) {
        // Clearing the exception lets the remaining classes still be registered after one fails.
        env->ExceptionClear();
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "Failed to register methods of %s", class_path);
    }
    if (cls) env->DeleteLocalRef(cls);
}

// The result is dropped: a thread that cannot attach now tries again at its first get_env().
void attach_library_thread(const char* name) { setup_thread(name); }

}  // namespace

}  // namespace nuv::android

using namespace nuv::android;

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Stored before anything can fail, so threads can still attach on demand through get_env()
    // when the early return below is taken. That return skips registration and the thread hook but
    // still lets the library load.
    g_bridge.vm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "Failed to get JNI Env");
        return JNI_VERSION_1_4;
    }
    register_methods(env, NUV_JAVA_PACKAGE_PATH "NUVActivity", kActivityMethods,
                     NUV_arraysize(kActivityMethods));
    register_methods(env, NUV_JAVA_PACKAGE_PATH "NUVInputConnection", kInputConnectionMethods,
                     NUV_arraysize(kInputConnectionMethods));
    register_methods(env, NUV_JAVA_PACKAGE_PATH "NUVAudioManager", kAudioManagerMethods,
                     NUV_arraysize(kAudioManagerMethods));
    register_methods(env, NUV_JAVA_PACKAGE_PATH "NUVControllerManager",
                     kControllerManagerMethods, NUV_arraysize(kControllerManagerMethods));
    // From now on every thread the library starts attaches itself first.
    nuv::g_thread_hooks.attach = attach_library_thread;
    return JNI_VERSION_1_4;
}
