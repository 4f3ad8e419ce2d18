// Untextured drawing: clear, points, lines, rectangle outlines and filled
// rectangles, with the conversions for back ends or scales that cannot
// take them as they are.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/render_frontend.h"

namespace nuv::render {

namespace {

// Turns clear, point, line, outline and fill requests into queued render commands, which run at
// once unless the renderer is batching. The public calls check their arguments, and integer input
// is converted to float so that both forms share the same internal helpers. Coordinates stay in
// logical units until a helper multiplies them by the renderer's scale on the way into the queue.
// Outlines become closed five-point polylines, and a polyline is queued as native lines, as
// rectangles plus single pixels, or as triangles, depending on the line method and scale. Fills
// end in QueueFillRectsOutput, which falls back to triangles when the back end has no rectangle
// command.
bool points_finite(const NUV_FPoint* points, int count) {
    for (int i = 0; i < count; ++i) {
        if (!finite2(points[i].x, points[i].y)) return false;
    }
    return true;
}

// Only NaN and infinity are refused; zero and negative sizes pass.
bool rects_finite(const NUV_FRect* rects, int count) {
    for (int i = 0; i < count; ++i) {
        if (!finite2(rects[i].x, rects[i].y) || !finite2(rects[i].w, rects[i].h)) return false;
    }
    return true;
}

// Expects output pixels, so it applies no scale of its own. Each rectangle gets four shared corner
// vertices, clockwise from the top left with y pointing down, and six indices that form two
// triangles.
int fill_rects_with_geometry(NUV_Renderer* renderer, const NUV_FRect* rects, int count) {
    if (count > INT_MAX / 6) return out_of_memory();  // the index count must fit an int
    TempArray<float> xy(size_t(count) * 8);
    TempArray<int> indices(size_t(count) * 6);
    if (!xy || !indices) return -1;
    for (int i = 0; i < count; ++i) {
        const NUV_FRect& r = rects[i];
        float* v = &xy[size_t(i) * 8];
        v[0] = r.x;        v[1] = r.y;
        v[2] = r.x + r.w;  v[3] = r.y;
        v[4] = r.x + r.w;  v[5] = r.y + r.h;
        v[6] = r.x;        v[7] = r.y + r.h;
        for (int k = 0; k < 6; ++k) {
            // The renderer's index order names corners 0 to 3 of one rectangle, and the offset
            // moves them to this rectangle's vertices. For i = 2 the offset is 8, so corner 3
            // becomes vertex 11.
            indices[size_t(i) * 6 + k] = renderer->rect_index_order[k] + 4 * i;
        }
    }
    // There is a single colour for the whole batch, so its stride is 0. The final scale factors
    // are 1 because the vertices are already in output pixels; passing the renderer's scale here
    // would apply it twice.
    return QueueCmdGeometry(renderer, nullptr, xy.get(), 2 * sizeof(float), &renderer->color, 0,
                            nullptr, 0, count * 4, indices.get(), count * 6, 4, 1.0f, 1.0f);
}

// A scaled point covers one logical pixel.
int draw_points_as_rects(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    TempArray<NUV_FRect> rects(static_cast<size_t>(count));
    if (!rects) return -1;
    const float sx = renderer->scale.x, sy = renderer->scale.y;
    for (int i = 0; i < count; ++i) {
        // With scale 2 by 3, the point (5, 4) becomes a rectangle at (10, 12) that is 2 wide and 3
        // high, so neighbouring logical points touch without gaps or overlap.
        rects[i] = {points[i].x * sx, points[i].y * sy, sx, sy};
    }
    return QueueFillRectsOutput(renderer, rects.get(), count);
}

// Points in logical units, already checked.
int queue_points(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    // At any scale other than exactly 1 a single output pixel would not match a logical one, so
    // the points become rectangles.
    if (renderer->scale.x != 1.0f || renderer->scale.y != 1.0f) {
        return draw_points_as_rects(renderer, points, count);
    }
    return QueueCmdDrawPoints(renderer, points, count);
}

// Bresenham over the rounded end points; the pixels go to `out`. Lines
// far outside the viewport are first cut to it (with a pixel to spare),
// so an absurd coordinate cannot ask for billions of pixels.
bool rasterize_segment(const NUV_Renderer* renderer, NUV_FPoint a, NUV_FPoint b,
                       bool draw_last, NUV_FPoint** out, size_t* used, size_t* capacity) {
    // The ends are rounded before the bounds test, and to_int saturates, so huge finite
    // coordinates still give defined integers for the clipping below.
    int x1 = to_int(std::round(a.x)), y1 = to_int(std::round(a.y));
    int x2 = to_int(std::round(b.x)), y2 = to_int(std::round(b.y));
    const NUV_FRect view = logical_viewport(renderer);
    // The box starts at -1 and reaches one pixel past the far edges. A view 100 wide accepts x
    // from -1 to 100, so the ends made by clipping fall on the spare border, not on a visible
    // pixel.
    const NUV_Rect bounds = {-1, -1, to_int(view.w) + 2, to_int(view.h) + 2};
    const auto outside = [&](int x, int y) {
        return x < bounds.x || y < bounds.y || x >= bounds.x + bounds.w ||
               y >= bounds.y + bounds.h;
    };
    if (outside(x1, y1) || outside(x2, y2)) {
        const int ox2 = x2, oy2 = y2;
        // Clipping moves the end points in place. A segment that misses the box adds no pixels and
        // still counts as success, so the rest of the polyline goes on.
        if (!NUV_IntersectRectAndLine(&bounds, &x1, &y1, &x2, &y2)) return true;
        // The far end is off screen; whether it is drawn no longer shows.
        if (x2 != ox2 || y2 != oy2) draw_last = true;
    }
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // The longer axis decides the number of steps, plus one when the end pixel is wanted. From
    // (0,0) to (4,2) that is 5 pixels with draw_last and 4 without, the last being left for the
    // next segment to draw as its start. Two ends that round to the same pixel give 0 without
    // draw_last.
    const int count = std::max(dx, dy) + (draw_last ? 1 : 0);
    if (*used + size_t(count) > *capacity) {
        // Growth at least doubles the buffer, so long polylines do not reallocate for each
        // segment, and it takes the exact need when that is larger.
        size_t grown = std::max(*capacity * 2, *used + size_t(count));
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated. *out then still points to it and the caller can free it.
        void* p = NUV_realloc(*out, grown * sizeof(NUV_FPoint));
        if (!p) {
            out_of_memory();
            return false;
        }
        *out = static_cast<NUV_FPoint*>(p);
        *capacity = grown;
    }
    int d, d_inc1, d_inc2, x_inc1, x_inc2, y_inc1, y_inc2;
    // The error term d chooses between a straight step along the longer axis (d < 0) and a
    // diagonal one. For (0,0) to (4,2), d starts at 0 and alternates with -4, giving (0,0), (1,1),
    // (2,1), (3,2), (4,2).
    if (dx >= dy) {
        d = 2 * dy - dx;
        d_inc1 = 2 * dy;
        d_inc2 = 2 * (dy - dx);
        x_inc1 = 1; x_inc2 = 1; y_inc1 = 0; y_inc2 = 1;
    } else {
        d = 2 * dx - dy;
        d_inc1 = 2 * dx;
        d_inc2 = 2 * (dx - dy);
        x_inc1 = 0; x_inc2 = 1; y_inc1 = 1; y_inc2 = 1;
    }
    // The increments were set up for growing coordinates; flipping their signs covers the other
    // directions while d still works on absolute distances.
    if (x1 > x2) { x_inc1 = -x_inc1; x_inc2 = -x_inc2; }
    if (y1 > y2) { y_inc1 = -y_inc1; y_inc2 = -y_inc2; }
    int x = x1, y = y1;
    for (int i = 0; i < count; ++i) {
        (*out)[(*used)++] = {static_cast<float>(x), static_cast<float>(y)};
        if (d < 0) {
            d += d_inc1; x += x_inc1; y += y_inc1;
        } else {
            d += d_inc2; x += x_inc2; y += y_inc2;
        }
    }
    return true;
}

// Exact comparison is intended: it detects repeated points and a polyline whose last point returns
// to its first.
bool same_point(const NUV_FPoint& a, const NUV_FPoint& b) { return a.x == b.x && a.y == b.y; }

// The polyline as axis-aligned rectangles and Bresenham points; every
// pixel is drawn once, so blended lines do not darken at the joints.
int draw_lines_with_rects(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    const float sx = renderer->scale.x, sy = renderer->scale.y;
    // A segment adds at most one rectangle, so count - 1 entries are enough. The callers guarantee
    // at least two points.
    TempArray<NUV_FRect> rects(static_cast<size_t>(count - 1));
    if (!rects) return -1;
    int nrects = 0;
    NUV_FPoint* pixels = nullptr;
    size_t npixels = 0, pixel_capacity = 0;
    bool drew_line = false;
    bool ok = true;
    for (int i = 0; i < count - 1 && ok; ++i) {
        const bool last = i == count - 2;
        const NUV_FPoint& p = points[i];
        const NUV_FPoint& q = points[i + 1];
        // A repeated point has no length, and its pixel is drawn by the next segment as its start.
        // The last segment is not skipped, so a polyline made of one repeated point still yields a
        // pixel.
        if (!last && same_point(p, q)) continue;
        // Each segment leaves out its end pixel, since the next one starts there. The last segment
        // keeps it, unless the polyline is closed and an earlier segment has already drawn that
        // pixel as its start.
        const bool draw_last = last && !(drew_line && same_point(points[count - 1], points[0]));
        drew_line = true;
        const float extra = draw_last ? 1.0f : 0.0f;
        if (p.x == q.x) {
            NUV_FRect& r = rects[nrects++];
            const float miny = std::min(p.y, q.y), maxy = std::max(p.y, q.y);
            r = {p.x * sx, miny * sy, sx, (maxy - miny + extra) * sy};
            // The rectangle starts at the smaller coordinate, which is the excluded end when the
            // segment runs upwards, so it moves by one logical pixel. From y = 5 to y = 2 it
            // covers rows 3, 4 and 5 and leaves row 2 to the next segment.
            if (!draw_last && q.y < p.y) r.y += sy;
        } else if (p.y == q.y) {
            NUV_FRect& r = rects[nrects++];
            const float minx = std::min(p.x, q.x), maxx = std::max(p.x, q.x);
            r = {minx * sx, p.y * sy, (maxx - minx + extra) * sx, sy};
            // The same shift as for upward segments, applied to those that run left.
            if (!draw_last && q.x < p.x) r.x += sx;
        } else {
            ok = rasterize_segment(renderer, p, q, draw_last, &pixels, &npixels, &pixel_capacity);
        }
    }
    int rc = ok ? 0 : -1;
    if (ok && npixels > 0) {
        // The pixels are still in logical units and queue_points scales them, whereas the
        // rectangles below were scaled when they were built.
        rc += queue_points(renderer, pixels, static_cast<int>(std::min<size_t>(npixels, INT_MAX)));
    }
    // The pixel buffer belongs to this function and is released on the failure path too, after
    // rasterize_segment has reported an allocation error.
    NUV_free(pixels);
    if (ok && nrects > 0) rc += QueueFillRectsOutput(renderer, rects.get(), nrects);
    // Both queue calls may fail and add up to -2, so the sum is folded back to the usual -1.
    return rc < 0 ? -1 : 0;
}

// Corners 0 to 3 belong to the square at `base` and 4 to 7 to the following one. The write
// position advances through n, whose final value is the index count passed to the queue.
void add_triangle(int* indices, int* n, int base, int a, int b, int c) {
    indices[(*n)++] = base + a;
    indices[(*n)++] = base + b;
    indices[(*n)++] = base + c;
}

// Each point is a square of one logical pixel; squares of neighbouring
// points are joined by triangles that follow the direction of travel.
int draw_lines_with_geometry(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    const float sx = renderer->scale.x, sy = renderer->scale.y;
    // A point needs at most 18 indices: 6 for its square and 12 for a diagonal join. The bound
    // keeps that total within an int and is tested before anything is allocated.
    if (size_t(count) > size_t(INT_MAX) / 18) return out_of_memory();
    TempArray<float> xy(size_t(count) * 8);
    TempArray<int> indices(size_t(count) * 18);
    if (!xy || !indices) return -1;
    const bool closed = same_point(points[0], points[count - 1]);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const float qx = points[i].x * sx, qy = points[i].y * sy;
        float* v = &xy[size_t(i) * 8];
        v[0] = qx;       v[1] = qy;
        v[2] = qx + sx;  v[3] = qy;
        v[4] = qx + sx;  v[5] = qy + sy;
        v[6] = qx;       v[7] = qy + sy;
        // On a closed polyline the last point's square lies exactly on the first one, so the first
        // is left out and blending does not apply twice there. Its vertices are still written,
        // because the first join refers to them.
        if (!(i == 0 && closed)) {
            add_triangle(indices.get(), &n, 4 * i, 0, 1, 2);
            add_triangle(indices.get(), &n, 4 * i, 0, 2, 3);
        }
        if (i == 0) continue;
        const NUV_FPoint& p = points[i - 1];
        const NUV_FPoint& q = points[i];
        const int base = 4 * (i - 1);
        int* ix = indices.get();
        if (p.y == q.y) {
            if (q.x > p.x) {
                // A horizontal join fills only the gap between the facing edges of the two
                // squares. Here corners 1 and 2 are the right edge of p and 4 and 7 the left edge
                // of q.
                add_triangle(ix, &n, base, 1, 4, 7); add_triangle(ix, &n, base, 1, 7, 2);
            } else {
                add_triangle(ix, &n, base, 5, 0, 3); add_triangle(ix, &n, base, 5, 3, 6);
            }
        } else if (p.x == q.x) {
            if (q.y > p.y) {
                add_triangle(ix, &n, base, 2, 5, 4); add_triangle(ix, &n, base, 2, 4, 3);
            } else {
                add_triangle(ix, &n, base, 6, 1, 0); add_triangle(ix, &n, base, 6, 0, 7);
            }
        } else if (q.y > p.y) {
            if (q.x > p.x) {
                // A diagonal join needs four triangles: two bands that meet along the line between
                // the nearest corners, here 2 of p and 4 of q. The other three directions use the
                // same layout with the corners that face each other.
                add_triangle(ix, &n, base, 1, 5, 4); add_triangle(ix, &n, base, 1, 4, 2);
                add_triangle(ix, &n, base, 2, 4, 7); add_triangle(ix, &n, base, 2, 7, 3);
            } else {
                add_triangle(ix, &n, base, 4, 0, 5); add_triangle(ix, &n, base, 5, 0, 3);
                add_triangle(ix, &n, base, 5, 3, 6); add_triangle(ix, &n, base, 6, 3, 2);
            }
        } else {
            if (q.x > p.x) {
                add_triangle(ix, &n, base, 0, 4, 7); add_triangle(ix, &n, base, 0, 7, 1);
                add_triangle(ix, &n, base, 1, 7, 6); add_triangle(ix, &n, base, 1, 6, 2);
            } else {
                add_triangle(ix, &n, base, 6, 5, 1); add_triangle(ix, &n, base, 6, 1, 0);
                add_triangle(ix, &n, base, 7, 6, 0); add_triangle(ix, &n, base, 7, 0, 3);
            }
        }
    }
    // The count passed is n, not the allocated size, because straight joins use 6 indices where
    // diagonal ones use 12, and the first point adds no join.
    return QueueCmdGeometry(renderer, nullptr, xy.get(), 2 * sizeof(float), &renderer->color, 0,
                            nullptr, 0, count * 4, indices.get(), n, 4, 1.0f, 1.0f);
}

int draw_lines(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    switch (renderer->line_method) {
        case NUV_RENDERLINEMETHOD_LINES:
            // Native lines are used only at scale 1. At another scale a line has to be one logical
            // pixel thick, which the rectangle path provides.
            if (renderer->scale.x == 1.0f && renderer->scale.y == 1.0f) {
                return QueueCmdDrawLines(renderer, points, count);
            }
            return draw_lines_with_rects(renderer, points, count);
        case NUV_RENDERLINEMETHOD_GEOMETRY:
            return draw_lines_with_geometry(renderer, points, count);
        default:
            return draw_lines_with_rects(renderer, points, count);
    }
}

// A queueing error is returned as it is, without a flush; otherwise the result of the flush
// becomes the result of the call.
int finish(NUV_Renderer* renderer, int rc) { return rc < 0 ? rc : FlushIfNotBatching(renderer); }

// The far corners are at width - 1 and height - 1 because lines include their end pixels: x = 5
// with w = 10 spans columns 5 to 14. Repeating the first corner closes the outline, which the line
// helpers recognise to avoid drawing that corner twice.
int draw_rect(NUV_Renderer* renderer, const NUV_FRect* rect) {
    const NUV_FRect r = rect ? *rect : logical_viewport(renderer);
    const NUV_FPoint points[5] = {{r.x, r.y},
                                  {r.x + r.w - 1, r.y},
                                  {r.x + r.w - 1, r.y + r.h - 1},
                                  {r.x, r.y + r.h - 1},
                                  {r.x, r.y}};
    return NUV_RenderDrawLinesF(renderer, points, 5);
}

int fill_rects(NUV_Renderer* renderer, const NUV_FRect* rects, int count) {
    TempArray<NUV_FRect> scaled(static_cast<size_t>(count));
    if (!scaled) return -1;
    const float sx = renderer->scale.x, sy = renderer->scale.y;
    for (int i = 0; i < count; ++i) {
        // Position and size are both scaled here, since QueueFillRectsOutput expects output
        // pixels.
        scaled[i] = {rects[i].x * sx, rects[i].y * sy, rects[i].w * sx, rects[i].h * sy};
    }
    return finish(renderer, QueueFillRectsOutput(renderer, scaled.get(), count));
}

template <class In, class Out, class Convert>
bool convert_array(const In* in, int count, TempArray<Out>* out, Convert convert) {
    // The array may have failed to allocate; its constructor has already set the error, so the
    // callers just return -1.
    if (!*out) return false;
    for (int i = 0; i < count; ++i) (*out)[i] = convert(in[i]);
    return true;
}

// A float holds integers exactly only up to 16777216 in magnitude; larger coordinates may be
// rounded.
NUV_FPoint to_fpoint(const NUV_Point& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}
NUV_FRect to_frect(const NUV_Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
            static_cast<float>(r.h)};
}

}  // namespace

