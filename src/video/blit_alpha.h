// Row kernels of the alpha family that other files (run-length blitters,
// tests, benchmarks) reach directly. Each fast row has a plain twin that
// computes the same bits one pixel at a time.
#ifndef NUV_SRC_VIDEO_BLIT_ALPHA_H_
#define NUV_SRC_VIDEO_BLIT_ALPHA_H_

#include <cstdint>

#include "video/blit.h"

namespace nuv::video {

// ARGB over a 32-bit destination with the same RGB layout, division by 256.
void blend_argb_row(const uint32_t* src, uint32_t* dst, int width);
void blend_argb_row_plain(const uint32_t* src, uint32_t* dst, int width);
uint32_t blend_argb_over(uint32_t s, uint32_t d);

// ARGB (blue in the low byte) over RGB565 with 5-bit alpha.
void blend_argb_to_565_row(const uint32_t* src, uint16_t* dst, int width);
void blend_argb_to_565_row_plain(const uint32_t* src, uint16_t* dst, int width);

#if defined(__SSE2__)
// The x86 widths behind the dispatching rows (AVX2 only where supported).
void blend_argb_row_sse2(const uint32_t* src, uint32_t* dst, int width);
void blend_argb_row_sse41(const uint32_t* src, uint32_t* dst, int width);
void blend_argb_row_avx2(const uint32_t* src, uint32_t* dst, int width);
void blend_argb_to_565_row_sse2(const uint32_t* src, uint16_t* dst, int width);
void blend_argb_to_565_row_sse41(const uint32_t* src, uint16_t* dst, int width);
void blend_argb_to_565_row_avx2(const uint32_t* src, uint16_t* dst, int width);
bool cpu_has_avx2();
bool cpu_has_sse41();
#endif

// Surface alpha on 565 (is_565) or 555 pixels, with the averaging case at 128.
uint16_t blend_surface_alpha_16(uint16_t s, uint16_t d, uint32_t a, bool is_565);

}  // namespace nuv::video

#endif
