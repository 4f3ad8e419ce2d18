// Exported keyboard calls.
#include "events/keyboard_internal.h"
#include "internal.h"

namespace kb = nuv::keyboard;

extern "C" {

// Thin C entry points over nuv::keyboard; what they add is a range check on scancodes, an error
// for a bad scancode or name, and empty strings in place of null names.
NUV_Window* NUV_GetKeyboardFocus(void) { return kb::focus(); }

const uint8_t* NUV_GetKeyboardState(int* numkeys) {
    if (numkeys) *numkeys = NUV_NUM_SCANCODES;
    return kb::key_state();
}

void NUV_ResetKeyboard(void) { kb::reset(); }

uint16_t NUV_GetModState(void) { return kb::mod_state(); }
void NUV_SetModState(uint16_t modstate) { kb::set_mod_state(modstate); }

NUV_Keycode NUV_GetKeyFromScancode(NUV_Scancode scancode) {
    if (scancode < 0 || scancode >= NUV_NUM_SCANCODES) {
        nuv::invalid_param("scancode");
        return NUVK_UNKNOWN;
    }
    return kb::keymap_entry(scancode);
}

NUV_Scancode NUV_GetScancodeFromKey(NUV_Keycode key) {
    // Scans upward through the current keymap, so when two scancodes produce the same key, the
    // lower one is returned. No match sets no error.
    for (int sc = 0; sc < NUV_NUM_SCANCODES; ++sc) {
        if (kb::keymap_entry(static_cast<NUV_Scancode>(sc)) == key) return static_cast<NUV_Scancode>(sc);
    }
    return NUV_SCANCODE_UNKNOWN;
}

const char* NUV_GetScancodeName(NUV_Scancode scancode) {
    if (scancode < 0 || scancode >= NUV_NUM_SCANCODES) {
        nuv::invalid_param("scancode");
        return "";
    }
    // A valid scancode without a name gives an empty string but, unlike one out of range, sets no
    // error.
    const char* name = kb::scancode_name(scancode);
    return name ? name : "";
}

NUV_Scancode NUV_GetScancodeFromName(const char* name) {
    const NUV_Scancode scancode = kb::scancode_from_name(name);
    if (scancode == NUV_SCANCODE_UNKNOWN) nuv::invalid_param("name");
    return scancode;
}

}  // extern "C"
