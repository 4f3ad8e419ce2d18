// Lines, plain and blended: every segment is clipped first, then walked
// as a horizontal, vertical or diagonal run or with Bresenham's stepping.
#include "internal.h"
#include "render/software/blend_pixel.h"
#include "render/software/draw.h"

namespace nuv::render::sw {

// Walks a segment that lies inside the surface; plot(x, y) for each pixel.
// draw_end says whether (x2, y2) itself belongs to the segment.
// The first pixel and the length of an axis-aligned run from a to b.
inline void axis_run(int a, int b, bool draw_end, int* start, int* n) {
    *start = a <= b ? a : (draw_end ? b : b + 1);
    *n = (a <= b ? b - a : a - b) + (draw_end ? 1 : 0);
}

// Each branch yields the same set of pixels whatever order it visits them in: axis runs go towards
// larger coordinates, diagonals go downwards, and the general case goes from (x1, y1) to (x2, y2).
template <class Plot>
void walk_segment(int x1, int y1, int x2, int y2, bool draw_end, Plot&& plot) {
    const int end = draw_end ? 1 : 0;
    int start, n;
    if (y1 == y2) {
        // A run drawn backwards is turned round. From 5 to 2 without the end, start is 3 and n is
        // 3, giving 3, 4, 5 and leaving out 2.
        axis_run(x1, x2, draw_end, &start, &n);
        for (int i = 0; i < n; ++i) plot(start + i, y1);
    } else if (x1 == x2) {
        axis_run(y1, y2, draw_end, &start, &n);
        for (int i = 0; i < n; ++i) plot(x1, start + i);
    } else if ((x2 > x1 ? x2 - x1 : x1 - x2) == (y2 > y1 ? y2 - y1 : y1 - y2)) {
        int x, y, step, n;
        if (y1 <= y2) {
            x = x1, y = y1, step = x1 <= x2 ? 1 : -1, n = y2 - y1 + end;
        } else {
            x = x2, y = y2, step = x2 <= x1 ? 1 : -1, n = y1 - y2 + end;
            // An upward diagonal is walked from its end point, so leaving out the end means
            // skipping the first pixel. From (4, 4) to (1, 1) the walk starts at (2, 2) and plots
            // three pixels up to (4, 4).
            if (!draw_end) x += step, ++y;
        }
        for (int i = 0; i < n; ++i, x += step, ++y) plot(x, y);
    } else {
        const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
        const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
        int n, d, d1, d2, xs1, xs2, ys1, ys2;
        // The longer axis advances on every step, and d decides when the shorter one does too. For
        // (0, 0) to (4, 1), d is -2, d1 is 2 and d2 is -6, so the pixels are (0, 0), (1, 0), (2,
        // 1), (3, 1), (4, 1).
        if (dx >= dy) {
            n = dx + 1, d = 2 * dy - dx, d1 = 2 * dy, d2 = 2 * (dy - dx);
            xs1 = 1, xs2 = 1, ys1 = 0, ys2 = 1;
        } else {
            n = dy + 1, d = 2 * dx - dy, d1 = 2 * dx, d2 = 2 * (dx - dy);
            xs1 = 0, xs2 = 1, ys1 = 1, ys2 = 1;
        }
        if (x1 > x2) xs1 = -xs1, xs2 = -xs2;
        if (y1 > y2) ys1 = -ys1, ys2 = -ys2;
        // This walk runs from start to end, so the end pixel is the last one and a shorter count
        // drops it.
        if (!draw_end) --n;
        int x = x1, y = y1;
        for (int i = 0; i < n; ++i) {
            plot(x, y);
            if (d < 0) {
                d += d1, x += xs1, y += ys1;
            } else {
                d += d2, x += xs2, y += ys2;
            }
        }
    }
}

// Goes by byte width rather than bit depth, unlike choose_area_layout. Widths of 1 and 3 bytes set
// the error and leave layout unwritten.
bool choose_line_layout(const NUV_PixelFormat* f, const char* unsupported_msg,
                        BlendLayout* layout) {
    switch (f->bytes_per_pixel) {
    case 4:
        if (f->r_mask == 0xFF0000) {
            *layout = f->a_mask ? BlendLayout::kArgb8888 : BlendLayout::kXrgb8888;
        } else {
            *layout = f->a_mask ? BlendLayout::kRgba32 : BlendLayout::kRgb32;
        }
        return true;
    case 2:
        *layout = f->r_mask == 0x7C00   ? BlendLayout::kRgb555
                  : f->r_mask == 0xF800 ? BlendLayout::kRgb565
                                        : BlendLayout::kRgb16;
        return true;
    default: NUV_SetError("%s", unsupported_msg); return false;
    }
}

namespace {

// How a polyline decides whether a segment's end pixel is drawn.
enum class EndRule { kAlways, kPlain, kBlended };

// Draws the segments of a polyline (or one segment) with op at each pixel
// address. A closed polyline touches every vertex once; an open one also
// gets its last vertex, through finish(point).
template <class Op, class Finish>
void draw_polyline(NUV_Surface* dst, const NUV_Point* points, int count, EndRule rule,
                   const Op& op, Finish&& finish) {
    auto plot = [&](int x, int y) { op(pixel_address(dst, x, y)); };
    for (int i = 1; i < count; ++i) {
        int x1 = points[i - 1].x, y1 = points[i - 1].y, x2 = points[i].x, y2 = points[i].y;
        // Clipping moves the local end points in place, so every later coordinate lies in the clip
        // rectangle and plot needs no test.
        if (!NUV_IntersectRectAndLine(&dst->clip_rect, &x1, &y1, &x2, &y2)) continue;
        // A moved end is no longer the vertex where the next segment starts, so nobody else would
        // draw it and this segment must.
        const bool end_moved = x2 != points[i].x || y2 != points[i].y;
        bool draw_end = true;
        // A segment that has shrunk to one pixel is drawn as well; storing the same value twice
        // does no harm.
        if (rule == EndRule::kPlain) draw_end = end_moved || (x1 == x2 && y1 == y2);
        // Blending a pixel twice would change it, so a repeated vertex draws nothing here. In A,
        // A, B the first segment is empty and the second one blends A.
        if (rule == EndRule::kBlended) draw_end = end_moved;
        // Every op must define kFillsRuns, but only those that set it to true need fill_run.
        if constexpr (Op::kFillsRuns) {
            if (y1 == y2) {
                int start, n;
                axis_run(x1, x2, draw_end, &start, &n);
                op.fill_run(pixel_address(dst, start, y1), n);
                continue;
            }
        }
        walk_segment(x1, y1, x2, y2, draw_end, plot);
    }
    // The last vertex of an open polyline starts no segment, so it is still missing. finish gets
    // it unclipped and must do its own clip test. A single point has no segment and draws nothing.
    if (rule != EndRule::kAlways && count > 1 &&
        (points[0].x != points[count - 1].x || points[0].y != points[count - 1].y)) {
        finish(points[count - 1]);
    }
}

// Stores a pixel value of the surface's width; horizontal runs are one fill.
template <class Cell>
struct StoreOp {
    static constexpr bool kFillsRuns = true;
    Cell value;
    void operator()(uint8_t* p) const { store_cell<Cell>(p, value); }
    void fill_run(uint8_t* p, int n) const {
        // memset repeats one byte, so it suits only one-byte cells; wider values are stored cell
        // by cell.
        if constexpr (sizeof(Cell) == 1) {
            std::memset(p, value, size_t(n));
        } else {
            for (int i = 0; i < n; ++i, p += sizeof(Cell)) store_cell<Cell>(p, value);
        }
    }
};

int draw_lines(NUV_Surface* dst, const NUV_Point* points, int count, uint32_t color,
               EndRule rule, const char* name, const char* unsupported_msg) {
    if (!dst) return invalid_param(name);
    const int bytes = dst->format->bytes_per_pixel;
    // With these formats gone, the default case of the switch below can only mean four bytes.
    if (dst->format->bits_per_pixel < 8 || bytes == 3) return NUV_SetError("%s", unsupported_msg);
    // Null points count as nothing to draw, but only after the surface and its format have passed.
    if (!points) return 0;
    auto finish = [&](const NUV_Point& p) { NUV_DrawPoint(dst, p.x, p.y, color); };
    switch (bytes) {
    case 1: draw_polyline(dst, points, count, rule, StoreOp<uint8_t>{uint8_t(color)}, finish); break;
    case 2: draw_polyline(dst, points, count, rule, StoreOp<uint16_t>{uint16_t(color)}, finish); break;
    default: draw_polyline(dst, points, count, rule, StoreOp<uint32_t>{color}, finish); break;
    }
    return 0;
}

// dst must not be null: the callers test it, because the format is read at once.
int blend_lines(NUV_Surface* dst, const NUV_Point* points, int count, EndRule rule,
                NUV_BlendMode mode, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                const char* unsupported_msg) {
    BlendLayout layout;
    if (!choose_line_layout(dst->format, unsupported_msg, &layout)) return -1;
    if (!points) return 0;
    const BlendColor c = prepare_color(mode, r, g, b, a);
    // Takes the unprepared colour, since NUV_BlendPoint prepares it again for its own call.
    auto finish = [&](const NUV_Point& p) { NUV_BlendPoint(dst, p.x, p.y, mode, r, g, b, a); };
    with_blend_op(layout, dst->format, mode, c,
                  [&](const auto& op) { draw_polyline(dst, points, count, rule, op, finish); });
    return 0;
}

}  // namespace
}  // namespace nuv::render::sw

