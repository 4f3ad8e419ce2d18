// Blended points and filled rectangles, and the plain point store.
#include "internal.h"
#include "render/software/blend_pixel.h"
#include "render/software/draw.h"

namespace nuv::render::sw {

// Puts single points and filled rectangles into a surface, either by storing a ready pixel value
// or by blending a colour. The blending entry points share one path: choose_area_layout turns the
// pixel format into a BlendLayout, prepare_color readies the colour once per call, and
// with_blend_op supplies an op that the loops run on each pixel address. The storing entry points
// check the format with check_draw_points and write the value unchanged. Both paths clip before
// they compute an address, so pixel_address is asked only for pixels inside the clip rectangle.
bool choose_area_layout(const NUV_PixelFormat* f, const char* unsupported_msg,
                        BlendLayout* layout) {
    if (f->bits_per_pixel <= 7) {
        NUV_SetError("%s", unsupported_msg);
        return false;
    }
    // The exact layouts are tested before the general ones, which go only by alpha mask and byte
    // width. A 16-bit format without alpha and with red mask 0x001F fails the first three tests
    // and becomes kRgb16.
    if (f->bits_per_pixel == 15 && f->r_mask == 0x7C00) {
        *layout = BlendLayout::kRgb555;
    } else if (f->bits_per_pixel == 16 && f->r_mask == 0xF800) {
        *layout = BlendLayout::kRgb565;
    } else if (f->bits_per_pixel == 32 && f->r_mask == 0xFF0000) {
        *layout = f->a_mask ? BlendLayout::kArgb8888 : BlendLayout::kXrgb8888;
    } else if (!f->a_mask && (f->bytes_per_pixel == 2 || f->bytes_per_pixel == 4)) {
        *layout = f->bytes_per_pixel == 2 ? BlendLayout::kRgb16 : BlendLayout::kRgb32;
    } else if (f->a_mask && f->bytes_per_pixel == 4) {
        *layout = BlendLayout::kRgba32;
    } else {
        // Formats of 8 bits and 3-byte formats end here, as do 2-byte formats with an alpha mask
        // that match no exact layout.
        unsupported();
        return false;
    }
    return true;
}

namespace {

// Stores one pixel value of 1, 2 or 4 bytes.
void store_pixel(uint8_t* p, int bytes, uint32_t color) {
    // The value is cut to the low bits of the cell. The default case writes four bytes, so 3-byte
    // formats must be turned away beforehand, as check_draw_points does.
    switch (bytes) {
    case 1: *p = uint8_t(color); break;
    case 2: store_cell<uint16_t>(p, uint16_t(color)); break;
    default: store_cell<uint32_t>(p, color); break;
    }
}

// Returns 0 when store_pixel can handle the surface. Unlike choose_area_layout it accepts 8-bit
// surfaces, since storing needs no colour channels.
int check_draw_points(NUV_Surface* dst, const char* name, const char* unsupported_msg) {
    if (!dst) return invalid_param(name);
    if (dst->format->bits_per_pixel < 8) return NUV_SetError("%s", unsupported_msg);
    if (dst->format->bytes_per_pixel == 3) return unsupported();
    return 0;
}

template <class Op>
void blend_points_with(NUV_Surface* dst, const NUV_Point* points, int count, const Op& op) {
    // A point listed twice is blended twice; a count of zero or less draws nothing.
    for (int i = 0; i < count; ++i) {
        if (inside_clip(dst, points[i].x, points[i].y)) {
            op(pixel_address(dst, points[i].x, points[i].y));
        }
    }
}

int blend_points(NUV_Surface* dst, const NUV_Point* points, int count, NUV_BlendMode mode,
                 uint8_t r, uint8_t g, uint8_t b, uint8_t a, const char* name,
                 const char* unsupported_msg) {
    if (!dst) return invalid_param(name);
    BlendLayout layout;
    if (!choose_area_layout(dst->format, unsupported_msg, &layout)) return -1;
    const BlendColor c = prepare_color(mode, r, g, b, a);
    // The op is picked once, outside the loop, so the per-point work has no switch on layout or
    // mode.
    with_blend_op(layout, dst->format, mode, c,
                  [&](const auto& op) { blend_points_with(dst, points, count, op); });
    return 0;
}

}  // namespace

// Hot loop of blended rectangle fills: one instance per layout and mode.
template <class Op>
void blend_fill_rows(NUV_Surface* dst, const NUV_Rect& rect, const Op& op) {
    // The rectangle must already be clipped, because nothing is tested here. Rows advance by pitch
    // in bytes, which may exceed rect.w * Op::kBytes.
    uint8_t* row = pixel_address(dst, rect.x, rect.y);
    for (int y = 0; y < rect.h; ++y, row += dst->pitch) {
        uint8_t* p = row;
        for (int x = 0; x < rect.w; ++x, p += Op::kBytes) op(p);
    }
}

namespace {

int blend_fill(NUV_Surface* dst, const NUV_Rect* rects, int count, bool null_is_clip,
               NUV_BlendMode mode, uint8_t r, uint8_t g, uint8_t b, uint8_t a, const char* name,
               const char* unsupported_msg) {
    if (!dst) return invalid_param(name);
    BlendLayout layout;
    if (!choose_area_layout(dst->format, unsupported_msg, &layout)) return -1;
    const BlendColor c = prepare_color(mode, r, g, b, a);
    with_blend_op(layout, dst->format, mode, c, [&](const auto& op) {
        for (int i = 0; i < count; ++i) {
            NUV_Rect area;
            // A null rectangle means the whole clip area only when null_is_clip is set; otherwise
            // rects must hold count entries.
            const NUV_Rect* want = null_is_clip && !rects ? &dst->clip_rect : &rects[i];
            if (!NUV_IntersectRect(want, &dst->clip_rect, &area)) continue;
            blend_fill_rows(dst, area, op);
        }
    });
    return 0;
}

}  // namespace
}  // namespace nuv::render::sw

