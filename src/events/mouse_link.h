// What the keyboard asks of the mouse when the keyboard focus moves.
#ifndef NUV_SRC_EVENTS_MOUSE_LINK_H_
#define NUV_SRC_EVENTS_MOUSE_LINK_H_

#include "NUV_keyboard.h"

namespace nuv::mouse {

// The window loses its mouse capture; the capture is then re-evaluated.
void release_capture_of(NUV_Window* window);

}  // namespace nuv::mouse

#endif