int QueueFillRectsOutput(NUV_Renderer* renderer, const NUV_FRect* rects, int count) {
    if (renderer->QueueFillRects) return QueueCmdFillRects(renderer, rects, count);
    return fill_rects_with_geometry(renderer, rects, count);
}

}  // namespace nuv::render

using namespace nuv::render;
using nuv::invalid_param;


extern "C" {

// Unlike the point, line and fill calls, this one has no early return for a hidden renderer.
int NUV_RenderClear(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, -1);
    return nuv::guarded(-1, [&] { return finish(renderer, QueueCmdClear(renderer)); });
}

int NUV_RenderDrawPointF(NUV_Renderer* renderer, float x, float y) {
    const NUV_FPoint point = {x, y};
    return NUV_RenderDrawPointsF(renderer, &point, 1);
}

int NUV_RenderDrawPoint(NUV_Renderer* renderer, int x, int y) {
    return NUV_RenderDrawPointF(renderer, static_cast<float>(x), static_cast<float>(y));
}

int NUV_RenderDrawPointsF(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!points) return invalid_param("NUV_RenderDrawPointsF(): points");
    // An empty request or a hidden window counts as success. The null check comes first, so a null
    // array is an error even with count 0, while the finite check comes later and is skipped for a
    // hidden window.
    if (count < 1 || renderer->hidden) return 0;
    if (!points_finite(points, count)) return invalid_param("points");
    return nuv::guarded(-1, [&] { return finish(renderer, queue_points(renderer, points, count)); });
}

