// Conversions between YUV layouts: plane copies, chroma reordering between
// the 4:2:0 layouts and the packed pairs, and resampling of chroma between
// 4:2:2 and 4:2:0 rows.
#include <algorithm>
#include <cstring>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "internal.h"
#include "video/yuv.h"

namespace nuv::video {

namespace {

struct MutablePlanes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    size_t y_pitch, uv_pitch;
    int y_step, uv_step;
};

MutablePlanes writable(const YuvPlanes& p) {
    return MutablePlanes{const_cast<uint8_t*>(p.y), const_cast<uint8_t*>(p.u),
                         const_cast<uint8_t*>(p.v), size_t(p.y_pitch), size_t(p.uv_pitch),
                         p.y_step, p.uv_step};
}

void copy_rows(const uint8_t* src, size_t src_pitch, uint8_t* dst, size_t dst_pitch,
               size_t row_bytes, int rows) {
    for (int j = 0; j < rows; ++j) {
        // memmove: an in-place conversion hands the same rows in and out.
        std::memmove(dst + size_t(j) * dst_pitch, src + size_t(j) * src_pitch, row_bytes);
    }
}

void copy_same(const YuvPlanes& s, const MutablePlanes& d, uint32_t format, int width,
               int height) {
    if (is_packed_422(format)) {
        const size_t row = size_t(min_yuv_pitch(format, width)) & ~size_t(3);
        // Packed planes start at the first byte of the pair, whichever sample it is.
        const uint8_t* sp = std::min({s.y, s.u, s.v});
        uint8_t* dp = std::min({d.y, d.u, d.v});
        copy_rows(sp, size_t(s.y_pitch), dp, d.y_pitch, row, height);
        return;
    }
    copy_rows(s.y, size_t(s.y_pitch), d.y, d.y_pitch, size_t(width), height);
    const int chroma_rows = (height + 1) / 2;
    const size_t half_w = size_t(width + 1) / 2;
    if (is_planar_420(format)) {
        copy_rows(s.u, size_t(s.uv_pitch), d.u, d.uv_pitch, half_w, chroma_rows);
        copy_rows(s.v, size_t(s.uv_pitch), d.v, d.uv_pitch, half_w, chroma_rows);
    } else {
        copy_rows(std::min(s.u, s.v), size_t(s.uv_pitch), std::min(d.u, d.v), d.uv_pitch,
                  2 * half_w, chroma_rows);
    }
}

void copy_luma(const YuvPlanes& s, const MutablePlanes& d, int width, int height) {
    for (int j = 0; j < height; ++j) {
        const uint8_t* sr = s.y + size_t(j) * size_t(s.y_pitch);
        uint8_t* dr = d.y + size_t(j) * d.y_pitch;
        if (s.y_step == 1 && d.y_step == 1) {
            std::memmove(dr, sr, size_t(width));
            continue;
        }
        for (int x = 0; x < width; ++x) dr[size_t(x) * d.y_step] = sr[size_t(x) * s.y_step];
    }
}

// Reads both samples of a position before writing it, so that swapping the
// U and V planes or the order inside pairs works in place.
void reorder_chroma(const YuvPlanes& s, const MutablePlanes& d, int pairs, int rows) {
    for (int j = 0; j < rows; ++j) {
        const uint8_t* su = s.u + size_t(j) * size_t(s.uv_pitch);
        const uint8_t* sv = s.v + size_t(j) * size_t(s.uv_pitch);
        uint8_t* du = d.u + size_t(j) * d.uv_pitch;
        uint8_t* dv = d.v + size_t(j) * d.uv_pitch;
        for (int i = 0; i < pairs; ++i) {
            const uint8_t u = su[size_t(i) * s.uv_step], v = sv[size_t(i) * s.uv_step];
            du[size_t(i) * d.uv_step] = u;
            dv[size_t(i) * d.uv_step] = v;
        }
    }
}

// Packed rows into 4:2:0 chroma: each block takes the floor average of its
// two rows; a last odd row keeps its own samples.
void packed_to_420_chroma(const YuvPlanes& s, const MutablePlanes& d, int pairs, int height) {
    for (int j = 0; j < height; j += 2) {
        const size_t top = size_t(j) * size_t(s.uv_pitch);
        const size_t bottom = j + 1 < height ? top + size_t(s.uv_pitch) : top;
        uint8_t* du = d.u + size_t(j / 2) * d.uv_pitch;
        uint8_t* dv = d.v + size_t(j / 2) * d.uv_pitch;
        for (int i = 0; i < pairs; ++i) {
            const size_t o = size_t(i) * s.uv_step;
            du[size_t(i) * d.uv_step] = uint8_t((s.u[top + o] + s.u[bottom + o]) >> 1);
            dv[size_t(i) * d.uv_step] = uint8_t((s.v[top + o] + s.v[bottom + o]) >> 1);
        }
    }
}

// 4:2:0 chroma into packed rows: both rows of a block repeat its samples.
void chroma_420_to_packed(const YuvPlanes& s, const MutablePlanes& d, int pairs, int height) {
    for (int j = 0; j < height; ++j) {
        const size_t so = size_t(j / 2) * size_t(s.uv_pitch);
        uint8_t* du = d.u + size_t(j) * d.uv_pitch;
        uint8_t* dv = d.v + size_t(j) * d.uv_pitch;
        for (int i = 0; i < pairs; ++i) {
            du[size_t(i) * d.uv_step] = s.u[so + size_t(i) * s.uv_step];
            dv[size_t(i) * d.uv_step] = s.v[so + size_t(i) * s.uv_step];
        }
    }
}

}  // namespace

