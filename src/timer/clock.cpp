// Ticks, the performance counter and NUV_Delay. The raw monotonic clock is
// preferred because NTP slewing must not stretch or shrink frame times;
// the time of day is the fallback where that clock is missing.
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "NUV_timer.h"
#include "timer/timer_internal.h"

namespace nuv::timer {
namespace {

// Turns a system clock into ticks since a start time and into a raw counter with its frequency.
// The first query, or an explicit init, records the start and picks one clock; later queries read
// that same clock until ticks_quit makes the next one start over. NUV_Delay stands apart and uses
// no shared state.
std::atomic<bool> g_started{false};
bool g_monotonic = false;
timespec g_start_ts{};
timeval g_start_tv{};

}  // namespace

void ticks_init() {
    if (g_started.load(std::memory_order_acquire)) return;
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &g_start_ts) == 0) {
        g_monotonic = true;
    } else {
        g_monotonic = false;
        gettimeofday(&g_start_tv, nullptr);
    }
    // Stored last, with release order: a caller that sees true also sees the start time and the
    // clock choice.
    g_started.store(true, std::memory_order_release);
}

void ticks_quit() { g_started.store(false, std::memory_order_release); }

}  // namespace nuv::timer

using nuv::timer::g_monotonic;
using nuv::timer::g_start_ts;
using nuv::timer::g_start_tv;

extern "C" {

uint64_t NUV_GetTicks64(void) {
    nuv::timer::ticks_init();
    if (g_monotonic) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_RAW, &now);
        // The nanosecond part may be negative: from 5.9 s to 7.1 s is 2000 - 800 = 1200 ms.
        int64_t ms = (int64_t)(now.tv_sec - g_start_ts.tv_sec) * 1000 +
                     (now.tv_nsec - g_start_ts.tv_nsec) / 1000000;
        return (uint64_t)ms;
    }
    timeval now;
    gettimeofday(&now, nullptr);
    int64_t ms = (int64_t)(now.tv_sec - g_start_tv.tv_sec) * 1000 +
                 (now.tv_usec - g_start_tv.tv_usec) / 1000;
    return (uint64_t)ms;
}

// Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
uint32_t NUV_GetTicks(void) { return (uint32_t)NUV_GetTicks64(); }

uint64_t NUV_GetPerformanceCounter(void) {
    nuv::timer::ticks_init();
    if (g_monotonic) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_RAW, &now);
        return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
    }
    timeval now;
    gettimeofday(&now, nullptr);
    return (uint64_t)now.tv_sec * 1000000u + (uint64_t)now.tv_usec;
}

// Has to follow the same branch as the counter, which counts nanoseconds or microseconds.
uint64_t NUV_GetPerformanceFrequency(void) {
    nuv::timer::ticks_init();
    return g_monotonic ? 1000000000u : 1000000u;
}

void NUV_Delay(uint32_t ms) {
    timespec request{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    timespec remaining;
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

}  // extern "C"
