// Run-length encoding of surfaces (in progress).
#include "video/blit.h"

namespace nuv::video {

int EncodeSurfaceRLE(NUV_Surface*) { return -1; }

void DecodeSurfaceRLE(NUV_Surface* surface, bool) { surface->flags &= ~NUV_SURFACE_RLE; }

}  // namespace nuv::video
