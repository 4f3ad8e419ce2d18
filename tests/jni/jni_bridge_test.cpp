// The JNI bridge against a real Java VM: the Java glue stand-ins call the
// natives, and the bridge calls back into them.
#include <gtest/gtest.h>
#include <jni.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "NUV.h"
#include "NUV_android.h"
#include "NUV_events.h"
#include "android_host/control.h"
#include "core/android/android_bridge.h"
#include "core/android/jni_natives.h"
#include "core/android/jni_state.h"

namespace {

JavaVM* g_vm = nullptr;

// A JNIEnv is valid only on its own thread, and has_thread also runs on threads other than the
// main one. The pointer is therefore asked for at each use and must not be kept.
JNIEnv* env() { return nuv::android::get_env(); }

// Takes the slash-separated class name. ExceptionDescribe prints the pending exception and also
// clears it, and the null class still goes back to the caller. On native threads the lookup uses
// the system class loader, which the class path option fills, so the test classes are found there
// too.
jclass find(const char* name) {
    jclass cls = env()->FindClass(name);
    if (!cls) env()->ExceptionDescribe();
    return cls;
}

// A null value stores a Java null, which is different from storing an empty string; the storage
// state test needs both.
void set_static_string(const char* cls, const char* field, const char* value) {
    jclass c = find(cls);
    jfieldID id = env()->GetStaticFieldID(c, field, "Ljava/lang/String;");
    env()->SetStaticObjectField(c, id, value ? env()->NewStringUTF(value) : nullptr);
}

// The strings a static String[]-returning method of cls gives.
std::vector<std::string> call_string_array(const char* cls, const char* method) {
    jclass c = find(cls);
    // The signature means no arguments and an array of String as the result.
    jmethodID id = env()->GetStaticMethodID(c, method, "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(env()->CallStaticObjectMethod(c, id));
    std::vector<std::string> out;
    for (jsize i = 0; i < env()->GetArrayLength(array); ++i) {
        auto s = static_cast<jstring>(env()->GetObjectArrayElement(array, i));
        const char* utf = env()->GetStringUTFChars(s, nullptr);
        // The text is copied before the release below, after which utf may no longer be read.
        out.emplace_back(utf);
        env()->ReleaseStringUTFChars(s, utf);
        // The tests do not return to Java between calls, so local references would pile up until
        // the thread detaches if they were not dropped here.
        env()->DeleteLocalRef(s);
    }
    return out;
}

// Called before an action to throw away older records, and after it to read only the new ones.
std::vector<std::string> drain_calls() { return call_string_array("org/nuv/app/Calls", "drain"); }

std::vector<std::string> java_thread_names() {
    return call_string_array("org/nuv/test/Probe", "threadNames");
}

bool has_thread(const std::string& name) {
    for (const std::string& n : java_thread_names())
        if (n == name) return true;
    return false;
}

// Despite the name, the whole message has to be equal, and only entries tagged NUV are considered.
bool log_contains(const std::string& text) {
    for (int i = 0; i < android_host_log_count(); ++i) {
        const char* tag = nullptr;
        const char* message = nullptr;
        android_host_log_entry(i, nullptr, &tag, &message);
        if (std::string(tag) == "NUV" && text == message) return true;
    }
    return false;
}

// Counts equal messages under any tag, unlike log_contains, so a repeated warning can be told from
// a single one.
int log_count(const std::string& text) {
    int n = 0;
    for (int i = 0; i < android_host_log_count(); ++i) {
        const char* message = nullptr;
        android_host_log_entry(i, nullptr, nullptr, &message);
        if (text == message) ++n;
    }
    return n;
}

// One VM for the process (a VM cannot be created twice).
class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The option holds a bare pointer into this string, so the string has to live until the VM
        // has been created.
        std::string class_path = std::string("-Djava.class.path=") + NUV_JAVA_CLASSES;
        JavaVMOption options[] = {{const_cast<char*>(class_path.c_str()), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{JNI_VERSION_1_8, 1, options, JNI_FALSE};
        JNIEnv* main_env = nullptr;
        // The thread that creates the VM is attached to it from then on, so test bodies can use
        // JNI without any further step.
        ASSERT_EQ(JNI_OK, JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&main_env), &args));
        // What the VM's loader does when the glue loads the library.
        ASSERT_EQ(JNI_VERSION_1_4, JNI_OnLoad(g_vm, nullptr));
    }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// A stands for the activity and M for the audio manager; any other letter, C by convention, picks
// the controller manager. The call goes through the Java method, so the binding of the native
// function is tested as well.
int call_setup(char which) {
    const char* cls = which == 'A' ? "org/nuv/app/NUVActivity"
                      : which == 'M' ? "org/nuv/app/NUVAudioManager"
                                     : "org/nuv/app/NUVControllerManager";
    jclass c = find(cls);
    jmethodID setup = env()->GetStaticMethodID(c, "nativeSetupJNI", "()I");
    return env()->CallStaticIntMethod(c, setup);
}

// Fits only static methods of the activity that take nothing and return nothing, such as the pause
// and resume natives.
void call_void(const char* method) {
    jclass c = find("org/nuv/app/NUVActivity");
    jmethodID m = env()->GetStaticMethodID(c, method, "()V");
    env()->CallStaticVoidMethod(c, m);
}

// Starts the application entry point through the Java probe and hands back its result. A null
// library or function is passed on as a Java null, so the bridge's own handling of it is reached.
int run_main(const char* library, const char* function, std::vector<const char*> args) {
    jclass string_class = find("java/lang/String");
    jobjectArray array = env()->NewObjectArray(static_cast<jsize>(args.size()), string_class, nullptr);
    // A new object array is filled with nulls, so skipping a null argument leaves a Java null at
    // that position.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i]) env()->SetObjectArrayElement(array, static_cast<jsize>(i), env()->NewStringUTF(args[i]));
    jclass probe = find("org/nuv/test/Probe");
    jmethodID run = env()->GetStaticMethodID(
        probe, "runMainOnThread", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)I");
    jstring lib = library ? env()->NewStringUTF(library) : nullptr;
    jstring fn = function ? env()->NewStringUTF(function) : nullptr;
    return env()->CallStaticIntMethod(probe, run, lib, fn, array);
}

}  // namespace

