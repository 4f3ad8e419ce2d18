// Machine queries against what the kernel says through other doors, the
// aligned allocator, locales, power, paths and URLs.
#include <gtest/gtest.h>

#include <sys/auxv.h>
#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "NUV.h"
#include "system/system_internal.h"

namespace {

#if defined(__arm__)
// AT_HWCAP straight from the auxiliary vector the kernel (or qemu) gave
// this process, without going through getauxval.
bool hwcap_from_proc(unsigned long* hwcap) {
    // The file is a run of word pairs, a type and then its value, in the process's own word size.
    // A missing file makes the first read fail, and the function returns false.
    std::ifstream in("/proc/self/auxv", std::ios::binary);
    unsigned long pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof(pair))) {
        if (pair[0] == 16 /* AT_HWCAP */) {
            *hwcap = pair[1];
            return true;
        }
        // Type 0 marks the end of the vector.
        if (pair[0] == 0) break;
    }
    return false;
}
#endif

TEST(CpuInfo, FeaturesAreThoseOfThisArmPlatform) {
    EXPECT_TRUE(NUV_HasARMSIMD());
    // The table lets one loop cover all these queries; the index printed on failure gives the
    // position in this list.
    NUV_bool (*never[])() = {NUV_HasRDTSC, NUV_HasAltiVec, NUV_HasMMX,    NUV_Has3DNow,
                             NUV_HasSSE,   NUV_HasSSE2,    NUV_HasSSE3,   NUV_HasSSE41,
                             NUV_HasSSE42, NUV_HasAVX,     NUV_HasAVX2,   NUV_HasAVX512F,
                             NUV_HasLSX,   NUV_HasLASX};
    for (size_t i = 0; i < NUV_arraysize(never); ++i) EXPECT_FALSE(never[i]()) << i;
    EXPECT_EQ(128, NUV_GetCPUCacheLineSize());
    EXPECT_EQ(16u, NUV_SIMDGetAlignment());
    EXPECT_STREQ("Unknown", nuv::system::cpu_type());
}

#if defined(__arm__)
TEST(CpuInfo, NeonFollowsTheKernelsCapabilityWord) {
    unsigned long hwcap = 0;
    if (!hwcap_from_proc(&hwcap)) GTEST_SKIP() << "no /proc/self/auxv";
    // Both sides become bool before comparing, since the masked word is 0x1000 and not 1 when the
    // bit is set.
    EXPECT_EQ((hwcap & 0x1000) != 0, NUV_HasNEON() != 0) << std::hex << hwcap;
#if defined(__ARM_NEON)
    EXPECT_TRUE(NUV_HasNEON()) << "built for NEON, so the machine running it has it";
#endif
}
#else
TEST(CpuInfo, HostReadsTheSameBitOfItsOwnCapabilityWord) {
    // x86 glibc answers AT_HWCAP with its own platform word, whose bit 12
    // is clear, so a host build reports no NEON (and still ARM SIMD).
    EXPECT_EQ((getauxval(AT_HWCAP) & 0x1000) != 0, NUV_HasNEON() != 0);
    EXPECT_FALSE(NUV_HasNEON());
}
#endif

TEST(CpuInfo, CountAndMemoryMatchTheKernel) {
    EXPECT_EQ(get_nprocs(), NUV_GetCPUCount());
    EXPECT_GE(NUV_GetCPUCount(), 1);
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kib = 0;
    while (meminfo >> key) {
        if (key == "MemTotal:") {
            meminfo >> kib;
            break;
        }
        // Drops the rest of an unwanted line, with key as scratch space, so the next read starts
        // at a label.
        std::getline(meminfo, key);
    }
    // Catches a file that could not be read or had no such entry, where kib is still 0.
    ASSERT_GT(kib, 0);
    long long mib = kib / 1024;
    // Applied only when the direct comparison already fails. A 6 GiB host has 6291456 KiB; wrapped
    // at 2^32 bytes that leaves 2 GiB, so mib becomes 2048.
    if (sizeof(long) == 4 && std::abs(mib - NUV_GetSystemRAM()) > 1) {
        // qemu-user hands a 32-bit guest the host's byte count in a 32-bit
        // field, so on a host with more than 4 GiB the system's own count
        // wraps; a real 32-bit kernel scales it by mem_unit instead.
        mib = (static_cast<unsigned long long>(kib) * 1024 % (1ULL << 32)) >> 20;
    }
    EXPECT_NEAR(mib, NUV_GetSystemRAM(), 1);
}

