// YUV to RGB: one row kernel per destination byte order, shared by the three
// source families through the plane geometry (sample steps and chroma rows).
#include <cstring>
#include <limits>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_surface.h"
#include "internal.h"
#include "video/yuv.h"

namespace nuv::video {

namespace {

// 32-bit pixels with the channels at the given shifts; the fourth byte is
// always 255, whether it is alpha or padding.
template <int RShift, int GShift, int BShift, int AShift>
struct Out32 {
    static constexpr int kBytes = 4;
    static void put(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b) {
        // Widening before the shift keeps a channel placed at bit 24 out of the sign bit of an
        // int. The shifts describe the pixel as a native integer, so the byte order in memory
        // follows the host.
        const uint32_t p = uint32_t(r) << RShift | uint32_t(g) << GShift |
                           uint32_t(b) << BShift | 0xFFu << AShift;
        // Copying the bytes lets dst sit at an address that is not a multiple of four.
        std::memcpy(dst, &p, 4);
    }
};

// Writes separate bytes, so R comes first in memory whatever the host byte order.
struct OutRgb24 {
    static constexpr int kBytes = 3;
    static void put(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b) {
        dst[0] = r, dst[1] = g, dst[2] = b;
    }
};

struct OutRgb565 {
    static constexpr int kBytes = 2;
    static void put(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b) {
        // Low bits are dropped, not rounded: r 255, g 128, b 0 become 31, 32 and 0, packed as
        // 0xFC00.
        const uint16_t p = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        std::memcpy(dst, &p, 2);
    }
};

using OutArgb = Out32<16, 8, 0, 24>;  // ARGB8888, RGB888
using OutAbgr = Out32<0, 8, 16, 24>;  // ABGR8888, BGR888
using OutRgba = Out32<24, 16, 8, 0>;  // RGBA8888, RGBX8888
using OutBgra = Out32<8, 16, 24, 0>;  // BGRA8888, BGRX8888

// Takes one chroma sample pair per two pixels and adds its three terms to the scaled luma of both.
// The step arguments alone tell the source families apart. Sums keep the matrix scale of 64 per
// unit until clamp_channel.
template <class Out>
void yuv_row_scalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, int y_step,
                    int uv_step, int width, uint8_t* dst, const YuvToRgbMatrix& m) {
    for (int x = 0; x < width; x += 2) {
        // Chroma is stored with a bias of 128, so a sample of 128 adds no colour.
        const int cu = *u - 128, cv = *v - 128;
        const int r_term = m.v_to_r * cv;
        const int g_term = m.u_to_g * cu + m.v_to_g * cv;
        const int b_term = m.u_to_b * cu;
        // An odd width leaves one pixel for the last chroma pair; width 5 runs as 2, 2 and 1,
        // which avoids reading a sixth luma sample or writing a sixth pixel.
        const int pixels = width - x < 2 ? 1 : 2;
        for (int i = 0; i < pixels; ++i) {
            // Limited-range luma below 16 makes this negative, so the clamp is needed at the low
            // end too. With BT.601, luma 235 gives 219 * 75 = 16425, about 256 after division by
            // 64, which clamps to 255.
            const int yt = (y[i * y_step] - m.y_offset) * m.y_factor;
            Out::put(dst, clamp_channel(yt + r_term), clamp_channel(yt + g_term),
                     clamp_channel(yt + b_term));
            dst += Out::kBytes;
        }
        y += 2 * y_step;
        u += uv_step;
        v += uv_step;
    }
}

using RowFn = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, int, int, int, uint8_t*,
                       const YuvToRgbMatrix&);

// Pairs a kernel with the bytes it writes per pixel; the pitch check relies on the two agreeing.
struct RowTarget {
    RowFn row;
    int bytes;
};

// Formats that differ only in alpha or padding share a kernel, since the fourth byte is 255 in
// both. On false the target is left unset and must not be used.
bool direct_target(uint32_t format, RowTarget* target) {
    switch (format) {
        case NUV_PIXELFORMAT_ARGB8888:
        // Only this pair uses the kernel with vector code; the remaining cases run the scalar
        // template.
        case NUV_PIXELFORMAT_RGB888: *target = {yuv_row_to_argb, 4}; return true;
        case NUV_PIXELFORMAT_ABGR8888:
        case NUV_PIXELFORMAT_BGR888: *target = {yuv_row_scalar<OutAbgr>, 4}; return true;
        case NUV_PIXELFORMAT_RGBA8888:
        case NUV_PIXELFORMAT_RGBX8888: *target = {yuv_row_scalar<OutRgba>, 4}; return true;
        case NUV_PIXELFORMAT_BGRA8888:
        case NUV_PIXELFORMAT_BGRX8888: *target = {yuv_row_scalar<OutBgra>, 4}; return true;
        case NUV_PIXELFORMAT_RGB24: *target = {yuv_row_scalar<OutRgb24>, 3}; return true;
        case NUV_PIXELFORMAT_RGB565: *target = {yuv_row_scalar<OutRgb565>, 2}; return true;
        default: return false;
    }
}