// Runs first: the main-ready flag lasts for the process.
TEST(JniBridge, MainReadyOnlyAfterTheThirdSetup) {
    // The order can be set from outside, so the same binary can be run once per permutation. The
    // default is activity, controller, audio.
    const char* order = std::getenv("NUV_TEST_SETUP_ORDER");
    std::string sequence = order ? order : "ACM";
    ASSERT_EQ(3u, sequence.size());
    for (int i = 0; i < 3; ++i) {
        // Checked before each of the three calls, so the last refusal comes with two set-ups done.
        // Neither one nor two may be enough, whichever they are.
        EXPECT_EQ(-1, NUV_Init(0)) << "before set-up " << i;
        EXPECT_NE(nullptr, std::strstr(NUV_GetError(), "did you include NUV_main.h"));
        EXPECT_EQ(0, call_setup(sequence[i]));
    }
    EXPECT_EQ(0, NUV_Init(0)) << NUV_GetError();
    NUV_Quit();
}

TEST(JniBridge, MissingJavaMethodsWarnOnceAndSetupSurvives) {
    android_host_log_clear();
    const char* warning =
        "Missing some Java callbacks, do you have the latest version of NUVActivity.java?";
    // A class with none of the callbacks stands in for an outdated glue.
    NUV_JNI_NAME(NUVActivity, nativeSetupJNI)(env(), find("org/nuv/test/Probe"));
    EXPECT_EQ(1, log_count(warning));
    // Without this the warning provoked above would be counted again below.
    android_host_log_clear();
    // Setting up with the real class also puts its callbacks back for the tests that follow.
    EXPECT_EQ(0, call_setup('A'));
    EXPECT_EQ(0, log_count(warning));
}

TEST(JniBridge, VersionAndHintsThroughNatives) {
    jclass activity = find("org/nuv/app/NUVActivity");
    jmethodID version = env()->GetStaticMethodID(activity, "nativeGetVersion", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env()->CallStaticObjectMethod(activity, version));
    const char* utf = env()->GetStringUTFChars(text, nullptr);
    EXPECT_STREQ("2.28.4", utf);
    env()->ReleaseStringUTFChars(text, utf);

    jmethodID get_hint = env()->GetStaticMethodID(activity, "nativeGetHint", "(Ljava/lang/String;)Ljava/lang/String;");
    jmethodID get_bool = env()->GetStaticMethodID(activity, "nativeGetHintBoolean", "(Ljava/lang/String;Z)Z");
    jstring name = env()->NewStringUTF("NUV_TEST_BRIDGE_HINT");
    // An unset hint comes back as null, while the boolean form returns the default it is given.
    EXPECT_EQ(nullptr, env()->CallStaticObjectMethod(activity, get_hint, name));
    EXPECT_TRUE(env()->CallStaticBooleanMethod(activity, get_bool, name, JNI_TRUE));
    NUV_SetHint("NUV_TEST_BRIDGE_HINT", "0");
    auto value = static_cast<jstring>(env()->CallStaticObjectMethod(activity, get_hint, name));
    ASSERT_NE(nullptr, value);
    utf = env()->GetStringUTFChars(value, nullptr);
    EXPECT_STREQ("0", utf);
    env()->ReleaseStringUTFChars(value, utf);
    // The default passed is still true, so a false result can only come from the hint's value of
    // 0.
    EXPECT_FALSE(env()->CallStaticBooleanMethod(activity, get_bool, name, JNI_TRUE));
    NUV_ClearHints();
}