TEST(SimdAlloc, BlocksAreAlignedWritableAndFreedOnce) {
    // Zero must still give a real block, and 15, 16 and 17 sit on both sides of the 16-byte
    // alignment.
    const size_t lengths[] = {0, 1, 10, 15, 16, 17, 31, 1000, 4099};
    for (size_t len : lengths) {
        SCOPED_TRACE(len);
        int allocations = NUV_GetNumAllocations();
        auto* p = static_cast<unsigned char*>(NUV_SIMDAlloc(len));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        EXPECT_EQ(allocations + 1, NUV_GetNumAllocations());
        // The whole length is usable (the address sanitizer build checks it).
        std::memset(p, 0x5C, len);
        NUV_SIMDFree(p);
        EXPECT_EQ(allocations, NUV_GetNumAllocations());
    }
    NUV_SIMDFree(nullptr);
    // Room added for alignment would wrap these sizes round to a tiny request: SIZE_MAX - 8 plus
    // 16 is 7. They must be refused instead.
    EXPECT_EQ(nullptr, NUV_SIMDAlloc(SIZE_MAX));
    EXPECT_EQ(nullptr, NUV_SIMDAlloc(SIZE_MAX - 8));
}

TEST(SimdAlloc, ReallocKeepsTheDataAndTheAlignment) {
    int allocations = NUV_GetNumAllocations();
    // Reallocating null acts as a fresh allocation.
    auto* p = static_cast<unsigned char*>(NUV_SIMDRealloc(nullptr, 32));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
    for (int i = 0; i < 32; ++i) p[i] = static_cast<unsigned char>(i);
    const size_t sizes[] = {4096, 100000, 20, 64};
    // Counts the leading bytes that have survived every resize so far: it stays 32 through 4096
    // and 100000, drops to 20, and remains 20 when the block grows to 64.
    size_t kept = 32;
    for (size_t len : sizes) {
        SCOPED_TRACE(len);
        p = static_cast<unsigned char*>(NUV_SIMDRealloc(p, len));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        kept = std::min(kept, len);
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(static_cast<unsigned char>(i), p[i]) << i;
        // Writes the rest of the block to show it is usable, without touching the bytes the next
        // round compares.
        std::memset(p + kept, 0xEE, len - kept);
    }
    // An impossible size fails and leaves the block as it was.
    EXPECT_EQ(nullptr, NUV_SIMDRealloc(p, SIZE_MAX));
    // The failed result was not assigned to p, so p still owns the block and must be freed below.
    EXPECT_EQ(1, p[1]);
    EXPECT_EQ(allocations + 1, NUV_GetNumAllocations());
    NUV_SIMDFree(p);
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
}

// An allocator whose blocks alternate between two offsets modulo 16, so a
// reallocation always lands the data off the alignment it had.
int g_shift_calls = 0;

// Keeps a small header before the returned pointer: the requested size 16 bytes back and the start
// of the malloc block 8 bytes back. Both offsets are at least 16, so the header always fits.
void* shifting_malloc(size_t size) {
    size_t offset = (g_shift_calls++ % 2) ? 24 : 16;
    auto* raw = static_cast<unsigned char*>(std::malloc(size + offset));
    if (!raw) return nullptr;
    unsigned char* user = raw + offset;
    std::memcpy(user - 8, &raw, sizeof(raw));
    std::memcpy(user - 16, &size, sizeof(size));
    return user;
}
void shifting_free(void* mem) {
    if (!mem) return;
    unsigned char* raw;
    std::memcpy(&raw, static_cast<unsigned char*>(mem) - 8, sizeof(raw));
    std::free(raw);
}
// Never resizes in place, so each call takes the next offset in turn. The old block is released
// only once the new one exists, as realloc promises on failure.
void* shifting_realloc(void* mem, size_t size) {
    void* fresh = shifting_malloc(size);
    if (fresh && mem) {
        size_t old_size;
        std::memcpy(&old_size, static_cast<unsigned char*>(mem) - 16, sizeof(old_size));
        // The smaller size bounds the copy, which keeps it inside both blocks when growing or
        // shrinking.
        std::memcpy(fresh, mem, std::min(old_size, size));
        shifting_free(mem);
    }
    return fresh;
}
void* shifting_calloc(size_t n, size_t size) {
    void* p = shifting_malloc(n * size);
    if (p) std::memset(p, 0, n * size);
    return p;
}

