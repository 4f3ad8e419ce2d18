// The software YUV texture record: YUV planes kept in main memory for a
// back end that cannot hold a YUV format, converted into an RGB companion
// after each change.
#ifndef NUV_SRC_RENDER_SOFTWARE_YUV_SW_H_
#define NUV_SRC_RENDER_SOFTWARE_YUV_SW_H_

#include <cstdint>

#include "NUV_surface.h"

struct NUV_SoftYUVTexture {
    uint32_t format;
    int w, h;
    uint8_t* pixels;  // all planes in one block from NUV_SIMDAlloc
    uint16_t pitches[3];
    uint8_t* planes[3];
    NUV_Surface* stretch;  // texture-sized RGB intermediate for cropped or scaled copies
    NUV_Surface* display;  // wraps the caller's buffer during a scaled copy
};

#endif
