// Nearest and bilinear stretching between surfaces of one format.
#include "video/stretch.h"

#include <cstring>
#include <vector>

#if defined(__ARM_NEON)
#include <arm_neon.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif
#endif

#include "NUV_surface.h"
#include "internal.h"
#include "video/surface_internal.h"

namespace nuv::video {
namespace {

// 16.16 step; sizes reach 65535, so the numerator needs all 32 bits.
inline uint32_t step_16_16(int src, int dst) { return (uint32_t(src) << 16) / uint32_t(dst); }

// Each memcpy has a constant length and no alignment demand, so 2, 3 and 4 byte pixels may start
// at odd addresses. The source and destination pixel must not overlap.
inline void copy_pixel(uint8_t* d, const uint8_t* s, int bpp) {
    switch (bpp) {
    case 2: std::memcpy(d, s, 2); break;
    case 3: std::memcpy(d, s, 3); break;
    case 4: std::memcpy(d, s, 4); break;
    default: *d = *s; break;
    }
}

// Sizes outside 2 to 4 fall back to one byte, matching the default case of copy_pixel: 0 and 8
// both give 1.
inline int effective_bpp(int bpp) { return bpp >= 2 && bpp <= 4 ? bpp : 1; }

// The offsets are byte offsets from the row start, already multiplied by the pixel size, so they
// are added to src_row unscaled. Pixels go four at a time, and the second loop finishes the last
// width % 4, or the whole row when it is narrower than four.
template <int kBpp>
void nearest_row(uint8_t* dst, const uint8_t* src_row, const uint32_t* offsets, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        copy_pixel(dst + (x + 0) * kBpp, src_row + offsets[x + 0], kBpp);
        copy_pixel(dst + (x + 1) * kBpp, src_row + offsets[x + 1], kBpp);
        copy_pixel(dst + (x + 2) * kBpp, src_row + offsets[x + 2], kBpp);
        copy_pixel(dst + (x + 3) * kBpp, src_row + offsets[x + 3], kBpp);
    }
    for (; x < width; ++x) copy_pixel(dst + x * kBpp, src_row + offsets[x], kBpp);
}

// Sampling starts half a step in, so each destination row takes the source row under its centre.
// Stretching 2 rows to 4 gives step 32768 and positions 16384, 49152, 81920 and 114688, hence rows
// 0, 0, 1, 1. The last position used stays below src_h << 16, so the row index stays in range; the
// addition after the last row may wrap, but its result is not used.
template <int kBpp>
void nearest_rows(const StretchArea& a, const uint32_t* offsets) {
    const uint32_t step_y = step_16_16(a.src_h, a.dst_h);
    uint32_t pos_y = step_y / 2;
    const size_t row_bytes = size_t(a.dst_w) * kBpp;
    const uint8_t* previous_src = nullptr;
    uint8_t* previous_dst = nullptr;
    uint8_t* dst = a.dst;
    for (int y = 0; y < a.dst_h; ++y, dst += a.dst_pitch) {
        const uint8_t* src_row = a.src + size_t(pos_y >> 16) * a.src_pitch;
        pos_y += step_y;
        // Positions never go backwards, so equal source rows are neighbours and remembering one
        // finished row is enough. The first row is built from the source because previous_src is
        // still null.
        if (src_row == previous_src) {
            std::memcpy(dst, previous_dst, row_bytes);
            continue;
        }
        nearest_row<kBpp>(dst, src_row, offsets, a.dst_w);
        previous_src = src_row;
        previous_dst = dst;
    }
}

// Source column of destination index i on one axis of the linear stretcher,
// in 16.16 coordinates: the centre of the destination pixel minus half a
// source pixel. Needs more than 32 signed bits at the largest sizes.
struct LinearAxis {
    // For 4 pixels stretched to 8, step is 32768 and start is 16384 - 32768 = -16384: the first
    // destination centre lies a quarter of a pixel left of the first source centre.
    int64_t start;
    int64_t step;
    int left_pad;
    int right_pad;

