// Absolute wall-clock deadlines for the timed waits of conditions and
// semaphores.
#ifndef NUV_SRC_THREAD_DEADLINE_H_
#define NUV_SRC_THREAD_DEADLINE_H_

#include <cstdint>
#include <ctime>

namespace nuv::thread {

constexpr long kNanosPerSecond = 1000000000L;

// now + ms; a nanosecond field that reaches one second is carried.
inline timespec deadline_after(timespec now, uint32_t ms) {
    now.tv_sec += static_cast<time_t>(ms / 1000);
    now.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (now.tv_nsec >= kNanosPerSecond) {
        now.tv_sec += 1;
        now.tv_nsec -= kNanosPerSecond;
    }
    return now;
}

inline timespec deadline_after(uint32_t ms) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return deadline_after(now, ms);
}

}  // namespace nuv::thread

#endif