int NUV_RenderDrawPoints(NUV_Renderer* renderer, const NUV_Point* points, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!points) return invalid_param("NUV_RenderDrawPoints(): points");
    if (count < 1 || renderer->hidden) return 0;
    // The integer form needs no finite check, because every int converts to a finite float.
    return nuv::guarded(-1, [&] {
        TempArray<NUV_FPoint> fpoints(static_cast<size_t>(count));
        if (!convert_array(points, count, &fpoints, to_fpoint)) return -1;
        return finish(renderer, queue_points(renderer, fpoints.get(), count));
    });
}

int NUV_RenderDrawLineF(NUV_Renderer* renderer, float x1, float y1, float x2, float y2) {
    const NUV_FPoint points[2] = {{x1, y1}, {x2, y2}};
    return NUV_RenderDrawLinesF(renderer, points, 2);
}

int NUV_RenderDrawLine(NUV_Renderer* renderer, int x1, int y1, int x2, int y2) {
    return NUV_RenderDrawLineF(renderer, static_cast<float>(x1), static_cast<float>(y1),
                               static_cast<float>(x2), static_cast<float>(y2));
}

int NUV_RenderDrawLinesF(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!points) return invalid_param("NUV_RenderDrawLinesF(): points");
    // A line needs two points, so a single point draws nothing and returns 0.
    if (count < 2 || renderer->hidden) return 0;
    if (!points_finite(points, count)) return invalid_param("points");
    return nuv::guarded(-1, [&] { return finish(renderer, draw_lines(renderer, points, count)); });
}