int convert_yuv_to_yuv(int width, int height, uint32_t src_format, const void* src,
                       int src_pitch, uint32_t dst_format, void* dst, int dst_pitch) {
    if (!is_yuv_format(src_format) || !is_yuv_format(dst_format)) {
        return set_error("NUV_ConvertPixels_YUV_to_YUV: Unsupported YUV conversion: %s -> %s",
                         NUV_GetPixelFormatName(src_format), NUV_GetPixelFormatName(dst_format));
    }
    const int64_t min_src = min_yuv_pitch(src_format, width);
    if (src_pitch < min_src) {
        return set_error("Source pitch is too small, expected at least %d",
                         min_src > INT32_MAX ? INT32_MAX : int(min_src));
    }
    const int64_t min_dst = min_yuv_pitch(dst_format, width);
    if (dst_pitch < min_dst) {
        return set_error("Destination pitch is too small, expected at least %d\n",
                         min_dst > INT32_MAX ? INT32_MAX : int(min_dst));
    }
    YuvPlanes s, d_const;
    if (get_yuv_planes(width, height, src_format, src, src_pitch, &s) < 0) return -1;
    if (get_yuv_planes(width, height, dst_format, dst, dst_pitch, &d_const) < 0) return -1;
    const MutablePlanes d = writable(d_const);
    const int pairs = (width + 1) / 2;

    if (src_format == dst_format) {
        copy_same(s, d, src_format, width, height);
        return 0;
    }
    const bool src_packed = is_packed_422(src_format), dst_packed = is_packed_422(dst_format);
    const bool same_kind = is_planar_420(src_format) == is_planar_420(dst_format) &&
                           src_packed == dst_packed;
    // Changing how the planes are laid out would overwrite samples that are
    // still to be read; packed against 4:2:0 has the same problem.
    if (src == dst && !same_kind) return set_error("Can't change YUV plane types in-place");

    if (src_packed && dst_packed) {
        // Each pair's four bytes are read before any is written back.
        for (int j = 0; j < height; ++j) {
            const size_t so = size_t(j) * size_t(s.y_pitch), dof = size_t(j) * d.y_pitch;
            for (int i = 0; i < pairs; ++i) {
                const size_t o = size_t(i) * 4;
                const uint8_t y0 = s.y[so + o], y1 = s.y[so + o + 2];
                const uint8_t u = s.u[so + o], v = s.v[so + o];
                d.y[dof + o] = y0, d.y[dof + o + 2] = y1;
                d.u[dof + o] = u, d.v[dof + o] = v;
            }
        }
        return 0;
    }
    copy_luma(s, d, width, height);
    if (!src_packed && !dst_packed) {
        reorder_chroma(s, d, pairs, (height + 1) / 2);
    } else if (src_packed) {
        packed_to_420_chroma(s, d, pairs, height);
    } else {
        chroma_420_to_packed(s, d, pairs, height);
    }
    return 0;
}

}  // namespace nuv::video