using namespace nuv::render::sw;

int NUV_DrawPoint(NUV_Surface* dst, int x, int y, uint32_t color) {
    if (check_draw_points(dst, "NUV_DrawPoint(): dst", "NUV_DrawPoint(): Unsupported surface format") < 0) {
        return -1;
    }
    // A point outside the clip rectangle is not an error: nothing is written and the result is
    // still 0.
    if (inside_clip(dst, x, y)) store_pixel(pixel_address(dst, x, y), dst->format->bytes_per_pixel, color);
    return 0;
}

int NUV_DrawPoints(NUV_Surface* dst, const NUV_Point* points, int count, uint32_t color) {
    if (check_draw_points(dst, "NUV_DrawPoints(): dst", "NUV_DrawPoints(): Unsupported surface format") < 0) {
        return -1;
    }
    const int bytes = dst->format->bytes_per_pixel;
    for (int i = 0; i < count; ++i) {
        if (inside_clip(dst, points[i].x, points[i].y)) {
            store_pixel(pixel_address(dst, points[i].x, points[i].y), bytes, color);
        }
    }
    return 0;
}

int NUV_BlendPoint(NUV_Surface* dst, int x, int y, NUV_BlendMode mode, uint8_t r, uint8_t g,
                   uint8_t b, uint8_t a) {
    const NUV_Point point{x, y};
    return blend_points(dst, &point, 1, mode, r, g, b, a, "NUV_BlendPoint(): dst",
                        "NUV_BlendPoint(): Unsupported surface format");
}

int NUV_BlendPoints(NUV_Surface* dst, const NUV_Point* points, int count, NUV_BlendMode mode,
                    uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return blend_points(dst, points, count, mode, r, g, b, a, "NUV_BlendPoints(): dst",
                        "NUV_BlendPoints(): Unsupported surface format");
}

int NUV_BlendFillRect(NUV_Surface* dst, const NUV_Rect* rect, NUV_BlendMode mode, uint8_t r,
                      uint8_t g, uint8_t b, uint8_t a) {
    return blend_fill(dst, rect, 1, true, mode, r, g, b, a, "NUV_BlendFillRect(): dst",
                      "NUV_BlendFillRect(): Unsupported surface format");
}

int NUV_BlendFillRects(NUV_Surface* dst, const NUV_Rect* rects, int count, NUV_BlendMode mode,
                       uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // A null dst goes on to blend_fill, which reports it. With a valid dst an empty list succeeds
    // before the format is looked at, so it returns 0 even for an unsupported format.
    if (dst && (count <= 0 || !rects)) return 0;
    return blend_fill(dst, rects, count, false, mode, r, g, b, a, "NUV_BlendFillRects(): dst",
                      "NUV_BlendFillRects(): Unsupported surface format");
}