void convert_rows(const YuvPlanes& planes, int width, int height, RowFn row, uint8_t* dst,
                  int dst_pitch, const YuvToRgbMatrix& m) {
    for (int j = 0; j < height; ++j) {
        // A row shift of 1 makes two luma rows share a chroma row, so rows 0, 1, 2 read chroma
        // rows 0, 0, 1. Packed formats use shift 0. Widening to size_t before multiplying keeps
        // large offsets out of int range.
        const size_t chroma_row = size_t(j >> planes.uv_row_shift) * size_t(planes.uv_pitch);
        row(planes.y + size_t(j) * size_t(planes.y_pitch), planes.u + chroma_row,
            planes.v + chroma_row, planes.y_step, planes.uv_step, width,
            dst + size_t(j) * size_t(dst_pitch), m);
    }
}

}  // namespace

// Gives the vector kernel a plain function to call for leftover pixels, while the template stays
// private to this source.
void yuv_row_to_argb_scalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, int y_step,
                            int uv_step, int width, uint8_t* dst, const YuvToRgbMatrix& m) {
    yuv_row_scalar<OutArgb>(y, u, v, y_step, uv_step, width, dst, m);
}

int convert_yuv_to_rgb(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch) {
    YuvPlanes planes;
    // Must come first: it rejects unknown formats and negative pitches or heights before any of
    // those values are used.
    if (get_yuv_planes(width, height, src_format, src, src_pitch, &planes) < 0) return -1;
    const int64_t min_src = min_yuv_pitch(src_format, width);
    if (src_pitch < min_src) {
        return set_error("Source pitch is too small, expected at least %d", int(min_src));
    }
    // The height takes part in the choice, so in automatic mode two images of different heights
    // can get different matrices.
    const int index = yuv_matrix_index(height);
    if (index < 0) return -1;
    const YuvToRgbMatrix& m = yuv_to_rgb_matrix(index);

    RowTarget target;
    if (direct_target(dst_format, &target)) {
        // Computed in 64 bits because width * 4 can exceed int; the message caps the figure for
        // the same reason. Width 5 needs 10 bytes in RGB565 and 15 in RGB24.
        const int64_t min_dst = int64_t(width) * target.bytes;
        if (dst_pitch < min_dst) {
            return set_error("Destination pitch is too small, expected at least %d\n",
                             min_dst > INT32_MAX ? INT32_MAX : int(min_dst));
        }
        convert_rows(planes, width, height, target.row, static_cast<uint8_t*>(dst), dst_pitch,
                     m);
        return 0;
    }
    if (dst_format == NUV_PIXELFORMAT_ARGB8888) return set_error("Unsupported YUV conversion");

    // Any other RGB layout goes through ARGB8888 and the general converter.
    const uint64_t tmp_pitch = uint64_t(width) * 4;
    const uint64_t tmp_bytes = tmp_pitch * uint64_t(height);
    // The pitch is later passed as an int, and the byte count must fit size_t, which matters where
    // that type has 32 bits.
    if (tmp_pitch > uint64_t(INT32_MAX) || tmp_bytes > std::numeric_limits<size_t>::max()) {
        return out_of_memory();
    }
    UniqueBuffer<> tmp(static_cast<unsigned char*>(NUV_malloc(size_t(tmp_bytes))));
    if (!tmp) return out_of_memory();
    // Borrowed from tmp, so it is valid only while tmp lives, which covers the final conversion
    // below.
    auto* argb = static_cast<uint8_t*>(tmp.get());
    convert_rows(planes, width, height, yuv_row_to_argb, argb, int(tmp_pitch), m);
    return NUV_ConvertPixels(width, height, NUV_PIXELFORMAT_ARGB8888, argb, int(tmp_pitch),
                             dst_format, dst, dst_pitch);
}

}  // namespace nuv::video