    // Positions rise with i, so negative ones form a prefix and those without a right neighbour a
    // suffix; between them both x and x + 1 are valid columns. In the 4 to 8 case index 0 is left
    // padding and index 7, at 212992 >> 16 = 3, is right padding, leaving 6 in the middle. With a
    // source size of 1 there is no middle at all.
    LinearAxis(int src_size, int dst_size) {
        step = step_16_16(src_size, dst_size);
        start = int64_t((step + 1) >> 1) - 32768;
        left_pad = right_pad = 0;
        for (int i = 0; i < dst_size; ++i) {
            const int64_t p = position(i);
            if (p < 0) {
                ++left_pad;
            } else if ((p >> 16) > src_size - 2) {
                ++right_pad;
            }
        }
    }
    int64_t position(int i) const { return start + int64_t(i) * step; }
};

// Keeps the top 7 bits of the fraction, so the result runs from 0 to 127 in parts of 128: a
// fraction of 16384 gives 32, a quarter. Weight 0 returns the first pixel unchanged, and the
// second never gets the full 128.
inline int weight(int64_t p) { return int((p >> 9) & 0x7F); }

// Vertical blend of one row pair into 16-bit sums: V = fy * row1 + (128 - fy) * row0.
void vertical_sums(const uint8_t* row0, const uint8_t* row1, int fy, int bytes, uint16_t* out) {
    // The two weights add up to 128, so a sum is at most 128 * 255 = 32640 and fits in 16 bits.
    // Shifting it right by 7 gives back a byte.
    for (int i = 0; i < bytes; ++i) out[i] = uint16_t(fy * row1[i] + (128 - fy) * row0[i]);
}

// Middle columns, cutting each vertical sum to 8 bits before weighting.
void linear_middle_narrow(uint8_t* dst, const uint16_t* v, int64_t p, int64_t step, int count) {
    // Cutting early can lower the result. With fy = 127, bytes 1 and 2 in row0 and 2 and 3 in row1
    // give sums 255 and 383; these are cut to 1 and 2, and fx = 64 then yields 192 >> 7 = 1. The
    // wide form gets 40832 >> 14 = 2 from the same sums.
    for (int i = 0; i < count; ++i, p += step) {
        const int fx = weight(p);
        const uint16_t* v0 = v + (p >> 16) * 4;
        for (int c = 0; c < 4; ++c) {
            const int c0 = uint8_t(v0[c] >> 7), c1 = uint8_t(v0[c + 4] >> 7);
            dst[i * 4 + c] = uint8_t((fx * c1 + (128 - fx) * c0) >> 7);
        }
    }
}

// Middle columns on the full 16-bit sums, one rounding at the end.
void linear_middle_wide(uint8_t* dst, const uint16_t* v, int64_t p, int64_t step, int count) {
    // Both weightings are still in the value, 7 bits each, hence the single shift by 14. The
    // largest total, 128 * 32640, fits easily in 32 bits and shifts down to 255.
    for (int i = 0; i < count; ++i, p += step) {
        const uint32_t fx = uint32_t(weight(p));
        const uint16_t* v0 = v + (p >> 16) * 4;
        for (int c = 0; c < 4; ++c) {
            dst[i * 4 + c] = uint8_t(((128 - fx) * v0[c] + fx * v0[c + 4]) >> 14);
        }
    }
}

#if defined(__ARM_NEON)
// Same arithmetic as linear_middle_wide, with the four channels of one pixel computed together.
// The load takes eight sums, pixel x and pixel x + 1, so it relies on the caller passing only
// middle columns. The narrowed half is doubled just to fill a register; lane 0 alone, 4 bytes, is
// stored.
void linear_middle_wide_neon(uint8_t* dst, const uint16_t* v, int64_t p, int64_t step,
                             int count) {
    for (int i = 0; i < count; ++i, p += step) {
        const uint16_t fx = uint16_t(weight(p));
        const uint16x8_t pair = vld1q_u16(v + (p >> 16) * 4);  // V(x) then V(x + 1)
        uint32x4_t sum = vmull_n_u16(vget_low_u16(pair), uint16_t(128 - fx));
        sum = vmlal_n_u16(sum, vget_high_u16(pair), fx);
        const uint16x4_t narrowed = vshrn_n_u32(sum, 14);
        const uint8x8_t bytes = vmovn_u16(vcombine_u16(narrowed, narrowed));
        vst1_lane_u32(reinterpret_cast<uint32_t*>(dst + i * 4), vreinterpret_u32_u8(bytes), 0);
    }
}
#endif

using LinearMiddle = void (*)(uint8_t*, const uint16_t*, int64_t, int64_t, int);

// Padding columns repeat the first or last source pixel; they carry only the vertical weighting,
// so a shift by 7 finishes them. The two pads never overlap, which keeps middle_count at zero or
// more.
void linear_row(uint8_t* dst, const uint16_t* v, const LinearAxis& ax, int src_w, int dst_w,
                LinearMiddle middle) {
    int x = 0;
    for (; x < ax.left_pad; ++x) {
        for (int c = 0; c < 4; ++c) dst[x * 4 + c] = uint8_t(v[c] >> 7);
    }
    const int middle_count = dst_w - ax.right_pad - ax.left_pad;
    // The middle function starts at the position of the first unpadded column, not at ax.start,
    // which may be negative and would index before the sums.
    middle(dst + x * 4, v, ax.start + int64_t(ax.left_pad) * ax.step, ax.step, middle_count);
    x += middle_count;
    const uint16_t* last = v + (src_w - 1) * 4;
    for (; x < dst_w; ++x) {
        for (int c = 0; c < 4; ++c) dst[x * 4 + c] = uint8_t(last[c] >> 7);
    }
}

// One buffer of vertical sums, as wide as the source, is refilled for each destination row and
// then read by linear_row. The middle function is the only part that differs between the narrow,
// wide and NEON forms.
void stretch_linear_with(const StretchArea& a, LinearMiddle middle) {
    const LinearAxis ax(a.src_w, a.dst_w);
    const LinearAxis ay(a.src_h, a.dst_h);
    std::vector<uint16_t> sums(size_t(a.src_w) * 4);
    for (int y = 0; y < a.dst_h; ++y) {
        int row0 = 0, row1 = 0, fy = 0;
        // Edge rows blend a row with itself at weight 0, which yields 128 times that row and so
        // its exact bytes. This also keeps a source of height 1 from reading a second row.
        if (y < ay.left_pad) {
            row0 = row1 = 0;
        } else if (y > a.dst_h - 1 - ay.right_pad) {
            row0 = row1 = a.src_h - 1;
        } else {
            const int64_t p = ay.position(y);
            row0 = int(p >> 16);
            row1 = row0 + 1;
            fy = weight(p);
        }
        vertical_sums(a.src + size_t(row0) * a.src_pitch, a.src + size_t(row1) * a.src_pitch, fy,
                      a.src_w * 4, sums.data());
        linear_row(a.dst + size_t(y) * a.dst_pitch, sums.data(), ax, a.src_w, a.dst_w, middle);
    }
}

}  // namespace