int NUV_RenderDrawLines(NUV_Renderer* renderer, const NUV_Point* points, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!points) return invalid_param("NUV_RenderDrawLines(): points");
    if (count < 2 || renderer->hidden) return 0;
    return nuv::guarded(-1, [&] {
        TempArray<NUV_FPoint> fpoints(static_cast<size_t>(count));
        if (!convert_array(points, count, &fpoints, to_fpoint)) return -1;
        return finish(renderer, draw_lines(renderer, fpoints.get(), count));
    });
}

int NUV_RenderDrawRectF(NUV_Renderer* renderer, const NUV_FRect* rect) {
    CHECK_RENDERER(renderer, -1);
    // Finite fields can still add up to infinity in x + w; NUV_RenderDrawLinesF checks the
    // computed corners again and rejects them. It also handles the hidden window.
    if (rect && !rects_finite(rect, 1)) return invalid_param("rect");
    return draw_rect(renderer, rect);
}

int NUV_RenderDrawRect(NUV_Renderer* renderer, const NUV_Rect* rect) {
    // Null stands for the whole viewport and is passed on before any conversion, as to_frect needs
    // a real rectangle. The handle is checked by the call it forwards to.
    if (!rect) return NUV_RenderDrawRectF(renderer, nullptr);
    const NUV_FRect frect = to_frect(*rect);
    return NUV_RenderDrawRectF(renderer, &frect);
}

