// YUV layouts and conversions behind NUV_ConvertPixels: plane geometry of
// the seven FourCC formats, the colour matrices, and the three directions
// (YUV to RGB, RGB to YUV, YUV to YUV). The row kernels are declared here so
// that tests and benchmarks can reach them by name.
#ifndef NUV_SRC_VIDEO_YUV_H_
#define NUV_SRC_VIDEO_YUV_H_

#include <cstddef>
#include <cstdint>

namespace nuv::video {

// Where the samples of one image live. Y samples step by y_step bytes
// inside a row, U and V by uv_step; chroma rows advance every uv_row_shift
// image rows (1 for 4:2:0, 0 for packed 4:2:2).
struct YuvPlanes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int y_pitch;
    int uv_pitch;
    int y_step;
    int uv_step;
    int uv_row_shift;
};

bool is_yuv_format(uint32_t format);
bool is_planar_420(uint32_t format);      // YV12, IYUV
bool is_semiplanar_420(uint32_t format);  // NV12, NV21
bool is_packed_422(uint32_t format);      // YUY2, UYVY, YVYU

// Plane geometry for an image whose first plane has the given pitch. Fails
// for formats that are not YUV and for geometry that does not fit 32 bits.
int get_yuv_planes(int width, int height, uint32_t format, const void* pixels, int pitch,
                   YuvPlanes* planes);

// Bytes of one image in the packed layout (first-plane pitch = width) and
// that pitch; false when a product or sum leaves 32 bits or a side is -1.
bool calculate_yuv_size(uint32_t format, int width, int height, size_t* size, int* pitch);

// Shortest acceptable first-plane pitch of a YUV image of this width.
int64_t min_yuv_pitch(uint32_t format, int width);

// Integer YUV to RGB factors with 6 fractional bits.
struct YuvToRgbMatrix {
    int y_offset, y_factor, v_to_r, u_to_g, v_to_g, u_to_b;
};

// Float RGB to YUV rows.
struct RgbToYuvMatrix {
    float y_offset;
    float y[3], u[3], v[3];
};

// The matrix index (0 JPEG, 1 BT.601, 2 BT.709) for the current process-wide
// mode and this image height, or -1 with the error set.
int yuv_matrix_index(int height);
const YuvToRgbMatrix& yuv_to_rgb_matrix(int index);
const RgbToYuvMatrix& rgb_to_yuv_matrix(int index);

// One 8-bit channel from a fixed-point sum: the clamping table's content,
// extended past its ends so that extreme sums saturate instead of wrapping.
inline uint8_t clamp_channel(int sum) {
    const int v = sum >> 6;  // arithmetic: floors negative sums
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

int convert_yuv_to_rgb(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch);
int convert_rgb_to_yuv(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch);
int convert_yuv_to_yuv(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch);

// Row kernels into ARGB8888 (bytes B G R A): the vector paths where the
// target has them; width pixels, chroma shared by pixel pairs.
void yuv_row_to_argb(const uint8_t* y, const uint8_t* u, const uint8_t* v, int y_step,
                     int uv_step, int width, uint8_t* dst, const YuvToRgbMatrix& m);
void yuv_row_to_argb_scalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, int y_step,
                            int uv_step, int width, uint8_t* dst, const YuvToRgbMatrix& m);

}  // namespace nuv::video

#endif