// Uses the same half-step start and the same truncation as stretch_nearest, so both pick the same
// source pixels; a change to the sampling in one has to be made in the other.
void stretch_nearest_plain(const StretchArea& a, int bytes_per_pixel) {
    const int bpp = effective_bpp(bytes_per_pixel);
    const uint32_t step_x = step_16_16(a.src_w, a.dst_w);
    const uint32_t step_y = step_16_16(a.src_h, a.dst_h);
    uint32_t pos_y = step_y / 2;
    for (int y = 0; y < a.dst_h; ++y) {
        const uint8_t* src_row = a.src + size_t(pos_y >> 16) * a.src_pitch;
        uint8_t* dst = a.dst + size_t(y) * a.dst_pitch;
        pos_y += step_y;
        uint32_t pos_x = step_x / 2;
        for (int x = 0; x < a.dst_w; ++x) {
            copy_pixel(dst + x * bpp, src_row + size_t(pos_x >> 16) * bpp, bpp);
            pos_x += step_x;
        }
    }
}

// Column offsets are the same for each row, so they are worked out once here. The switch then
// picks a template instance, which makes the pixel size a constant inside the row loop.
void stretch_nearest(const StretchArea& a, int bytes_per_pixel) {
    const int bpp = effective_bpp(bytes_per_pixel);
    std::vector<uint32_t> offsets(size_t(a.dst_w));
    const uint32_t step_x = step_16_16(a.src_w, a.dst_w);
    uint32_t pos_x = step_x / 2;
    for (int x = 0; x < a.dst_w; ++x, pos_x += step_x) offsets[x] = (pos_x >> 16) * uint32_t(bpp);
    switch (bpp) {
    case 2: nearest_rows<2>(a, offsets.data()); break;
    case 3: nearest_rows<3>(a, offsets.data()); break;
    case 4: nearest_rows<4>(a, offsets.data()); break;
    default: nearest_rows<1>(a, offsets.data()); break;
    }
}

// On 32-bit Arm Linux the kernel's capability word is asked once, as a build with NEON enabled may
// run on a processor without it. Other NEON builds answer true directly.
bool linear_uses_neon() {
#if defined(__ARM_NEON)
    // Same value from every thread that gets here first.
    static const bool has_neon = [] {
#if defined(__linux__) && defined(__arm__)
        return (getauxval(AT_HWCAP) & (1u << 12)) != 0;
#else
        return true;
#endif
    }();
    return has_neon;
#else
    return false;
#endif
}

void stretch_linear_narrow(const StretchArea& a) { stretch_linear_with(a, linear_middle_narrow); }
void stretch_linear_wide_plain(const StretchArea& a) { stretch_linear_with(a, linear_middle_wide); }

// The result can differ slightly between processors, because the fallback rounds twice. Callers
// that need one fixed rounding use the named forms.
void stretch_linear(const StretchArea& a) {
#if defined(__ARM_NEON)
    if (linear_uses_neon()) {
        stretch_linear_with(a, linear_middle_wide_neon);
        return;
    }
#endif
    stretch_linear_narrow(a);
}

