/*
 * Checks NUV_crc32 and NUV_crc16 against published check values and against slow bit-by-bit
 * references that work in the opposite bit order, so a mistake in one form is unlikely to repeat
 * in the other. Random buffers go through both, and through zlib where the build has it. Each
 * buffer is also summed in two parts to show that a returned CRC can seed the next call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "NUV_stdinc.h"

#ifdef NUV_TEST_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// Independent formulations: the CRCs as non-reflected, MSB-first shift
// registers over bit-reversed bytes, result bit-reversed at the end.
template <class T>
T reverse_bits(T v, int bits) {
    // Bit 0 of v enters r first and so ends up highest: 0x01 over 8 bits becomes 0x80.
    T r = 0;
    for (int i = 0; i < bits; ++i) r = T(r << 1 | ((v >> i) & 1));
    return r;
}

// The register starts at 0 and gets no final inversion, so empty data gives 0.
uint16_t crc16_arc_msb_first(const std::vector<uint8_t>& data) {
    uint16_t reg = 0;
    for (uint8_t byte : data) {
        reg ^= uint16_t(reverse_bits<uint8_t>(byte, 8) << 8);
        for (int i = 0; i < 8; ++i) reg = (reg & 0x8000) ? uint16_t(reg << 1 ^ 0x8005) : uint16_t(reg << 1);
    }
    return reverse_bits<uint16_t>(reg, 16);
}

uint32_t crc32_msb_first(const std::vector<uint8_t>& data) {
    // Starting at all ones and inverting at the end cancel out for empty data, which gives 0.
    uint32_t reg = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        reg ^= uint32_t(reverse_bits<uint8_t>(byte, 8)) << 24;
        for (int i = 0; i < 8; ++i) reg = (reg & 0x80000000u) ? (reg << 1 ^ 0x04C11DB7u) : (reg << 1);
    }
    return reverse_bits<uint32_t>(reg, 32) ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

}  // namespace

TEST(Crc, CheckValuesOfTheNineDigits) {
    const char digits[] = "123456789";
    // The length 9 leaves out the string's terminating zero.
    EXPECT_EQ(0xCBF43926u, NUV_crc32(0, digits, 9));
    EXPECT_EQ(0xBB3D, NUV_crc16(0, digits, 9));
    EXPECT_EQ(0u, NUV_crc32(0, digits, 0));
    EXPECT_EQ(0, NUV_crc16(0, digits, 0));
}

TEST(Crc, RandomDataMatchesReferencesAndContinues) {
    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    for (int iter = 0; iter < 200; ++iter) {
        auto data = random_bytes(rng, rng() % 700);
        // Guards against a modulo by zero. Otherwise split is below the size, so the second part
        // has at least one byte while the first may be empty.
        size_t split = data.empty() ? 0 : rng() % data.size();
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter);
        uint32_t sum32 = NUV_crc32(0, data.data(), data.size());
        uint16_t crc16 = NUV_crc16(0, data.data(), data.size());
        EXPECT_EQ(crc32_msb_first(data), sum32);
        EXPECT_EQ(crc16_arc_msb_first(data), crc16);
#ifdef NUV_TEST_HAVE_ZLIB
        EXPECT_EQ(sum32, uint32_t(::crc32(0, data.data(), uInt(data.size()))));
        // zlib's intermediate value is handed to NUV_crc32 as well, so the two must agree on the
        // running state and not just on final sums.
        uLong z = ::crc32(0, data.data(), uInt(split));
        EXPECT_EQ(uint32_t(::crc32(z, data.data() + split, uInt(data.size() - split))),
                  NUV_crc32(uint32_t(z), data.data() + split, data.size() - split));
#endif
        uint32_t part32 = NUV_crc32(0, data.data(), split);
        EXPECT_EQ(sum32, NUV_crc32(part32, data.data() + split, data.size() - split));
        uint16_t part16 = NUV_crc16(0, data.data(), split);
        EXPECT_EQ(crc16, NUV_crc16(part16, data.data() + split, data.size() - split));
    }
}
