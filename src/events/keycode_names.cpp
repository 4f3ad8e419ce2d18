// The default keymap and key names in both directions.
#include <cstring>

#include "events/keyboard_internal.h"
#include "internal.h"

namespace nuv::keyboard {

// Maps scancodes to the keycodes of the default layout and translates between keycodes and their
// names. Letters, digits, punctuation and a few control keys have their character as keycode;
// other named keys carry the scancode itself, marked by NUVK_SCANCODE_MASK. A name is read either
// as a single character or through the scancode name table, and a table match yields the default
// keycode, not the one in the current keymap.
NUV_Keycode default_keycode(NUV_Scancode scancode) {
    if (scancode >= NUV_SCANCODE_A && scancode <= NUV_SCANCODE_Z) return 'a' + (scancode - NUV_SCANCODE_A);
    if (scancode >= NUV_SCANCODE_1 && scancode <= NUV_SCANCODE_9) return '1' + (scancode - NUV_SCANCODE_1);
    switch (scancode) {
        case NUV_SCANCODE_0: return '0';
        case NUV_SCANCODE_RETURN: return '\r';
        case NUV_SCANCODE_ESCAPE: return 0x1B;
        case NUV_SCANCODE_BACKSPACE: return '\b';
        case NUV_SCANCODE_TAB: return '\t';
        case NUV_SCANCODE_SPACE: return ' ';
        case NUV_SCANCODE_DELETE: return 0x7F;
        default: break;
    }
    // The punctuation keys produce the character they are named by.
    if (scancode >= NUV_SCANCODE_MINUS && scancode <= NUV_SCANCODE_SLASH)
        return static_cast<unsigned char>(scancode_name(scancode)[0]);
    return scancode_name(scancode) ? NUV_SCANCODE_TO_KEYCODE(scancode) : NUVK_UNKNOWN;
}

void get_default_keymap(NUV_Keycode keymap[NUV_NUM_SCANCODES]) {
    for (int sc = 0; sc < NUV_NUM_SCANCODES; ++sc) keymap[sc] = default_keycode(static_cast<NUV_Scancode>(sc));
}

}  // namespace nuv::keyboard

namespace {

using nuv::keyboard::scancode_name;

// Decodes a text that is exactly one multi-byte sequence of the length its
// lead byte announces; anything else names no key.
NUV_Keycode decode_sequence(const unsigned char* s, size_t bytes, size_t want, unsigned lead_bits) {
    // Here want includes the lead byte, and lead_bits is the number of payload bits in it; each
    // later byte adds six. C3 A9 with want 2 and lead_bits 5 gives 3, then 3 << 6 | 0x29 = 0xE9.
    if (bytes != want) return NUVK_UNKNOWN;
    uint32_t code = s[0] & ((1u << lead_bits) - 1);
    for (size_t i = 1; i < want; ++i) code = (code << 6) | (s[i] & 0x3F);
    return static_cast<NUV_Keycode>(code);
}

}  // namespace

extern "C" {

const char* NUV_GetKeyName(NUV_Keycode key) {
    // Holds an encoded name, at most four bytes and the NUL. The next call that encodes a
    // character overwrites it, so callers must copy a name they want to keep.
    static char name[8];
    if (key & NUVK_SCANCODE_MASK) {
        const int scancode = key & ~NUVK_SCANCODE_MASK;
        if (scancode < 0 || scancode >= NUV_NUM_SCANCODES) {
            nuv::invalid_param("scancode");
            return "";
        }
        const char* text = scancode_name(scancode);
        return text ? text : "";
    }
    // These keycodes are control characters or a blank, so they are shown by key name instead of
    // being encoded.
    switch (key) {
        case '\r': return scancode_name(NUV_SCANCODE_RETURN);
        case 0x1B: return scancode_name(NUV_SCANCODE_ESCAPE);
        case '\b': return scancode_name(NUV_SCANCODE_BACKSPACE);
        case '\t': return scancode_name(NUV_SCANCODE_TAB);
        case ' ': return scancode_name(NUV_SCANCODE_SPACE);
        case 0x7F: return scancode_name(NUV_SCANCODE_DELETE);
        default: break;
    }
    // Letter keys are named by capitals; NUV_GetKeyFromName turns a capital back into the
    // lower-case keycode.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    const size_t bytes = nuv::keyboard::utf8_encode(static_cast<uint32_t>(key), name);
    name[bytes] = '\0';
    return name;
}

NUV_Keycode NUV_GetKeyFromName(const char* name) {
    if (!name) return NUVK_UNKNOWN;
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    const size_t bytes = std::strlen(name);
    // Tested from the highest lead byte down, since each test is only a lower bound.
    if (s[0] >= 0xF0) return decode_sequence(s, bytes, 4, 3);
    if (s[0] >= 0xE0) return decode_sequence(s, bytes, 3, 4);
    if (s[0] >= 0xC0) return decode_sequence(s, bytes, 2, 5);
    if (bytes == 1) {
        if (s[0] >= 'A' && s[0] <= 'Z') return s[0] + ('a' - 'A');
        return s[0];
    }
    const NUV_Scancode scancode = nuv::keyboard::scancode_from_name(name);
    if (scancode == NUV_SCANCODE_UNKNOWN) {
        nuv::invalid_param("name");
        return NUVK_UNKNOWN;
    }
    return nuv::keyboard::default_keycode(scancode);
}

}  // extern "C"