TEST(SimdAlloc, ReallocMovesDataWhenTheBlockShiftsAlignment) {
    NUV_malloc_func m;
    NUV_calloc_func c;
    NUV_realloc_func r;
    NUV_free_func f;
    // The current functions are saved so they can be put back at the end; the allocator setting is
    // global and later tests depend on it.
    NUV_GetMemoryFunctions(&m, &c, &r, &f);
    ASSERT_EQ(0, NUV_SetMemoryFunctions(shifting_malloc, shifting_calloc, shifting_realloc,
                                        shifting_free));
    auto* p = static_cast<unsigned char*>(NUV_SIMDAlloc(48));
    // Results are gathered in a flag because a fatal assertion would return early and leave the
    // shifting allocator installed.
    bool all_kept = p != nullptr;
    for (int i = 0; p && i < 48; ++i) p[i] = static_cast<unsigned char>(200 - i);
    // The sizes are 48, 64, 80 and 96, so the 48 bytes written at the start must survive every
    // round.
    for (int round = 0; all_kept && round < 4; ++round) {
        p = static_cast<unsigned char*>(NUV_SIMDRealloc(p, 48 + 16 * round));
        all_kept = p && reinterpret_cast<uintptr_t>(p) % 16 == 0;
        for (int i = 0; all_kept && i < 48; ++i) all_kept = p[i] == static_cast<unsigned char>(200 - i);
    }
    // Must come before the old functions return, as this block has to be released by the allocator
    // that made it.
    NUV_SIMDFree(p);
    NUV_SetMemoryFunctions(m, c, r, f);
    EXPECT_TRUE(all_kept);
    // One allocation and four reallocations make at least five calls, which proves the replacement
    // functions were really used.
    EXPECT_GE(g_shift_calls, 5);
}

struct LocaleCase {
    const char* hint;
    std::vector<std::pair<std::string, std::string>> expected;  // "" country: null
};

TEST(Locales, HintIsSplitIntoLanguageAndCountry) {
    const LocaleCase cases[] = {
        {"en_US, fr , de_DE", {{"en", "US"}, {"fr", ""}, {"de", "DE"}}},
        {"pt_BR", {{"pt", "BR"}}},
        {"  ja  ", {{"ja", ""}}},
        {"en_GB,", {{"en", "GB"}}},
        {"es_", {{"es", ""}}},  // empty country text
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.hint);
        NUV_SetHint("NUV_PREFERRED_LOCALES", c.hint);
        int allocations = NUV_GetNumAllocations();
        NUV_Locale* list = NUV_GetPreferredLocales();
        ASSERT_NE(nullptr, list);
        // The list and its strings share one allocation, so a single NUV_free releases everything.
        EXPECT_EQ(allocations + 1, NUV_GetNumAllocations()) << "one block";
        size_t i = 0;
        for (; list[i].language; ++i) {
            // Fatal, so a list that is too long cannot index past the expected entries.
            ASSERT_LT(i, c.expected.size());
            EXPECT_EQ(c.expected[i].first, list[i].language);
            // A std::string cannot be built from null, so a missing country is compared as empty
            // text.
            std::string country = list[i].country ? list[i].country : "";
            EXPECT_EQ(c.expected[i].second, country);
            // For "es_" either null or an empty string is accepted; the other cases without a
            // country must give null.
            if (c.expected[i].second.empty() && std::strcmp(c.hint, "es_") != 0) {
                EXPECT_EQ(nullptr, list[i].country);
            }
        }
        EXPECT_EQ(c.expected.size(), i);
        NUV_free(list);
    }
    // Hints outlive the test, so this one is cleared for those that follow.
    NUV_ResetHint("NUV_PREFERRED_LOCALES");
}

