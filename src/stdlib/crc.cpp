// CRC-16/ARC and CRC-32 (zlib's), bit by bit: small and table-free, since
// the library only checksums short controller reports and file headers.
#include "NUV_stdinc.h"

namespace {
constexpr uint16_t kCrc16Poly = 0xA001;    // 0x8005 reflected
constexpr uint32_t kCrc32Poly = 0xEDB88320u;  // 0x04C11DB7 reflected
}  // namespace

extern "C" {

uint16_t NUV_crc16(uint16_t crc, const void* data, size_t len) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < len; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ kCrc16Poly)
                            : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// The initial and final inversions are folded into each byte step, so a
// previous result continues the checksum exactly as zlib's crc32 does.
uint32_t NUV_crc32(uint32_t crc, const void* data, size_t len) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < len; ++i) {
        uint32_t r = (crc & 0xFF) ^ bytes[i];
        for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) : (kCrc32Poly ^ (r >> 1));
        crc = r ^ (crc >> 8) ^ 0xFF000000u;
    }
    return crc;
}

}  // extern "C"