namespace {

int soft_stretch(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst,
                 const NUV_Rect* dstrect, bool linear) {
    if (!src || !dst) return invalid_param(linear ? "NUV_SoftStretchLinear(): src/dst"
                                                  : "NUV_SoftStretch(): src/dst");
    // Only the format code is compared. Indexed surfaces with different palettes pass, and their
    // indices are copied as they are.
    if (src->format->format != dst->format->format) {
        return NUV_SetError("Only works with same format surfaces");
    }
    const int bpp = src->format->bytes_per_pixel;
    // The linear stretcher weights each byte separately, so a format whose channels cross byte
    // borders would mix bits of neighbouring channels.
    if (linear && (bpp != 4 || src->format->format == NUV_PIXELFORMAT_ARGB2101010)) {
        return NUV_SetError("Wrong format");
    }
    NUV_Rect full_src{0, 0, src->w, src->h}, full_dst{0, 0, dst->w, dst->h};
    if (srcrect) {
        if (srcrect->x < 0 || srcrect->y < 0 || srcrect->w < 0 || srcrect->h < 0 ||
            int64_t(srcrect->x) + srcrect->w > src->w ||
            int64_t(srcrect->y) + srcrect->h > src->h) {
            return NUV_SetError("Invalid source blit rectangle");
        }
        full_src = *srcrect;
    }
    // A negative destination size is not an error here: it passes these tests and ends at the
    // empty check below with 0. A negative source size is rejected above.
    if (dstrect) {
        if (dstrect->x < 0 || dstrect->y < 0 || int64_t(dstrect->x) + dstrect->w > dst->w ||
            int64_t(dstrect->y) + dstrect->h > dst->h) {
            return NUV_SetError("Invalid destination blit rectangle");
        }
        full_dst = *dstrect;
    }
    if (full_dst.w < 1 || full_dst.h < 1) return 0;
    // An empty source has no pixel to repeat.
    if (full_src.w < 1 || full_src.h < 1) return 0;
    // The step shifts the source size left by 16 in 32 bits: 65535 still fits, while 65536 would
    // become 0.
    if (full_src.w > 65535 || full_src.h > 65535 || full_dst.w > 65535 || full_dst.h > 65535) {
        return NUV_SetError("Size too large for scaling");
    }
    const bool lock_dst = (dst->flags & NUV_SURFACE_RLE) != 0,
               lock_src = (src->flags & NUV_SURFACE_RLE) != 0;
    if (lock_dst && NUV_LockSurface(dst) < 0) return NUV_SetError("Unable to lock destination surface");
    if (lock_src && NUV_LockSurface(src) < 0) {
        if (lock_dst) NUV_UnlockSurface(dst);
        return NUV_SetError("Unable to lock source surface");
    }
    // This test has to follow the locks, since an encoded surface has no pixels until it is
    // locked. The addresses below are computed after them for the same reason.
    if (!src->pixels || !dst->pixels) {
        if (lock_src) NUV_UnlockSurface(src);
        if (lock_dst) NUV_UnlockSurface(dst);
        return NUV_SetError("Surface has no pixels");
    }
    // Must agree with effective_bpp, or the first pixel address would not match the size that the
    // stretcher copies.
    const int step = linear ? 4 : (bpp >= 2 && bpp <= 4 ? bpp : 1);
    StretchArea area{static_cast<const uint8_t*>(src->pixels) + size_t(full_src.y) * src->pitch +
                         size_t(full_src.x) * step,
                     src->pitch, full_src.w, full_src.h,
                     static_cast<uint8_t*>(dst->pixels) + size_t(full_dst.y) * dst->pitch +
                         size_t(full_dst.x) * step,
                     dst->pitch, full_dst.w, full_dst.h};
    if (linear) {
        stretch_linear(area);
    } else {
        stretch_nearest(area, bpp);
    }
    if (lock_src) NUV_UnlockSurface(src);
    if (lock_dst) NUV_UnlockSurface(dst);
    return 0;
}

}  // namespace
}  // namespace nuv::video

extern "C" {

// The stretchers allocate vectors, which can throw, and this function has C linkage, so the work
// runs inside guarded.
int NUV_SoftStretch(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst,
                    const NUV_Rect* dstrect) {
    return nuv::guarded(-1, [&] { return nuv::video::soft_stretch(src, srcrect, dst, dstrect, false); });
}

int NUV_SoftStretchLinear(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst,
                          const NUV_Rect* dstrect) {
    return nuv::guarded(-1, [&] { return nuv::video::soft_stretch(src, srcrect, dst, dstrect, true); });
}

}  // extern "C"
