// Shared inside src/system: the cached machine answers.
#ifndef NUV_SRC_SYSTEM_SYSTEM_INTERNAL_H_
#define NUV_SRC_SYSTEM_SYSTEM_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "NUV_power.h"

namespace nuv::system {

uint32_t cpu_features();
size_t simd_alignment_bytes();
const char* cpu_type();
int cache_line_bytes();
int cpu_count();
int system_ram_mib();

// What the Java side says about the battery; ok is false when it could not.
struct BatteryReport {
    bool ok = false;
    bool plugged = false;
    bool charged = false;
    bool battery = false;
    int seconds = -1;
    int percent = -1;
};
NUV_PowerState power_state(const BatteryReport& report, int* seconds, int* percent);

}  // namespace nuv::system

#endif
