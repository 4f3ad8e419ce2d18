// nativeRunMain: load the application's library and call its entry point
// on the Java thread that asked, which becomes the application thread.
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "../../internal.h"
#include "jni_natives.h"

using namespace nuv::android;

namespace {

using EntryFunction = int (*)(int argc, char* argv[]);

char* copy_text(const char* text) {
    size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(NUV_malloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

void* open_application_library(const char* path) {
    void* library = dlopen(path, RTLD_GLOBAL | RTLD_NOW);
    if (library) return library;
    // The Java side may pass a full path where only the file name is in the
    // loader's search path.
    if (const char* slash = std::strrchr(path, '/')) return dlopen(slash + 1, RTLD_GLOBAL | RTLD_NOW);
    return nullptr;
}

// "app_process" then each Java string (null elements become ""), ended by
// a null pointer.
std::vector<char*> build_arguments(JNIEnv* env, jobject array) {
    std::vector<char*> argv;
    argv.push_back(copy_text("app_process"));
    if (array) {
        auto strings = static_cast<jobjectArray>(array);
        jsize count = env->GetArrayLength(strings);
        for (jsize i = 0; i < count; ++i) {
            auto element = static_cast<jstring>(env->GetObjectArrayElement(strings, i));
            const char* utf = element ? env->GetStringUTFChars(element, nullptr) : nullptr;
            argv.push_back(copy_text(utf ? utf : ""));
            if (utf) env->ReleaseStringUTFChars(element, utf);
            if (element) env->DeleteLocalRef(element);
        }
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL NUV_JNI_NAME(NUVActivity, nativeRunMain)(JNIEnv* env, jclass,
                                                                          jstring library,
                                                                          jstring function,
                                                                          jobject array) {
    NUV_BRIDGE_LOG(ANDROID_LOG_VERBOSE, "nativeRunMain()");
    create_thread_key();
    set_env(env);
    if (!library || !function) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "nativeRunMain(): Couldn't load library %s",
                       "(null)");
        clear_env();
        return -1;
    }
    const char* library_path = env->GetStringUTFChars(library, nullptr);
    void* handle = open_application_library(library_path);
    if (!handle) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "nativeRunMain(): Couldn't load library %s",
                       library_path);
        env->ReleaseStringUTFChars(library, library_path);
        clear_env();
        return -1;
    }
    const char* function_name = env->GetStringUTFChars(function, nullptr);
    int status = -1;
    auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, function_name));
    if (!entry) {
        NUV_BRIDGE_LOG(ANDROID_LOG_ERROR, "nativeRunMain(): Couldn't find function %s in library %s",
                       function_name, library_path);
    } else {
        std::vector<char*> argv = build_arguments(env, array);
        status = entry(static_cast<int>(argv.size() - 1), argv.data());
        for (char* arg : argv) NUV_free(arg);
    }
    env->ReleaseStringUTFChars(function, function_name);
    dlclose(handle);
    env->ReleaseStringUTFChars(library, library_path);
    // The Java thread stays attached: it belongs to the VM, not to us.
    clear_env();
    return status;
}
