// Category logging: per-category thresholds and one replaceable output
// function, called under the output lock.
#include <android/log.h>

#include <cstdio>
#include <cstring>

#include "NUV_atomic.h"
#include "NUV_log.h"
#include "internal.h"
#include "log_internal.h"
#include "thread/thread_internal.h"

namespace {

// These three thresholds serve categories without an override. NUV_LogResetPriorities repeats the
// values, so change both places together.
NUV_LogPriority g_app_priority = NUV_LOG_PRIORITY_INFO;
NUV_LogPriority g_assert_priority = NUV_LOG_PRIORITY_WARN;
NUV_LogPriority g_default_priority = NUV_LOG_PRIORITY_CRITICAL;

// A node owned by the g_overrides list. NUV_LogSetPriority looks for an existing node before
// adding one, so a category has one node at most.
struct Override {
    int category;
    NUV_LogPriority priority;
    Override* next;
};
Override* g_overrides = nullptr;
NUV_mutex* g_output_lock = nullptr;
// Guards the creation and destruction of g_output_lock, not the output itself.
NUV_SpinLock g_output_lock_guard = 0;

// Indexed by priority value, as is kAndroidPriority, so both must follow the order of the enum.
const char* const kPriorityPrefix[NUV_NUM_LOG_PRIORITIES] = {
    "", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL"};
const int kAndroidPriority[NUV_NUM_LOG_PRIORITIES] = {
    ANDROID_LOG_UNKNOWN, ANDROID_LOG_VERBOSE, ANDROID_LOG_DEBUG, ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,    ANDROID_LOG_ERROR,   ANDROID_LOG_FATAL};
const char* const kCategoryTag[] = {"APP",   "ERROR", "ASSERT", "SYSTEM", "AUDIO",
                                    "VIDEO", "RENDER", "INPUT", "TEST"};

const char* category_tag(int category) {
    // Negative categories fail this test and pass the next one, so they come out as RESERVED
    // instead of indexing the array.
    if (category >= 0 && category <= NUV_LOG_CATEGORY_TEST) return kCategoryTag[category];
    if (category < NUV_LOG_CATEGORY_CUSTOM) return "RESERVED";
    return "CUSTOM";
}

void android_output(void*, int category, NUV_LogPriority priority, const char* message) {
    char tag[32];
    NUV_snprintf(tag, sizeof tag, "NUV/%s", category_tag(category));
    __android_log_write(kAndroidPriority[priority], tag, message);
    std::fprintf(stderr, "%s: %s\n", kPriorityPrefix[priority], message);
}

NUV_LogOutputFunction g_output = android_output;
void* g_output_userdata = nullptr;

// Two threads logging their first message at once must not both create it.
NUV_mutex* output_lock() {
    return nuv::thread::create_mutex_once(&g_output_lock, &g_output_lock_guard);
}

}  // namespace

extern "C" {

void NUV_LogSetAllPriority(NUV_LogPriority priority) {
    // The test category has no variable of its own, so this call changes its threshold only if it
    // already has an override.
    for (Override* o = g_overrides; o; o = o->next) o->priority = priority;
    g_app_priority = g_assert_priority = g_default_priority = priority;
}

void NUV_LogSetPriority(int category, NUV_LogPriority priority) {
    for (Override* o = g_overrides; o; o = o->next) {
        if (o->category == category) {
            o->priority = priority;
            return;
        }
    }
    auto* o = static_cast<Override*>(NUV_malloc(sizeof(Override)));
    // Without memory the category keeps its earlier threshold; the function has no return value to
    // report that.
    if (!o) return;
    *o = Override{category, priority, g_overrides};
    g_overrides = o;
}

NUV_LogPriority NUV_LogGetPriority(int category) {
    for (Override* o = g_overrides; o; o = o->next)
        if (o->category == category) return o->priority;
    if (category == NUV_LOG_CATEGORY_TEST) return NUV_LOG_PRIORITY_VERBOSE;
    if (category == NUV_LOG_CATEGORY_APPLICATION) return g_app_priority;
    if (category == NUV_LOG_CATEGORY_ASSERT) return g_assert_priority;
    return g_default_priority;
}

void NUV_LogResetPriorities(void) {
    while (g_overrides) {
        Override* o = g_overrides;
        // The head moves on before the node is freed, since next cannot be read afterwards.
        g_overrides = o->next;
        NUV_free(o);
    }
    g_app_priority = NUV_LOG_PRIORITY_INFO;
    g_assert_priority = NUV_LOG_PRIORITY_WARN;
    g_default_priority = NUV_LOG_PRIORITY_CRITICAL;
}

void NUV_LogMessageV(int category, NUV_LogPriority priority, const char* fmt, va_list ap) {
    // The cast turns negative priorities into large values, so one test covers both ends of the
    // tables that android_output indexes.
    if (static_cast<unsigned>(priority) >= NUV_NUM_LOG_PRIORITIES) return;
    if (!g_output || priority < NUV_LogGetPriority(category)) return;
    NUV_mutex* lock = output_lock();
    char stack_buffer[256];
    char* text = stack_buffer;
    // The first formatting pass uses up its argument list, so it works on a copy and leaves ap for
    // the second pass.
    va_list copy;
    va_copy(copy, ap);
    int len = NUV_vsnprintf(stack_buffer, sizeof stack_buffer, fmt, copy);
    va_end(copy);
    if (len < 0) return;
    nuv::UniqueBuffer<char> heap;
    // len excludes the terminator: 255 characters fit the stack buffer, while 256 need a heap
    // block of 257 bytes.
    if (static_cast<size_t>(len) >= sizeof stack_buffer) {
        heap.reset(static_cast<char*>(NUV_malloc(len + 1)));
        if (!heap) return;
        NUV_vsnprintf(heap.get(), len + 1, fmt, ap);
        text = heap.get();
    }
    // Drops one line ending: a text of "done" plus CR and LF goes from length 6 to 5 and then to
    // 4. Testing len first avoids reading index -1 of an empty text.
    if (len > 0 && text[len - 1] == '\n') {
        text[--len] = '\0';
        if (len > 0 && text[len - 1] == '\r') text[--len] = '\0';
    }
    // Taken after formatting, so other threads wait only for the output call. Being declared after
    // heap, it unlocks before the text is freed.
    nuv::MutexLock hold(lock);
    g_output(g_output_userdata, category, priority, text);
}

void NUV_LogMessage(int category, NUV_LogPriority priority, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    NUV_LogMessageV(category, priority, fmt, ap);
    va_end(ap);
}

#define NUV_DEFINE_LOG_AT(name, priority)                    \
    void name(int category, const char* fmt, ...) {          \
        va_list ap;                                          \
        va_start(ap, fmt);                                   \
        NUV_LogMessageV(category, priority, fmt, ap);        \
        va_end(ap);                                          \
    }
NUV_DEFINE_LOG_AT(NUV_LogVerbose, NUV_LOG_PRIORITY_VERBOSE)
NUV_DEFINE_LOG_AT(NUV_LogDebug, NUV_LOG_PRIORITY_DEBUG)
NUV_DEFINE_LOG_AT(NUV_LogInfo, NUV_LOG_PRIORITY_INFO)
NUV_DEFINE_LOG_AT(NUV_LogWarn, NUV_LOG_PRIORITY_WARN)
NUV_DEFINE_LOG_AT(NUV_LogError, NUV_LOG_PRIORITY_ERROR)
NUV_DEFINE_LOG_AT(NUV_LogCritical, NUV_LOG_PRIORITY_CRITICAL)
#undef NUV_DEFINE_LOG_AT

void NUV_Log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    NUV_LogMessageV(NUV_LOG_CATEGORY_APPLICATION, NUV_LOG_PRIORITY_INFO, fmt, ap);
    va_end(ap);
}

void NUV_LogGetOutputFunction(NUV_LogOutputFunction* callback, void** userdata) {
    if (callback) *callback = g_output;
    if (userdata) *userdata = g_output_userdata;
}

void NUV_LogSetOutputFunction(NUV_LogOutputFunction callback, void* userdata) {
    // A null callback turns output off, since NUV_LogMessageV returns early without one.
    g_output = callback;
    g_output_userdata = userdata;
}

}  // extern "C"

namespace nuv {

void log_init() { output_lock(); }

void log_quit() {
    NUV_LogResetPriorities();
    // The same guard that output_lock passes for creation. The null stored below lets a later
    // message or log_init create a new lock.
    NUV_AtomicLock(&g_output_lock_guard);
    NUV_DestroyMutex(g_output_lock);
    __atomic_store_n(&g_output_lock, static_cast<NUV_mutex*>(nullptr), __ATOMIC_RELEASE);
    NUV_AtomicUnlock(&g_output_lock_guard);
}

}  // namespace nuv