TEST(Locales, EmptyHintOrNoSystemLocaleGivesNull) {
    NUV_SetHint("NUV_PREFERRED_LOCALES", "");
    EXPECT_EQ(nullptr, NUV_GetPreferredLocales());
    NUV_ResetHint("NUV_PREFERRED_LOCALES");
    // Without a Java VM the system locale cannot be had either.
    EXPECT_EQ(nullptr, NUV_GetPreferredLocales());
}

TEST(Locales, LongHintIsCutTo127Characters) {
    std::string hint(300, 'x');
    NUV_SetHint("NUV_PREFERRED_LOCALES", hint.c_str());
    NUV_Locale* list = NUV_GetPreferredLocales();
    ASSERT_NE(nullptr, list);
    // With no comma in the 300 characters, the 127 that remain form a single language, and the
    // next entry ends the list.
    EXPECT_EQ(127u, std::strlen(list[0].language));
    EXPECT_EQ(nullptr, list[1].language);
    NUV_free(list);
    NUV_ResetHint("NUV_PREFERRED_LOCALES");
}

TEST(Power, BatteryReportsMapToStates) {
    using nuv::system::BatteryReport;
    struct Case {
        BatteryReport report;
        NUV_PowerState state;
        int seconds, percent;
    } cases[] = {
        {{false, true, true, true, -1, 50}, NUV_POWERSTATE_UNKNOWN, -1, -1},
        {{true, false, false, true, -1, 63}, NUV_POWERSTATE_ON_BATTERY, -1, 63},
        {{true, true, true, true, -1, 100}, NUV_POWERSTATE_CHARGED, -1, 100},
        {{true, true, false, true, -1, 20}, NUV_POWERSTATE_CHARGING, -1, 20},
        {{true, true, false, false, -1, 0}, NUV_POWERSTATE_NO_BATTERY, -1, -1},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an output left unwritten fails the comparison.
        int seconds = 99, percent = 99;
        EXPECT_EQ(c.state, nuv::system::power_state(c.report, &seconds, &percent));
        EXPECT_EQ(c.seconds, seconds) << c.state;
        EXPECT_EQ(c.percent, percent) << c.state;
        // Either output may be null, and the state must not change because of it.
        EXPECT_EQ(c.state, nuv::system::power_state(c.report, nullptr, nullptr));
    }
}

TEST(Power, WithoutAJavaVmTheStateIsUnknown) {
    EXPECT_EQ(NUV_POWERSTATE_UNKNOWN, NUV_GetPowerInfo(nullptr, nullptr));
    // Starting from 5 shows that unknown values are actively written as -1.
    int seconds = 5, percent = 5;
    EXPECT_EQ(NUV_POWERSTATE_UNKNOWN, NUV_GetPowerInfo(&seconds, &percent));
    EXPECT_EQ(-1, seconds);
    EXPECT_EQ(-1, percent);
}

TEST(Paths, BasePathIsUnsupportedAndPrefPathNeedsStorage) {
    NUV_ClearError();
    EXPECT_EQ(nullptr, NUV_GetBasePath());
    EXPECT_STREQ("That operation is not supported", NUV_GetError());
    // A failed call must not leave an allocation behind.
    int allocations = NUV_GetNumAllocations();
    EXPECT_EQ(nullptr, NUV_GetPrefPath("org", "app"));
    EXPECT_STRNE("", NUV_GetError());
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
}

TEST(OpenURL, NullIsInvalidAndNoVmCannotOpen) {
    EXPECT_EQ(-1, NUV_OpenURL(nullptr));
    EXPECT_STREQ("Parameter 'url' is invalid", NUV_GetError());
    // Without this, the message from the null call would satisfy the last check even if the second
    // call set none.
    NUV_ClearError();
    EXPECT_EQ(-1, NUV_OpenURL("https://example.invalid/"));
    EXPECT_STRNE("", NUV_GetError());
}

}  // namespace
