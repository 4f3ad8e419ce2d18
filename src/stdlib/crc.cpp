// CRC-16/ARC and CRC-32 (zlib's). Each byte step is the bitwise one, done
// once per possible index byte at compile time, so the loop is a lookup.
#include <array>

#include "NUV_stdinc.h"

namespace {

constexpr uint16_t kCrc16Poly = 0xA001;       // 0x8005 reflected
constexpr uint32_t kCrc32Poly = 0xEDB88320u;  // 0x04C11DB7 reflected

constexpr std::array<uint16_t, 256> make_crc16_table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ kCrc16Poly) : uint16_t(crc >> 1);
        table[i] = crc;
    }
    return table;
}

// The step works on the inverted register: a set low bit shifts plainly, a
// clear one brings in the polynomial. That folds zlib's initial and final
// inversions into every byte, so a previous result continues the checksum.
constexpr std::array<uint32_t, 256> make_crc32_table() {
    std::array<uint32_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) : (kCrc32Poly ^ (r >> 1));
        table[i] = r;
    }
    return table;
}

constexpr auto kCrc16Table = make_crc16_table();
constexpr auto kCrc32Table = make_crc32_table();

uint16_t crc16_bytes(uint16_t crc, const uint8_t* bytes, size_t len) {
    for (size_t i = 0; i < len; ++i) crc = uint16_t((crc >> 8) ^ kCrc16Table[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

uint32_t crc32_bytes(uint32_t crc, const uint8_t* bytes, size_t len) {
    for (size_t i = 0; i < len; ++i)
        crc = kCrc32Table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8) ^ 0xFF000000u;
    return crc;
}

}  // namespace

extern "C" {

uint16_t NUV_crc16(uint16_t crc, const void* data, size_t len) {
    return crc16_bytes(crc, static_cast<const uint8_t*>(data), len);
}

uint32_t NUV_crc32(uint32_t crc, const void* data, size_t len) {
    return crc32_bytes(crc, static_cast<const uint8_t*>(data), len);
}

}  // extern "C"
