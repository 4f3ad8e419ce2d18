// Key state, modifiers, the keymap and focus: the core every key producer
// goes through.
#include <cstring>

#include "NUV_events.h"
#include "NUV_hints.h"
#include "NUV_timer.h"
#include "events/events_internal.h"
#include "events/keyboard_internal.h"
#include "events/mouse_link.h"
#include "events/window_link.h"
#include "subsystems.h"

namespace nuv {
namespace {
// Tracks which keys are down, which sources hold them, the modifier bits, the keymap and the
// focused window. The send functions pass a source tag to send_key_change, which updates that
// state first and then queues an event if its type is enabled. Focus changes, reset and the
// auto-release step feed their key releases through the same function, so state and events stay in
// step. Time comes from input_ticks, which a replaceable source can drive. Everything lives in one
// unlocked record.
TickSource g_tick_source = nullptr;
}  // namespace

uint32_t input_ticks() { return g_tick_source ? g_tick_source() : NUV_GetTicks(); }
// Null restores NUV_GetTicks. A stored hardware timestamp is not converted, so swapping clocks
// while one is set distorts its age.
void set_input_tick_source(TickSource source) { g_tick_source = source; }

}  // namespace nuv

namespace nuv::keyboard {

// Process-wide, unlocked: written by the input thread, read by the
// application (byte-sized fields, so a reader sees old or new values).
struct Keyboard {
    NUV_Window* focus = nullptr;
    uint8_t keystate[NUV_NUM_SCANCODES] = {};
    // A bit set of the sources holding each key, so one key can be held by several at once; 0 when
    // the key is up.
    uint8_t keysource[NUV_NUM_SCANCODES] = {};
    uint16_t modstate = 0;
    NUV_Keycode keymap[NUV_NUM_SCANCODES] = {};
    // Lets the release step skip scanning the whole table when no auto-release key was sent.
    bool autorelease_pending = false;
    uint32_t hardware_timestamp = 0;
};

Keyboard g_keyboard;

namespace {

uint16_t modifier_of(NUV_Keycode keycode) {
    switch (keycode) {
        case NUVK_LSHIFT: return NUV_KEYMOD_LSHIFT;
        case NUVK_RSHIFT: return NUV_KEYMOD_RSHIFT;
        case NUVK_LCTRL: return NUV_KEYMOD_LCTRL;
        case NUVK_RCTRL: return NUV_KEYMOD_RCTRL;
        case NUVK_LALT: return NUV_KEYMOD_LALT;
        case NUVK_RALT: return NUV_KEYMOD_RALT;
        case NUVK_LGUI: return NUV_KEYMOD_LGUI;
        case NUVK_RGUI: return NUV_KEYMOD_RGUI;
        case NUVK_MODE: return NUV_KEYMOD_MODE;
        default: return 0;
    }
}

uint16_t lock_toggle_of(NUV_Keycode keycode) {
    switch (keycode) {
        case NUVK_NUMLOCKCLEAR: return NUV_KEYMOD_NUM;
        case NUVK_CAPSLOCK: return NUV_KEYMOD_CAPS;
        case NUVK_SCROLLLOCK: return NUV_KEYMOD_SCROLL;
        default: return 0;
    }
}

// For an ordinary key the bit is 0, so both the set and the clear leave modstate unchanged.
void update_modifiers(uint8_t state, NUV_Keycode keycode) {
    Keyboard& kb = g_keyboard;
    const uint16_t toggle = lock_toggle_of(keycode);
    if (toggle) {
        // Lock keys flip on press and leave their toggle alone on release.
        if (state == NUV_PRESSED) kb.modstate ^= toggle;
        return;
    }
    const uint16_t bit = modifier_of(keycode);
    if (state == NUV_PRESSED)
        kb.modstate |= bit;
    else
        kb.modstate &= static_cast<uint16_t>(~bit);
}

void maybe_minimize_on_alt_tab(NUV_Keycode keycode, uint8_t state) {
    Keyboard& kb = g_keyboard;
    if (keycode != NUVK_TAB || state != NUV_PRESSED || !(kb.modstate & NUV_KEYMOD_ALT)) return;
    // Both flags are required: a window that is only fullscreen, or only grabbed, is not
    // minimized.
    const uint32_t grabbed = kWindowKeyboardGrabbed | kWindowFullscreen;
    if (!kb.focus || (window_flags(kb.focus) & grabbed) != grabbed) return;
    if (NUV_GetHintBoolean("NUV_ALLOW_ALT_TAB_WHILE_GRABBED", 1)) minimize_window(kb.focus);
}

// Returns 1 only when an event was queued, so 0 does not mean the state stayed the same.
int send_key_change(uint8_t source, uint8_t state, NUV_Scancode scancode, NUV_Keycode keycode) {
    Keyboard& kb = g_keyboard;
    if (scancode <= 0 || scancode >= NUV_NUM_SCANCODES) return 0;
    if (state != NUV_PRESSED && state != NUV_RELEASED) return 0;

    uint8_t repeat = 0;
    if (state == NUV_PRESSED) {
        if (kb.keystate[scancode]) {
            // A second source pressing a held key is only recorded. If a virtual key is down and
            // hardware presses it, the first hardware press returns 0 here and the next one goes
            // out as a repeat.
            if (!(kb.keysource[scancode] & source)) {
                kb.keysource[scancode] |= source;
                return 0;
            }
            repeat = 1;
        }
        kb.keysource[scancode] |= source;
    } else {
        if (!kb.keystate[scancode]) return 0;
        // One release ends the key for all sources, even those that never let go.
        kb.keysource[scancode] = 0;
    }
    kb.keystate[scancode] = state;

    if (keycode == NUVK_UNKNOWN) keycode = kb.keymap[scancode];
    if (source == kSourceAutoRelease) {
        kb.autorelease_pending = true;
    } else if (source == kSourceHardware) {
        kb.hardware_timestamp = input_ticks();
        // 0 means "no recent press", so a press at tick 0 must not vanish.
        if (kb.hardware_timestamp == 0) kb.hardware_timestamp = 1;
    }
    // Done before the event is built, so a Shift press already reports its own bit in mod and its
    // release no longer does.
    update_modifiers(state, keycode);

    int queued = 0;
    const uint32_t type = state == NUV_PRESSED ? NUV_KEYDOWN : NUV_KEYUP;
    // Tested only after the state update, so key_state stays right while the event type is
    // disabled.
    if (events::enabled(type)) {
        NUV_Event event = {};
        event.key.type = type;
        event.key.windowid = window_id(kb.focus);
        event.key.state = state;
        event.key.repeat = repeat;
        event.key.keysym.scancode = static_cast<uint32_t>(scancode);
        event.key.keysym.keycode = keycode;
        event.key.keysym.mod = kb.modstate;
        queued = events::push(event);
    }
    // Runs after the push, so the Tab press is queued before the window is minimized.
    maybe_minimize_on_alt_tab(keycode, state);
    return queued;
}

}  // namespace

void init() {
    NUV_Keycode keymap[NUV_NUM_SCANCODES];
    get_default_keymap(keymap);
    std::memcpy(g_keyboard.keymap, keymap, sizeof keymap);
}

// Clears state without sending key releases, and leaves the keymap as it is; init replaces that.
void quit() {
    Keyboard& kb = g_keyboard;
    kb.focus = nullptr;
    std::memset(kb.keystate, 0, sizeof kb.keystate);
    std::memset(kb.keysource, 0, sizeof kb.keysource);
    kb.modstate = 0;
    kb.autorelease_pending = false;
    kb.hardware_timestamp = 0;
}

int send_key(uint8_t state, NUV_Scancode scancode) {
    return send_key_change(kSourceHardware, state, scancode, NUVK_UNKNOWN);
}

int send_key_with_keycode(uint8_t state, NUV_Scancode scancode, NUV_Keycode keycode) {
    return send_key_change(kSourceHardware, state, scancode, keycode);
}

int send_virtual_key(uint8_t state, NUV_Scancode scancode) {
    return send_key_change(kSourceVirtual, state, scancode, NUVK_UNKNOWN);
}

int send_auto_release_key(NUV_Scancode scancode) {
    return send_key_change(kSourceAutoRelease, NUV_PRESSED, scancode, NUVK_UNKNOWN);
}

void release_auto_release_keys() {
    Keyboard& kb = g_keyboard;
    if (kb.autorelease_pending) {
        for (int sc = 0; sc < NUV_NUM_SCANCODES; ++sc) {
            // Equality, not a bit test: a key also held by hardware or a virtual source stays
            // down.
            if (kb.keysource[sc] == kSourceAutoRelease)
                send_key_change(kSourceAutoRelease, NUV_RELEASED, static_cast<NUV_Scancode>(sc),
                                NUVK_UNKNOWN);
        }
        // Must follow the loop, because each release above carries the auto-release source and
        // sets the flag again.
        kb.autorelease_pending = false;
    }
    if (kb.hardware_timestamp) {
        // Unsigned subtraction survives tick wraparound: stamp 4294967291 and now 5 give 10. The
        // signed cast covers a stamp of 1 taken at tick 0, which gives -1 and not a huge age.
        const auto elapsed = static_cast<int32_t>(input_ticks() - kb.hardware_timestamp);
        if (elapsed >= static_cast<int32_t>(kHardwareKeyHoldMs)) kb.hardware_timestamp = 0;
    }
}

bool hardware_key_pressed() {
    const Keyboard& kb = g_keyboard;
    for (uint8_t source : kb.keysource)
        if (source & kSourceHardware) return true;
    return kb.hardware_timestamp != 0;
}

void set_keymap(int start, const NUV_Keycode* keycodes, int count, bool send_event) {
    Keyboard& kb = g_keyboard;
    if (start < 0 || count < 0 || start + count > NUV_NUM_SCANCODES) return;
    if (count > 0 && !keycodes) return;

    NUV_Keycode map[NUV_NUM_SCANCODES];
    std::memcpy(map, kb.keymap, sizeof map);
    for (int i = 0; i < count; ++i) map[start + i] = keycodes[i];

    // Layouts whose digit row produces symbols still report digits there,
    // so that applications can bind the number keys.
    auto is_digit = [](NUV_Keycode k) { return k >= '0' && k <= '9'; };
    // One digit anywhere in the row is enough to leave the layout alone. With none, the keys
    // become 0 to 9; scancode 5 gets '1' + 4, which is '5'.
    bool digit_row = is_digit(map[NUV_SCANCODE_0]);
    for (int sc = NUV_SCANCODE_1; sc <= NUV_SCANCODE_9 && !digit_row; ++sc) digit_row = is_digit(map[sc]);
    if (!digit_row) {
        map[NUV_SCANCODE_0] = '0';
        for (int sc = NUV_SCANCODE_1; sc <= NUV_SCANCODE_9; ++sc) map[sc] = '1' + (sc - NUV_SCANCODE_1);
    }

    // An unchanged range returns early, so no keymap event is sent for it.
    if (count == 0 ||
        std::memcmp(map + start, kb.keymap + start, sizeof(NUV_Keycode) * count) == 0)
        return;
    std::memcpy(kb.keymap + start, map + start, sizeof(NUV_Keycode) * count);
    if (send_event) events::send_keymap_changed();
}

void set_focus(NUV_Window* window) {
    Keyboard& kb = g_keyboard;
    // Must run while the old focus is still set, so the key releases carry that window's id.
    // Moving straight from one window to another skips it and keys stay down.
    if (kb.focus && !window) reset();
    if (kb.focus && kb.focus != window) {
        NUV_Window* old = kb.focus;
        if (window_flags(old) & kWindowMouseCapture) mouse::release_capture_of(old);
        send_window_event(old, NUV_WINDOWEVENT_FOCUS_LOST, 0, 0);
        if (events::enabled(NUV_TEXTINPUT) && window_link().stop_text_input)
            window_link().stop_text_input();
    }
    kb.focus = window;
    if (window) {
        send_window_event(window, NUV_WINDOWEVENT_FOCUS_GAINED, 0, 0);
        if (events::enabled(NUV_TEXTINPUT) && window_link().start_text_input)
            window_link().start_text_input();
    }
}

NUV_Window* focus() { return g_keyboard.focus; }
const uint8_t* key_state() { return g_keyboard.keystate; }
uint16_t mod_state() { return g_keyboard.modstate; }
void set_mod_state(uint16_t modstate) { g_keyboard.modstate = modstate; }
// The scancode is used as an index without a check, so callers must keep it below
// NUV_NUM_SCANCODES.
NUV_Keycode keymap_entry(NUV_Scancode scancode) { return g_keyboard.keymap[scancode]; }

// Releases through the normal path, so held modifiers clear but lock toggles survive.
void reset() {
    for (int sc = 0; sc < NUV_NUM_SCANCODES; ++sc) {
        if (g_keyboard.keystate[sc])
            send_key_change(kSourceHardware, NUV_RELEASED, static_cast<NUV_Scancode>(sc), NUVK_UNKNOWN);
    }
}

void toggle_mod_state(uint16_t bits, bool on) {
    if (on)
        g_keyboard.modstate |= bits;
    else
        g_keyboard.modstate &= static_cast<uint16_t>(~bits);
}

}  // namespace nuv::keyboard

namespace nuv {
void keyboard_release_auto_release_keys() { keyboard::release_auto_release_keys(); }
}  // namespace nuv
