/* Keyboard state, key names and the keyboard focus.
   The state is written by the thread that delivers platform input and read
   by the application's thread without a lock. */
#ifndef NUV_keyboard_h_
#define NUV_keyboard_h_

#include "NUV_stdinc.h"
#include "NUV_keycode.h"
#include "NUV_scancode.h"

NUV_BEGIN_C_DECLS

#ifndef NUV_WINDOW_TYPE_DECLARED
#define NUV_WINDOW_TYPE_DECLARED
typedef struct NUV_Window NUV_Window;
#endif

/* The window that receives keyboard input, or null. */
NUV_DECLSPEC NUV_Window *NUV_GetKeyboardFocus(void);

/* NUV_NUM_SCANCODES bytes indexed by scancode, 1 while the key is down.
   The array lives as long as the process; numkeys may be null. */
NUV_DECLSPEC const uint8_t *NUV_GetKeyboardState(int *numkeys);

/* Releases every pressed key, sending the key-up events. */
NUV_DECLSPEC void NUV_ResetKeyboard(void);

NUV_DECLSPEC uint16_t NUV_GetModState(void);
NUV_DECLSPEC void NUV_SetModState(uint16_t modstate);

/* Errors: a scancode of NUV_NUM_SCANCODES or more gives
   "Parameter 'scancode' is invalid" and 0. */
NUV_DECLSPEC NUV_Keycode NUV_GetKeyFromScancode(NUV_Scancode scancode);
/* The lowest scancode the current keymap maps to key, else 0 (no error). */
NUV_DECLSPEC NUV_Scancode NUV_GetScancodeFromKey(NUV_Keycode key);

/* The name, or "" for unnamed and (with the parameter error) out-of-range
   scancodes. The text is owned by the library. */
NUV_DECLSPEC const char *NUV_GetScancodeName(NUV_Scancode scancode);
/* Case-insensitive. Null, empty and unknown names give
   "Parameter 'name' is invalid" and 0. */
NUV_DECLSPEC NUV_Scancode NUV_GetScancodeFromName(const char *name);

/* Character keys are named by their character (letters upper case) in one
   static buffer that the next call overwrites; other keys by their
   scancode's name. */
NUV_DECLSPEC const char *NUV_GetKeyName(NUV_Keycode key);
/* A single character (letters folded to lower case), or a key name; 0 when
   unknown. */
NUV_DECLSPEC NUV_Keycode NUV_GetKeyFromName(const char *name);

NUV_END_C_DECLS

#endif
