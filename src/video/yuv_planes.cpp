// Plane geometry, sizes and colour matrices of the YUV formats.
#include <cstdint>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_video.h"
#include "internal.h"
#include "video/yuv.h"

namespace nuv::video {

namespace {

// Turns a YUV format, an image size and a pitch into sample pointers, byte counts and a colour
// matrix choice. get_yuv_planes gives planar, semi-planar and packed images one shared
// description, so that a row kernel needs only pointers and steps. calculate_yuv_size works out
// the tightly packed size and pitch with checked arithmetic. The two tables share one index order,
// and the index comes from yuv_matrix_index, whose result must be tested for a negative error
// before it reaches either accessor.
constexpr YuvToRgbMatrix kYuvToRgb[3] = {
    {0, 64, 90, -22, -46, 113},    // full range (JPEG)
    {16, 75, 102, -25, -52, 129},  // BT.601 limited range
    {16, 75, 115, -14, -34, 135},  // BT.709 limited range
};

// Chroma weights add up to zero in these rows, so a grey pixel yields no chroma. Limited-range
// luma weights add up to 0.8588, which takes white to 16 + 219 = 235.
constexpr RgbToYuvMatrix kRgbToYuv[3] = {
    {0.0f, {0.299f, 0.587f, 0.114f}, {-0.1687f, -0.3313f, 0.5f}, {0.5f, -0.4187f, -0.0813f}},
    {16.0f, {0.2568f, 0.5041f, 0.0979f}, {-0.1482f, -0.291f, 0.4392f}, {0.4392f, -0.3678f, -0.0714f}},
    {16.0f, {0.1826f, 0.6142f, 0.062f}, {-0.1006f, -0.3386f, 0.4392f}, {0.4392f, -0.3989f, -0.0403f}},
};

constexpr uint64_t kMax32 = 0xFFFFFFFFu;

}  // namespace

bool is_planar_420(uint32_t format) {
    return format == NUV_PIXELFORMAT_YV12 || format == NUV_PIXELFORMAT_IYUV;
}
bool is_semiplanar_420(uint32_t format) {
    return format == NUV_PIXELFORMAT_NV12 || format == NUV_PIXELFORMAT_NV21;
}
bool is_packed_422(uint32_t format) {
    return format == NUV_PIXELFORMAT_YUY2 || format == NUV_PIXELFORMAT_UYVY ||
           format == NUV_PIXELFORMAT_YVYU;
}
bool is_yuv_format(uint32_t format) {
    return is_planar_420(format) || is_semiplanar_420(format) || is_packed_422(format);
}

int64_t min_yuv_pitch(uint32_t format, int width) {
    // Two pixels share four bytes and an odd last pixel still takes a full group: width 5 needs 3
    // * 4 = 12 bytes.
    if (is_packed_422(format)) return ((int64_t(width) + 1) / 2) * 4;
    return width;
}

int get_yuv_planes(int width, int height, uint32_t format, const void* pixels, int pitch,
                   YuvPlanes* planes) {
    (void)width;
    if (!is_yuv_format(format)) {
        return set_error("GetYUVPlanes(): Unsupported YUV format: %s",
                         NUV_GetPixelFormatName(format));
    }
    const auto* p = static_cast<const uint8_t*>(pixels);
    // Unsigned 64-bit products cannot wrap here, so the limit can be tested after the
    // multiplications. Odd sizes round up: pitch 5 and height 3 give 15 luma bytes and 3 * 2 = 6
    // bytes per chroma plane.
    const uint64_t luma_bytes = uint64_t(uint32_t(pitch)) * uint32_t(height);
    const uint64_t half_pitch = (uint64_t(uint32_t(pitch)) + 1) / 2;
    const uint64_t chroma_plane_bytes = half_pitch * ((uint64_t(uint32_t(height)) + 1) / 2);
    if (pitch < 0 || height < 0 || luma_bytes + 2 * chroma_plane_bytes > kMax32) {
        return set_error("YUV image is too large");
    }
    YuvPlanes& out = *planes;
    if (is_packed_422(format)) {
        // Byte offsets of the first Y, U and V within a four-byte group; these defaults are the
        // YUY2 order.
        int y = 0, u = 1, v = 3;
        if (format == NUV_PIXELFORMAT_UYVY) y = 1, u = 0, v = 2;
        if (format == NUV_PIXELFORMAT_YVYU) y = 0, u = 3, v = 1;
        out = YuvPlanes{p + y, p + u, p + v, pitch, pitch, 2, 4, 0};
        return 0;
    }
    const uint8_t* first_chroma = p + luma_bytes;
    if (is_planar_420(format)) {
        const uint8_t* second_chroma = first_chroma + chroma_plane_bytes;
        const bool v_first = format == NUV_PIXELFORMAT_YV12;
        out = YuvPlanes{p, v_first ? second_chroma : first_chroma,
                        v_first ? first_chroma : second_chroma, pitch, int(half_pitch), 1, 1, 1};
        return 0;
    }
    // Both chroma pointers walk the same interleaved rows one byte apart, so the chroma pitch is
    // twice the rounded half: 6 for a luma pitch of 5.
    const bool v_first = format == NUV_PIXELFORMAT_NV21;
    out = YuvPlanes{p, first_chroma + (v_first ? 1 : 0), first_chroma + (v_first ? 0 : 1),
                    pitch, int(2 * half_pitch), 1, 2, 1};
    return 0;
}

// Reports failure without touching the outputs, and either output may be null. A 5 by 3 planar
// image needs 15 + 2 * 6 = 27 bytes.
bool calculate_yuv_size(uint32_t format, int width, int height, size_t* size, int* pitch) {
    if (width < 0 || height < 0 || !is_yuv_format(format)) return false;
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    uint32_t total = 0, first_pitch = w;
    if (is_packed_422(format)) {
        if (__builtin_mul_overflow((w + 1) / 2, 4u, &first_pitch)) return false;
        if (__builtin_mul_overflow(first_pitch, h, &total)) return false;
    } else {
        uint32_t luma = 0, chroma = 0;
        if (__builtin_mul_overflow(w, h, &luma)) return false;
        if (__builtin_mul_overflow((w + 1) / 2, (h + 1) / 2, &chroma)) return false;
        if (__builtin_mul_overflow(chroma, 2u, &chroma)) return false;
        if (__builtin_add_overflow(luma, chroma, &total)) return false;
    }
    // With height 0 the total is 0 whatever the width, so a packed pitch beyond int is caught only
    // here.
    if (first_pitch > uint32_t(INT32_MAX)) return false;
    if (size) *size = total;
    if (pitch) *pitch = int(first_pitch);
    return true;
}

int yuv_matrix_index(int height) {
    switch (NUV_GetYUVConversionMode()) {
        case NUV_YUV_CONVERSION_JPEG: return 0;
        case NUV_YUV_CONVERSION_BT601: return 1;
        case NUV_YUV_CONVERSION_BT709: return 2;
        // Automatic mode goes by height alone: 576 rows still select BT.601, 577 select BT.709.
        case NUV_YUV_CONVERSION_AUTOMATIC: return height <= 576 ? 1 : 2;
        default: return set_error("Unexpected YUV conversion mode");
    }
}

const YuvToRgbMatrix& yuv_to_rgb_matrix(int index) { return kYuvToRgb[index]; }
const RgbToYuvMatrix& rgb_to_yuv_matrix(int index) { return kRgbToYuv[index]; }

}  // namespace nuv::video