int NUV_RenderDrawRectsF(NUV_Renderer* renderer, const NUV_FRect* rects, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!rects) return invalid_param("NUV_RenderDrawRectsF(): rects");
    if (count < 1 || renderer->hidden) return 0;
    for (int i = 0; i < count; ++i) {
        // Each outline is a separate call with its own flush when not batching. The loop stops at
        // the first failure, and outlines before it stay submitted.
        if (NUV_RenderDrawRectF(renderer, &rects[i]) < 0) return -1;
    }
    return 0;
}

int NUV_RenderDrawRects(NUV_Renderer* renderer, const NUV_Rect* rects, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!rects) return invalid_param("NUV_RenderDrawRects(): rects");
    if (count < 1 || renderer->hidden) return 0;
    for (int i = 0; i < count; ++i) {
        if (NUV_RenderDrawRect(renderer, &rects[i]) < 0) return -1;
    }
    return 0;
}

int NUV_RenderFillRectF(NUV_Renderer* renderer, const NUV_FRect* rect) {
    // The handle must be checked here as well as in the call below, because a null rectangle reads
    // the viewport from the renderer first.
    CHECK_RENDERER(renderer, -1);
    const NUV_FRect r = rect ? *rect : logical_viewport(renderer);
    return NUV_RenderFillRectsF(renderer, &r, 1);
}