TEST(JniBridge, RunMainPassesArgumentsAndReturnsTheResult) {
    // A value left by an earlier run of the application must not satisfy the check.
    unsetenv("NUV_TEST_APP_ARGS");
    EXPECT_EQ(0, run_main(NUV_TEST_APP_PATH, "NUV_main", {"a", nullptr, "b"}));
    const char* args = std::getenv("NUV_TEST_APP_ARGS");
    ASSERT_NE(nullptr, args);
    // The count comes first, then each argument: four with the program name in front, and the null
    // element arrives as an empty string between a and b.
    EXPECT_STREQ("4|app_process|a||b", args);
}

TEST(JniBridge, RunMainRetriesWithTheFileName) {
    // The folder does not exist, so loading by full path fails and only the retry with the bare
    // file name can succeed.
    std::string moved = std::string("/no/such/folder/") + NUV_TEST_APP_NAME;
    EXPECT_EQ(0, run_main(moved.c_str(), "NUV_main", {}));
    // With an empty argument array the program name is still passed, giving a count of 1.
    EXPECT_STREQ("1|app_process", std::getenv("NUV_TEST_APP_ARGS"));
}

TEST(JniBridge, RunMainFailures) {
    android_host_log_clear();
    // Both failures return -1, so the log text is what tells a missing library from a missing
    // function.
    EXPECT_EQ(-1, run_main("/no/such/libnothing.so", "NUV_main", {}));
    EXPECT_TRUE(log_contains("nativeRunMain(): Couldn't load library /no/such/libnothing.so"));
    EXPECT_EQ(-1, run_main(NUV_TEST_APP_PATH, "no_such_entry", {}));
    EXPECT_TRUE(log_contains(std::string("nativeRunMain(): Couldn't find function no_such_entry in library ") +
                             NUV_TEST_APP_PATH));
    EXPECT_EQ(-1, run_main(nullptr, nullptr, {}));
}

TEST(JniBridge, LockWhileRunningWaitsForAsManyResumesAsPauses) {
    ASSERT_EQ(0, call_setup('A'));  // fresh counters
    call_void("nativePause");
    // Two pauses against one resume leave one pause open, which is what must keep the thread below
    // waiting.
    call_void("nativePause");
    call_void("nativeResume");
    std::atomic<bool> locked{false};
    std::thread app([&] {
        nuv::android::lock_activity_while_running();
        // Set while the lock is held, so a true value means the lock was really obtained.
        locked = true;
        nuv::android::unlock_activity();
    });
    // Still paused: the application thread must not get the lock. Waiting
    // longer can only make a wrong early return more visible.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(locked.load());
    // The second resume balances the second pause. If it did not free the thread, the join below
    // would never return.
    call_void("nativeResume");
    app.join();
    EXPECT_TRUE(locked.load());
}

TEST(JniBridge, SendQuitWhilePausedLeavesQuitThenTerminating) {
    ASSERT_EQ(0, call_setup('A'));
    ASSERT_EQ(0, NUV_Init(NUV_INIT_EVENTS));
    NUV_Event user{};
    user.type = NUV_USEREVENT;
    // Two waiting user events show that sending quit empties the queue first; neither may appear
    // in the result.
    NUV_PushEvent(&user);
    NUV_PushEvent(&user);
    call_void("nativePause");
    std::atomic<bool> woke{false};
    std::thread app([&] {
        // Plays the application thread that sleeps until a resume; the quit message has to wake
        // it, or the join below would hang.
        NUV_SemWait(nuv::android::Android_ResumeSem);
        woke = true;
    });
    call_void("nativeSendQuit");
    app.join();
    EXPECT_TRUE(woke.load());
    // The pause above had raised this semaphore. Sending quit has to take that back, so that a
    // pause nobody handled does not linger.
    EXPECT_EQ(0u, NUV_SemValue(nuv::android::Android_PauseSem));
    NUV_Event events[8];
    // Room for eight events although two are expected, so leftovers would raise the count instead
    // of being cut off.
    int n = NUV_PeepEvents(events, 8, NUV_GETEVENT, NUV_FIRSTEVENT, NUV_LASTEVENT);
    ASSERT_EQ(2, n);
    EXPECT_EQ(static_cast<uint32_t>(NUV_QUIT), events[0].type);
    EXPECT_EQ(static_cast<uint32_t>(NUV_APP_TERMINATING), events[1].type);
    NUV_Quit();
}

