// UTF-8 helpers shared by key names and text events.
#include <algorithm>
#include <cstring>

#include "events/keyboard_internal.h"

namespace nuv::keyboard {

// Encodes code points as UTF-8 and copies UTF-8 text into fixed buffers without leaving half a
// character at the end. The encoder puts six bits into each trailing byte and the rest into the
// lead byte, so 0xE9 becomes C3 A9. The copy reads lead bytes the other way, to learn how long the
// last sequence should be.
size_t utf8_encode(uint32_t code_point, char* out) {
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    if (code_point < 0x80) {
        bytes[0] = static_cast<unsigned char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | ((code_point >> 6) & 0x1F));
        bytes[1] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point > 0xFFFF) {
        bytes[0] = static_cast<unsigned char>(0xF0 | ((code_point >> 18) & 0x07));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
        return 4;
    }
    bytes[0] = static_cast<unsigned char>(0xE0 | ((code_point >> 12) & 0x0F));
    bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 3;
}

namespace {

// Length of the sequence a lead byte starts, 0 for anything else.
size_t sequence_bytes(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

size_t utf8_bounded_copy(char* dst, const char* src, size_t dst_bytes) {
    if (dst_bytes == 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    size_t n = std::min(std::strlen(src), dst_bytes - 1);
    if (n > 0) {
        const unsigned char last = s[n - 1];
        // A lead byte in last place has lost its whole tail, so it is dropped.
        if (last >= 0xC0 && last <= 0xF4) {
            --n;
        } else if (last >= 0x80 && last <= 0xBF && n > 1) {
            for (size_t i = n - 1; i >= 1; --i) {
                // Walks back to the lead byte and cuts there if its sequence does not end exactly
                // at n. With n = 31 and a three-byte character starting at index 29, 29 + 3 is 32,
                // so n becomes 29.
                const size_t len = sequence_bytes(s[i - 1]);
                if (len == 0) continue;
                if (i - 1 + len != n) n = i - 1;
                break;
            }
        }
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

}  // namespace nuv::keyboard
