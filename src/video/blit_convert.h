// Row kernels of the conversion family that tests and benchmarks reach.
#ifndef NUV_SRC_VIDEO_BLIT_CONVERT_H_
#define NUV_SRC_VIDEO_BLIT_CONVERT_H_

#include <cstdint>

#include "video/blit.h"

namespace nuv::video {

// Three bytes per source pixel become the low three bytes of a 32-bit
// pixel; fill supplies the fourth byte (0xFF000000 or 0).
void expand_24_to_32_row(const uint8_t* src, uint32_t* dst, int width, uint32_t fill);
void expand_24_to_32_row_plain(const uint8_t* src, uint32_t* dst, int width, uint32_t fill);

}  // namespace nuv::video

#endif