using namespace nuv::render::sw;

// A single line uses kAlways, so both of its ends are drawn, and equal end points give one pixel.
int NUV_DrawLine(NUV_Surface* dst, int x1, int y1, int x2, int y2, uint32_t color) {
    const NUV_Point points[2] = {{x1, y1}, {x2, y2}};
    return draw_lines(dst, points, 2, color, EndRule::kAlways, "NUV_DrawLine(): dst",
                      "NUV_DrawLine(): Unsupported surface format");
}

// For an open path A, B, C the segments draw A up to B and B up to C, each without its end, and
// the finishing point adds C.
int NUV_DrawLines(NUV_Surface* dst, const NUV_Point* points, int count, uint32_t color) {
    return draw_lines(dst, points, count, color, EndRule::kPlain, "NUV_DrawLines(): dst",
                      "NUV_DrawLines(): Unsupported surface format");
}

int NUV_BlendLine(NUV_Surface* dst, int x1, int y1, int x2, int y2, NUV_BlendMode mode,
                  uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!dst) return nuv::invalid_param("NUV_BlendLine(): dst");
    const NUV_Point points[2] = {{x1, y1}, {x2, y2}};
    return blend_lines(dst, points, 2, EndRule::kAlways, mode, r, g, b, a,
                       "NUV_BlendLine(): Unsupported surface format");
}

// Shared vertices are blended once, by the segment that starts at them.
int NUV_BlendLines(NUV_Surface* dst, const NUV_Point* points, int count, NUV_BlendMode mode,
                   uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!dst) return NUV_SetError("NUV_BlendLines(): Passed NULL destination surface");
    return blend_lines(dst, points, count, EndRule::kBlended, mode, r, g, b, a,
                       "NUV_BlendLines(): Unsupported surface format");
}
