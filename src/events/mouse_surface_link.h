// What cursor creation needs from surfaces. Surfaces are built apart from
// input: the surface code installs this table; until then no surface can
// be read or made, and cursor creation reports that cursors are
// unsupported.
#ifndef NUV_SRC_EVENTS_MOUSE_SURFACE_LINK_H_
#define NUV_SRC_EVENTS_MOUSE_SURFACE_LINK_H_

#include <cstdint>

#include "NUV_mouse.h"

namespace nuv::mouse {

struct SurfaceLink {
    // A w x h surface of 32-bit ARGB pixels (masks 0x00FF0000, 0x0000FF00,
    // 0x000000FF, 0xFF000000); null with the error set.
    NUV_Surface* (*create_argb8888)(int w, int h);
    void (*size)(NUV_Surface* surface, int* w, int* h);
    uint32_t* (*pixels)(NUV_Surface* surface, int* pitch_bytes);
    bool (*is_argb8888)(NUV_Surface* surface);
    // A new ARGB8888 copy; null with the error set.
    NUV_Surface* (*convert_to_argb8888)(NUV_Surface* surface);
    void (*free)(NUV_Surface* surface);
};

// Null removes the table.
void set_surface_link(const SurfaceLink* link);
const SurfaceLink* surface_link();

}  // namespace nuv::mouse

#endif
