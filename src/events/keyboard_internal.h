// The keyboard's interface for platform code (key, text and focus
// producers) and for the other input modules.
#ifndef NUV_SRC_EVENTS_KEYBOARD_INTERNAL_H_
#define NUV_SRC_EVENTS_KEYBOARD_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "NUV_keyboard.h"

namespace nuv::keyboard {

// Who holds a key down; a key held by one source is not pressed again by
// another.
constexpr uint8_t kSourceHardware = 1;
constexpr uint8_t kSourceVirtual = 2;   // keys typed for characters
constexpr uint8_t kSourceAutoRelease = 4;

// A hardware key press keeps hardware_key_pressed() true for this long.
constexpr uint32_t kHardwareKeyHoldMs = 250;

// Installs the default keymap without an event (video start).
void init();
// Forgets focus, keys and modifiers without sending anything (video quit).
void quit();

// Producers: 1 when an event was queued, else 0. Scancodes outside
// 1 .. 511 and states other than NUV_PRESSED / NUV_RELEASED do nothing.
int send_key(uint8_t state, NUV_Scancode scancode);
int send_key_with_keycode(uint8_t state, NUV_Scancode scancode, NUV_Keycode keycode);
int send_virtual_key(uint8_t state, NUV_Scancode scancode);
int send_auto_release_key(NUV_Scancode scancode);
void release_auto_release_keys();
bool hardware_key_pressed();
// Virtual presses for a character below 128; result 0.
int send_character_as_key(int code);
// Queued in pieces of at most 31 bytes; 1 when any piece was queued.
int send_text(const char* text);
int send_editing_text(const char* text, int start, int length);

// Replaces keycodes[0 .. count) at scancodes start .. start + count.
void set_keymap(int start, const NUV_Keycode* keycodes, int count, bool send_event);
void get_default_keymap(NUV_Keycode keymap[NUV_NUM_SCANCODES]);
void set_focus(NUV_Window* window);
// The text must outlive its use as a name (drivers pass static text).
void set_scancode_name(NUV_Scancode scancode, const char* name);
void toggle_mod_state(uint16_t bits, bool on);

// State behind the public calls.
NUV_Window* focus();
const uint8_t* key_state();
uint16_t mod_state();
void set_mod_state(uint16_t modstate);
NUV_Keycode keymap_entry(NUV_Scancode scancode);  // scancode must be in range
// Releases every pressed key with the hardware source.
void reset();

// Name table lookups shared by the public calls. Null when unnamed.
const char* scancode_name(int scancode);
// 0 when unknown (no error set).
NUV_Scancode scancode_from_name(const char* name);
NUV_Keycode default_keycode(NUV_Scancode scancode);

// Writes one code point as UTF-8 (1 - 4 bytes, no NUL); returns the bytes.
size_t utf8_encode(uint32_t code_point, char* out);
// Copies at most dst_bytes - 1 bytes of src without splitting a UTF-8
// sequence and NUL-terminates; returns the bytes copied.
size_t utf8_bounded_copy(char* dst, const char* src, size_t dst_bytes);

}  // namespace nuv::keyboard

#endif

namespace nuv {

// The millisecond clock of key and click timing: NUV_GetTicks unless a test
// installs its own (null restores it).
using TickSource = uint32_t (*)();
uint32_t input_ticks();
void set_input_tick_source(TickSource source);

}  // namespace nuv
