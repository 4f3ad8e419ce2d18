// Log stand-in: keeps every entry so that a test can read back the tag,
// priority and text the library wrote.
#include <android/log.h>

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "android_host/control.h"

namespace {

// Records log calls in a process-wide queue, oldest first, for tests to count and read back. The
// print form passes its arguments to the vprint form, which formats them and hands the text to
// __android_log_write, the one place that appends. That function takes g_lock itself, so the
// formatting functions must not hold it when they call.
struct Entry {
    int prio;
    std::string tag;
    std::string text;
};

std::mutex g_lock;
std::deque<Entry> g_entries;  // deque: references survive push_back
bool g_echo = false;

}  // namespace

extern "C" {

int __android_log_write(int prio, const char* tag, const char* text) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_entries.push_back({prio, tag ? tag : "", text ? text : ""});
    if (g_echo) std::fprintf(stderr, "[android %d] %s: %s\n", prio, tag ? tag : "", text ? text : "");
    return 1;
}

int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
    // Longer text is cut to 1023 characters plus the terminator, so a 2000-character message is
    // recorded as its first 1023.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, fmt ? fmt : "", ap);
    return __android_log_write(prio, tag, buffer);
}

int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int rc = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return rc;
}

void android_host_log_clear(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_entries.clear();
}

int android_host_log_count(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int>(g_entries.size());
}

int android_host_log_entry(int i, int* prio, const char** tag, const char** text) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (i < 0 || i >= static_cast<int>(g_entries.size())) return -1;
    const Entry& e = g_entries[i];
    // Each output is optional; a null pointer skips that field.
    if (prio) *prio = e.prio;
    if (tag) *tag = e.tag.c_str();
    if (text) *text = e.text.c_str();
    return 0;
}

void android_host_log_echo(int on) { g_echo = on != 0; }

}  // extern "C"