int NUV_RenderFillRect(NUV_Renderer* renderer, const NUV_Rect* rect) {
    if (!rect) return NUV_RenderFillRectF(renderer, nullptr);
    const NUV_FRect frect = to_frect(*rect);
    return NUV_RenderFillRectF(renderer, &frect);
}

int NUV_RenderFillRectsF(NUV_Renderer* renderer, const NUV_FRect* rects, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!rects) return invalid_param("NUV_RenderFillRectsF(): rects");
    if (count < 1 || renderer->hidden) return 0;
    if (!rects_finite(rects, count)) return invalid_param("rects");
    return nuv::guarded(-1, [&] { return fill_rects(renderer, rects, count); });
}

int NUV_RenderFillRects(NUV_Renderer* renderer, const NUV_Rect* rects, int count) {
    CHECK_RENDERER(renderer, -1);
    if (!rects) return invalid_param("NUV_RenderFillRects(): rects");
    if (count < 1 || renderer->hidden) return 0;
    return nuv::guarded(-1, [&] {
        // Two passes are made: this one changes the type and keeps logical units, then fill_rects
        // makes the scaled copy.
        TempArray<NUV_FRect> frects(static_cast<size_t>(count));
        if (!convert_array(rects, count, &frects, to_frect)) return -1;
        return fill_rects(renderer, frects.get(), count);
    });
}

}  // extern "C"
