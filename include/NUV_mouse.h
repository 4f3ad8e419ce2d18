/* The logical mouse: position, buttons, focus, relative mode, capture and
   cursors. Producers run on the thread that delivers platform input;
   queries on the application's thread. No call takes a lock. */
#ifndef NUV_mouse_h_
#define NUV_mouse_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

#ifndef NUV_WINDOW_TYPE_DECLARED
#define NUV_WINDOW_TYPE_DECLARED
typedef struct NUV_Window NUV_Window;
#endif
#ifndef NUV_SURFACE_TYPE_DECLARED
#define NUV_SURFACE_TYPE_DECLARED
typedef struct NUV_Surface NUV_Surface;
#endif

typedef struct NUV_Cursor NUV_Cursor;

/* Ids handed to the platform unchanged. */
typedef enum NUV_SystemCursor {
    NUV_SYSTEM_CURSOR_ARROW,
    NUV_SYSTEM_CURSOR_IBEAM,
    NUV_SYSTEM_CURSOR_WAIT,
    NUV_SYSTEM_CURSOR_CROSSHAIR,
    NUV_SYSTEM_CURSOR_WAITARROW,
    NUV_SYSTEM_CURSOR_SIZENWSE,
    NUV_SYSTEM_CURSOR_SIZENESW,
    NUV_SYSTEM_CURSOR_SIZEWE,
    NUV_SYSTEM_CURSOR_SIZENS,
    NUV_SYSTEM_CURSOR_SIZEALL,
    NUV_SYSTEM_CURSOR_NO,
    NUV_SYSTEM_CURSOR_HAND,
    NUV_NUM_SYSTEM_CURSORS
} NUV_SystemCursor;

typedef enum NUV_MouseWheelDirection {
    NUV_MOUSEWHEEL_NORMAL,
    NUV_MOUSEWHEEL_FLIPPED
} NUV_MouseWheelDirection;

#define NUV_BUTTON(n) (1u << ((n) - 1))
#define NUV_BUTTON_LEFT 1
#define NUV_BUTTON_MIDDLE 2
#define NUV_BUTTON_RIGHT 3
#define NUV_BUTTON_X1 4
#define NUV_BUTTON_X2 5
#define NUV_BUTTON_LMASK NUV_BUTTON(NUV_BUTTON_LEFT)
#define NUV_BUTTON_MMASK NUV_BUTTON(NUV_BUTTON_MIDDLE)
#define NUV_BUTTON_RMASK NUV_BUTTON(NUV_BUTTON_RIGHT)
#define NUV_BUTTON_X1MASK NUV_BUTTON(NUV_BUTTON_X1)
#define NUV_BUTTON_X2MASK NUV_BUTTON(NUV_BUTTON_X2)

/* The mouse id of events synthesized from touches. */
#define NUV_TOUCH_MOUSEID ((uint32_t)-1)

NUV_DECLSPEC NUV_Window *NUV_GetMouseFocus(void);
/* Buttons of every source ORed; x and y may be null. */
NUV_DECLSPEC uint32_t NUV_GetMouseState(int *x, int *y);
/* Motion accumulated since the last call, then reset. */
NUV_DECLSPEC uint32_t NUV_GetRelativeMouseState(int *x, int *y);
/* The platform's desktop-wide answer, or NUV_GetMouseState without one. */
NUV_DECLSPEC uint32_t NUV_GetGlobalMouseState(int *x, int *y);
/* window null means the mouse focus. */
NUV_DECLSPEC void NUV_WarpMouseInWindow(NUV_Window *window, int x, int y);
/* Errors: "That operation is not supported" without a platform warp. */
NUV_DECLSPEC int NUV_WarpMouseGlobal(int x, int y);

/* Errors: "No relative mode implementation available". Flushes queued
   NUV_MOUSEMOTION events. */
NUV_DECLSPEC int NUV_SetRelativeMouseMode(NUV_bool enabled);
NUV_DECLSPEC NUV_bool NUV_GetRelativeMouseMode(void);
/* Errors: "That operation is not supported", "No window has focus". */
NUV_DECLSPEC int NUV_CaptureMouse(NUV_bool enabled);

/* data and mask hold one bit a pixel, most significant first, rows padded
   to whole bytes: mask 1 gives black (data 1) or white, mask 0 black or
   transparent. */
NUV_DECLSPEC NUV_Cursor *NUV_CreateCursor(const uint8_t *data, const uint8_t *mask, int w, int h,
                                          int hot_x, int hot_y);
/* Errors: "Parameter 'surface' is invalid", "Cursors are not currently
   supported", "Cursor hot spot doesn't lie within cursor". */
NUV_DECLSPEC NUV_Cursor *NUV_CreateColorCursor(NUV_Surface *surface, int hot_x, int hot_y);
/* Errors: "CreateSystemCursor is not currently supported". */
NUV_DECLSPEC NUV_Cursor *NUV_CreateSystemCursor(NUV_SystemCursor id);
/* Null refreshes the current cursor. Errors: "Cursor not associated with
   the current mouse". */
NUV_DECLSPEC void NUV_SetCursor(NUV_Cursor *cursor);
NUV_DECLSPEC NUV_Cursor *NUV_GetCursor(void);
NUV_DECLSPEC NUV_Cursor *NUV_GetDefaultCursor(void);
/* Null and the default cursor are ignored. */
NUV_DECLSPEC void NUV_FreeCursor(NUV_Cursor *cursor);
/* 1 shows, 0 hides, a negative value only asks; returns the state before. */
NUV_DECLSPEC int NUV_ShowCursor(int toggle);

NUV_END_C_DECLS

#endif