TEST(JniBridge, SendMessageRefusesCommandsBelowTheApplicationRange) {
    // Drops calls recorded by earlier tests, so an empty list below means that the refused command
    // never reached Java.
    drain_calls();
    EXPECT_EQ(-1, NUV_AndroidSendMessage(5, 1));
    EXPECT_TRUE(drain_calls().empty());
    EXPECT_EQ(0, NUV_AndroidSendMessage(0x8001, 7));
    std::vector<std::string> calls = drain_calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("sendMessage(32769,7)", calls[0]);
}

TEST(JniBridge, ExternalStorageState) {
    struct Case {
        const char* state;
        int bits;
    } cases[] = {{"mounted", 3}, {"mounted_ro", 1}, {"removed", 0}, {"", 0}};
    for (const Case& c : cases) {
        set_static_string("android/os/Environment", "state", c.state);
        EXPECT_EQ(c.bits, NUV_AndroidGetExternalStorageState()) << c.state;
    }
    set_static_string("android/os/Environment", "state", nullptr);
    EXPECT_EQ(0, NUV_AndroidGetExternalStorageState());
}

TEST(JniBridge, StoragePathsComeFromTheContext) {
    const char* internal = NUV_AndroidGetInternalStoragePath();
    ASSERT_NE(nullptr, internal) << NUV_GetError();
    // Resolved because the temporary folder may be a symbolic link while the returned path is
    // already resolved. With a null buffer realpath allocates the result, which is freed below.
    char* expected = realpath(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp", nullptr);
    EXPECT_EQ(std::string(expected) + "/nuv-files", internal);
    std::free(expected);
    // Both sides are char pointers, so this compares addresses: the second call has to return the
    // very same string.
    EXPECT_EQ(internal, NUV_AndroidGetInternalStoragePath()) << "cached for the process";
    const char* external = NUV_AndroidGetExternalStoragePath();
    ASSERT_NE(nullptr, external);
    EXPECT_NE(nullptr, std::strstr(external, "nuv-external"));
}

TEST(JniBridge, IdentityQueriesAskJava) {
    jclass activity = find("org/nuv/app/NUVActivity");
    env()->SetStaticBooleanField(activity, env()->GetStaticFieldID(activity, "tablet", "Z"), JNI_TRUE);
    EXPECT_TRUE(NUV_IsTablet());
    // Flipping the field between two calls shows that the answer is asked for each time and not
    // remembered.
    env()->SetStaticBooleanField(activity, env()->GetStaticFieldID(activity, "tablet", "Z"), JNI_FALSE);
    EXPECT_FALSE(NUV_IsTablet());
    EXPECT_FALSE(NUV_IsAndroidTV());
    // The property is text; the query has to turn it into a number.
    android_host_set_property("ro.build.version.sdk", "30");
    EXPECT_EQ(30, NUV_GetAndroidSDKVersion());
}

TEST(JniBridge, PermissionRequestWaitsForTheAnswer) {
    jclass activity = find("org/nuv/app/NUVActivity");
    jfieldID granted = env()->GetStaticFieldID(activity, "permissionGranted", "Z");
    env()->SetStaticBooleanField(activity, granted, JNI_TRUE);
    EXPECT_TRUE(NUV_AndroidRequestPermission("android.permission.CAMERA"));
    env()->SetStaticBooleanField(activity, granted, JNI_FALSE);
    EXPECT_FALSE(NUV_AndroidRequestPermission("android.permission.RECORD_AUDIO"));
    EXPECT_FALSE(NUV_AndroidRequestPermission(nullptr));
}

TEST(JniBridge, PowerInfoFromTheBatteryIntent) {
    jclass context = find("android/content/Context");
    jclass intent_class = find("android/content/Intent");
    jobject intent = env()->NewObject(intent_class, env()->GetMethodID(intent_class, "<init>", "()V"));
    jmethodID put_int = env()->GetMethodID(intent_class, "putExtra", "(Ljava/lang/String;I)Landroid/content/Intent;");
    jmethodID put_bool = env()->GetMethodID(intent_class, "putExtra", "(Ljava/lang/String;Z)Landroid/content/Intent;");
    env()->CallObjectMethod(intent, put_int, env()->NewStringUTF("plugged"), 1);
    env()->CallObjectMethod(intent, put_int, env()->NewStringUTF("status"), 5);
    env()->CallObjectMethod(intent, put_int, env()->NewStringUTF("level"), 30);
    env()->CallObjectMethod(intent, put_int, env()->NewStringUTF("scale"), 60);
    env()->CallObjectMethod(intent, put_bool, env()->NewStringUTF("present"), JNI_TRUE);
    // The context keeps a reference to this object, not a copy, so the later change of scale
    // through intent is seen without storing it again.
    env()->SetStaticObjectField(context, env()->GetStaticFieldID(context, "batteryIntent", "Landroid/content/Intent;"), intent);
    bool plugged = false, charged = false, battery = false;
    int seconds = 0, percent = 0;
    ASSERT_EQ(0, nuv::android::get_power_info(&plugged, &charged, &battery, &seconds, &percent));
    EXPECT_TRUE(plugged);
    EXPECT_TRUE(charged);
    EXPECT_TRUE(battery);
    // The remaining time is reported as unknown, -1.
    EXPECT_EQ(-1, seconds);
    // The level is relative to the scale: 30 of 60 is 50 percent.
    EXPECT_EQ(50, percent);
    // A zero scale is reported as unknown rather than dividing by zero.
    env()->CallObjectMethod(intent, put_int, env()->NewStringUTF("scale"), 0);
    // Outputs that are not wanted may be null; the zero scale is what makes this call fail.
    EXPECT_EQ(-1, nuv::android::get_power_info(nullptr, nullptr, nullptr, nullptr, &percent));
}

TEST(JniBridge, ExceptionCheckReportsClassAndMessage) {
    env()->ThrowNew(find("java/lang/IllegalStateException"), "boom");
    EXPECT_TRUE(nuv::android::exception_check(env()));
    EXPECT_STREQ("java.lang.IllegalStateException: boom", NUV_GetError());
    // The check also has to clear the exception, since most JNI calls are not allowed while one is
    // pending. That is why asking a second time gives false.
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_FALSE(nuv::android::exception_check(env()));
}

TEST(JniBridge, LibraryThreadsAttachWhileRunningAndDetachAtExit) {
    // Lives on this test's stack and is written by the new thread, so the thread must be waited
    // for before the test returns.
    struct Seen {
        std::atomic<bool> attached{false};
    } seen;
    NUV_Thread* thread = NUV_CreateThread(
        [](void* data) -> int {
            // Runs inside the new thread, where Java must already list it under the name given to
            // NUV_CreateThread.
            static_cast<Seen*>(data)->attached = has_thread("NUVProbeThread");
            return 0;
        },
        "NUVProbeThread", &seen);
    ASSERT_NE(nullptr, thread);
    NUV_WaitThread(thread, nullptr);
    EXPECT_TRUE(seen.attached.load());
    EXPECT_FALSE(has_thread("NUVProbeThread"));

    // A foreign thread attaches on first use and is detached when it ends.
    std::thread foreign([] {
        // Set before the first JNI use, because the name has to be in place when the thread
        // attaches. Linux allows at most 15 characters here.
        pthread_setname_np(pthread_self(), "NUVForeign");
        EXPECT_NE(nullptr, NUV_AndroidGetJNIEnv());
        EXPECT_TRUE(has_thread("NUVForeign"));
    });
    foreign.join();
    EXPECT_FALSE(has_thread("NUVForeign"));
}

TEST(JniBridge, LocaleFromAFreshConfiguration) {
    struct Case {
        const char* language;
        const char* country;
        const char* text;
    } cases[] = {{"en", "US", "en_US"}, {"en", "", "en_"}, {"", "", "_"}, {"pt", "BR", "pt_BR"}};
    // The underscore is written even when a part is empty, so two empty parts give just an
    // underscore.
    for (const Case& c : cases) {
        android_host_set_locale(c.language, c.country);
        char buffer[8];
        ASSERT_EQ(0, nuv::android::get_locale(buffer, sizeof buffer)) << c.text;
        EXPECT_STREQ(c.text, buffer);
    }
    // The locale is still pt_BR, which needs exactly six bytes with its terminator, yet six are
    // refused. Callers have to offer more than the exact length.
    char small[6];
    EXPECT_EQ(-1, nuv::android::get_locale(small, sizeof small));
    android_host_fail_configuration(1);
    char buffer[8];
    EXPECT_EQ(-1, nuv::android::get_locale(buffer, sizeof buffer));
    // Both settings belong to the whole process, so the failure switch and the locale are put back
    // for later tests.
    android_host_fail_configuration(0);
    android_host_set_locale("en", "US");
}
