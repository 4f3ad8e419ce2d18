// The subsystem table behind NUV_InitSubSystem, open to tests so that they
// can stand in subsystems whose start-ups take nested references or fail.
#ifndef NUV_SRC_INIT_INTERNAL_H_
#define NUV_SRC_INIT_INTERNAL_H_

#include <cstdint>

namespace nuv::init {

struct SubsystemOps {
    uint32_t flag;
    int (*start)();
    void (*stop)();
};

// In start order: events, timer, video, audio, joystick, game controller,
// haptic, sensor.
constexpr int kSubsystemCount = 8;
extern SubsystemOps g_subsystems[kSubsystemCount];

// The reference count of one flag bit (0 - 31).
uint8_t count_of_bit(int bit);

}  // namespace nuv::init

#endif
