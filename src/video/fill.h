// Row fillers behind NUV_FillRects. The fast forms use vector stores; the
// plain forms are their straightforward twins, kept for tests and benches.
#ifndef NUV_SRC_VIDEO_FILL_H_
#define NUV_SRC_VIDEO_FILL_H_

#include <cstddef>
#include <cstdint>

namespace nuv::video {

void fill_row_32(uint8_t* dst, size_t pixels, uint32_t color);
void fill_row_32_plain(uint8_t* dst, size_t pixels, uint32_t color);
void fill_row_16(uint8_t* dst, size_t pixels, uint16_t color);
void fill_row_16_plain(uint8_t* dst, size_t pixels, uint16_t color);
void fill_row_24(uint8_t* dst, size_t pixels, uint32_t color);

}  // namespace nuv::video

#endif
