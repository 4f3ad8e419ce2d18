// Text producers: characters typed as key presses, committed text and the
// input method's editing text.
#include <cstring>

#include "NUV_events.h"
#include "NUV_hints.h"
#include "events/events_internal.h"
#include "events/keyboard_internal.h"
#include "events/window_link.h"
#include "internal.h"

namespace nuv::keyboard {
namespace {

// Turns characters and strings from platform code into input events. A character below 128 is
// looked up in a constant table and replayed as virtual key presses. Committed and editing text
// become events for the window with keyboard focus, and nothing is queued when their event type is
// disabled.
struct CharKey {
    uint8_t scancode;
    bool shift;
};

// Characters below 128 as the keys of a US layout.
struct CharKeyTable {
    CharKey keys[128] = {};
    // Pairs chars[i] with scancodes[i], so both must be in the same order. With kDigitRow, '1' and
    // '!' both get scancode 30, the second with shift.
    void set(const char* chars, const int* scancodes, bool shift) {
        for (int i = 0; chars[i]; ++i)
            keys[static_cast<unsigned char>(chars[i])] = {static_cast<uint8_t>(scancodes[i]), shift};
    }
    CharKeyTable() {
        keys[8] = {NUV_SCANCODE_BACKSPACE, false};
        keys[10] = keys[13] = {NUV_SCANCODE_RETURN, false};
        keys[' '] = {NUV_SCANCODE_SPACE, false};
        for (int i = 0; i < 26; ++i) {
            keys['a' + i] = {static_cast<uint8_t>(NUV_SCANCODE_A + i), false};
            keys['A' + i] = {static_cast<uint8_t>(NUV_SCANCODE_A + i), true};
        }
        static const int kDigitRow[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
        set("1234567890", kDigitRow, false);
        set("!@#$%^&*()", kDigitRow, true);
        static const int kPunctuation[] = {45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56};
        set("-=[]\\;'`,./", kPunctuation, false);
        set("_+{}|:\"~<>?", kPunctuation, true);
        keys[127] = {NUV_SCANCODE_BACKSPACE, true};
    }
};

const CharKeyTable kCharKeys;

}  // namespace

int send_character_as_key(int code) {
    // Stays at scancode 0 for a code outside 0 .. 127; the producers ignore that scancode, so
    // nothing is pressed.
    CharKey key = {0, false};
    if (code >= 0 && code < 128) key = kCharKeys.keys[code];
    const auto scancode = static_cast<NUV_Scancode>(key.scancode);
    // Shift goes down before the key and up after it, so the key is seen with shift held: 'A'
    // gives shift down, A down, A up, shift up.
    if (key.shift) send_virtual_key(NUV_PRESSED, NUV_SCANCODE_LSHIFT);
    send_virtual_key(NUV_PRESSED, scancode);
    send_virtual_key(NUV_RELEASED, scancode);
    if (key.shift) send_virtual_key(NUV_RELEASED, NUV_SCANCODE_LSHIFT);
    return 0;
}

int send_text(const char* text) {
    if (!text) return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    // Control characters arrive as keys, never as text.
    if (first < 0x20 || first == 0x7F) return 0;
    if (!events::enabled(NUV_TEXTINPUT)) return 0;
    int queued = 0;
    while (*text) {
        NUV_Event event = {};
        event.text.type = NUV_TEXTINPUT;
        event.text.windowid = window_id(focus());
        // The next piece starts where this one ended: 40 ASCII bytes go out as 31 and 9.
        const size_t taken = utf8_bounded_copy(event.text.text, text, sizeof event.text.text);
        // Nothing is copied when only a lone lead byte remains; without the break the loop would
        // never advance.
        if (taken == 0) break;
        queued |= events::push(event);
        text += taken;
    }
    return queued;
}

int send_editing_text(const char* text, int start, int length) {
    if (!events::enabled(NUV_TEXTEDITING)) return 0;
    if (!text) text = "";
    NUV_Event event = {};
    const size_t bytes = std::strlen(text);
    // The extended event carries the whole string in a heap copy; otherwise text that is too long
    // is cut to the fixed array.
    if (NUV_GetHintBoolean("NUV_IME_SUPPORT_EXTENDED_TEXT", 0) &&
        bytes >= NUV_TEXTEDITINGEVENT_TEXT_SIZE) {
        event.editExt.type = NUV_TEXTEDITING_EXT;
        event.editExt.windowid = window_id(focus());
        event.editExt.text = static_cast<char*>(alloc_for_caller(bytes + 1));
        if (!event.editExt.text) return 0;
        std::memcpy(event.editExt.text, text, bytes + 1);
        event.editExt.start = start;
        event.editExt.length = length;
        const int queued = events::push(event);
        // Not queued: nobody else will ever free the copy.
        if (!queued) NUV_free(event.editExt.text);
        return queued;
    }
    event.edit.type = NUV_TEXTEDITING;
    event.edit.windowid = window_id(focus());
    utf8_bounded_copy(event.edit.text, text, sizeof event.edit.text);
    event.edit.start = start;
    event.edit.length = length;
    return events::push(event);
}

}  // namespace nuv::keyboard
