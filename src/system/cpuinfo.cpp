// Processor count, cache line, feature bits and system memory. Each answer
// is computed once; racing first calls compute the same value, so a relaxed
// atomic cache is enough.
#include "NUV_cpuinfo.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "system_internal.h"

namespace nuv::system {
namespace {

constexpr uint32_t kRDTSC = 0x1;
constexpr uint32_t kAltiVec = 0x2;
constexpr uint32_t kMMX = 0x4;
constexpr uint32_t k3DNow = 0x8;
constexpr uint32_t kSSE = 0x10;
constexpr uint32_t kSSE2 = 0x20;
constexpr uint32_t kSSE3 = 0x40;
constexpr uint32_t kSSE41 = 0x80;
constexpr uint32_t kSSE42 = 0x100;
constexpr uint32_t kAVX = 0x200;
constexpr uint32_t kAVX2 = 0x400;
constexpr uint32_t kNEON = 0x800;
constexpr uint32_t kAVX512F = 0x1000;
constexpr uint32_t kARMSIMD = 0x2000;
constexpr uint32_t kLSX = 0x4000;
constexpr uint32_t kLASX = 0x8000;

// The ARM Linux kernel's HWCAP_NEON. A host build runs the same rule on its
// own word; x86 glibc answers AT_HWCAP with a platform word whose bit 12 is
// clear, so the host reports ARM SIMD without NEON.
constexpr unsigned long kHwcapNeon = 0x1000;

std::atomic<int> g_cpu_count{0};
std::atomic<int> g_ram_mib{0};

struct Features {
    uint32_t bits;
    size_t alignment_bytes;
};

Features detect_features() {
    Features found{0, sizeof(void*)};
    found.bits |= kARMSIMD;
    found.alignment_bytes = 16;
    if (getauxval(AT_HWCAP) & kHwcapNeon) {
        found.bits |= kNEON;
        if (found.alignment_bytes < 16) found.alignment_bytes = 16;
    }
    return found;
}

const Features& detected() {
    static const Features features = detect_features();
    return features;
}

bool has(uint32_t bit) { return (cpu_features() & bit) != 0; }

}  // namespace

uint32_t cpu_features() { return detected().bits; }

size_t simd_alignment_bytes() { return detected().alignment_bytes; }

const char* cpu_type() { return "Unknown"; }

int cache_line_bytes() {
    // The vendor names of the processor-identification instruction, which
    // would pick a size from it, never match here: the type is "Unknown".
    return 128;
}

int cpu_count() {
    int count = g_cpu_count.load(std::memory_order_relaxed);
    if (count <= 0) {
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<int>(online) : 1;
        g_cpu_count.store(count, std::memory_order_relaxed);
    }
    return count;
}

int system_ram_mib() {
    int mib = g_ram_mib.load(std::memory_order_relaxed);
    if (mib <= 0) {
        // 64-bit product: a 32-bit long overflows from 4 GiB up.
        int64_t pages = sysconf(_SC_PHYS_PAGES);
        int64_t page_bytes = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page_bytes > 0) {
            mib = static_cast<int>(pages * page_bytes / (1024 * 1024));
        }
        g_ram_mib.store(mib, std::memory_order_relaxed);
    }
    return mib;
}

}  // namespace nuv::system

using nuv::system::has;

extern "C" {

int NUV_GetCPUCount(void) { return nuv::system::cpu_count(); }
int NUV_GetCPUCacheLineSize(void) { return nuv::system::cache_line_bytes(); }
NUV_bool NUV_HasRDTSC(void) { return has(nuv::system::kRDTSC); }
NUV_bool NUV_HasAltiVec(void) { return has(nuv::system::kAltiVec); }
NUV_bool NUV_HasMMX(void) { return has(nuv::system::kMMX); }
NUV_bool NUV_Has3DNow(void) { return has(nuv::system::k3DNow); }
NUV_bool NUV_HasSSE(void) { return has(nuv::system::kSSE); }
NUV_bool NUV_HasSSE2(void) { return has(nuv::system::kSSE2); }
NUV_bool NUV_HasSSE3(void) { return has(nuv::system::kSSE3); }
NUV_bool NUV_HasSSE41(void) { return has(nuv::system::kSSE41); }
NUV_bool NUV_HasSSE42(void) { return has(nuv::system::kSSE42); }
NUV_bool NUV_HasAVX(void) { return has(nuv::system::kAVX); }
NUV_bool NUV_HasAVX2(void) { return has(nuv::system::kAVX2); }
NUV_bool NUV_HasAVX512F(void) { return has(nuv::system::kAVX512F); }
NUV_bool NUV_HasARMSIMD(void) { return has(nuv::system::kARMSIMD); }
NUV_bool NUV_HasNEON(void) { return has(nuv::system::kNEON); }
NUV_bool NUV_HasLSX(void) { return has(nuv::system::kLSX); }
NUV_bool NUV_HasLASX(void) { return has(nuv::system::kLASX); }
int NUV_GetSystemRAM(void) { return nuv::system::system_ram_mib(); }

}  // extern "C"
