// Stretchers behind NUV_SoftStretch and NUV_SoftStretchLinear. The pointers
// address the first pixel of each rectangle; sizes are at most 65535.
#ifndef NUV_SRC_VIDEO_STRETCH_H_
#define NUV_SRC_VIDEO_STRETCH_H_

#include <cstdint>

namespace nuv::video {

struct StretchArea {
    const uint8_t* src;
    int src_pitch, src_w, src_h;
    uint8_t* dst;
    int dst_pitch, dst_w, dst_h;
};

// Nearest neighbour for 1 to 4 bytes per pixel (other sizes copy 1 byte).
// The fast form precomputes the source columns once and copies a row again
// when it maps to the same source row; the plain form steps every pixel.
void stretch_nearest(const StretchArea& area, int bytes_per_pixel);
void stretch_nearest_plain(const StretchArea& area, int bytes_per_pixel);

// Bilinear with 7-bit weights on 4-byte pixels, each byte on its own.
// Where the processor has NEON the middle columns keep the 16-bit vertical
// sums through the horizontal step (one rounding instead of two), as the
// vector unit does it; elsewhere each sum is cut to 8 bits first.
void stretch_linear(const StretchArea& area);
// The two roundings by name, whatever the processor; the wide one has a
// vector form on NEON and this plain form everywhere.
void stretch_linear_narrow(const StretchArea& area);
void stretch_linear_wide_plain(const StretchArea& area);
bool linear_uses_neon();

}  // namespace nuv::video

#endif
