// Shared inside src/system: the cached machine answers.
#ifndef NUV_SRC_SYSTEM_SYSTEM_INTERNAL_H_
#define NUV_SRC_SYSTEM_SYSTEM_INTERNAL_H_

#include <cstddef>
#include <cstdint>

namespace nuv::system {

uint32_t cpu_features();
size_t simd_alignment_bytes();
const char* cpu_type();
int cache_line_bytes();
int cpu_count();
int system_ram_mib();

}  // namespace nuv::system

#endif
