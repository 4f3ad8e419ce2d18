// Rectangle and point arithmetic for integer and float geometry. The
// integer forms compute edges in 64 bits and clamp results into int, so
// rectangles near the ends of the int range never overflow.
#include <climits>
#include <cstdint>

#include "NUV_rect.h"
#include "internal.h"

namespace nuv::video {
namespace {

// Declared without a body, so using the templates below with a rectangle type that has no
// specialisation fails to compile.
template <class Rect>
struct Geometry;

template <>
struct Geometry<NUV_Rect> {
    using Scalar = int;
    using Wide = int64_t;
    using Point = NUV_Point;
    // Saturates instead of wrapping: a union running from -2000000000 to 2000000000 is 4000000000
    // wide and comes back as INT_MAX.
    static Scalar narrow(Wide v) {
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : Scalar(v);
    }
    // Last column / row of an extent (the one before the edge).
    static constexpr Wide kOne = 1;
    // x1 + (x2 - x1) * (t - t1) / (t2 - t1), truncating toward zero, exact
    // over the whole int range: the magnitudes multiply in 64 unsigned bits.
    static Scalar interpolate(Scalar x1, Scalar x2, Scalar t, Scalar t1, Scalar t2) {
        // Each difference is at most 2^32 - 1 in magnitude, so the product of two of them still
        // fits in 64 unsigned bits. The span must not be zero; the line clipper guarantees that
        // before it calls.
        const int64_t dx = int64_t(x2) - x1, dt = int64_t(t) - t1, span = int64_t(t2) - t1;
        // The sign is worked out apart from the magnitudes, so the division rounds toward zero for
        // both signs. With x1 = 0, x2 = -7, t = 1, t1 = 0 and t2 = 2 the magnitude is 7 / 2 = 3
        // and the result is -3.
        const bool negative = ((dx < 0) != (dt < 0)) != (span < 0);
        const uint64_t mag = uint64_t(dx < 0 ? -dx : dx) * uint64_t(dt < 0 ? -dt : dt) /
                             uint64_t(span < 0 ? -span : span);
        const int64_t step = negative ? -int64_t(mag) : int64_t(mag);
        return narrow(x1 + step);
    }
};

template <>
struct Geometry<NUV_FRect> {
    using Scalar = float;
    using Wide = float;
    using Point = NUV_FPoint;
    static Scalar narrow(Wide v) { return v; }
    // Float rectangles use the same inclusive far edge as integer ones when enclosing points and
    // clipping lines: one whole unit before x + w.
    static constexpr Wide kOne = 1.0f;
    static Scalar interpolate(Scalar x1, Scalar x2, Scalar t, Scalar t1, Scalar t2) {
        return x1 + (x2 - x1) * (t - t1) / (t2 - t1);
    }
};

// Negative sizes count as empty too. The pointer is dereferenced at once, so callers do their null
// checks first.
template <class R>
bool is_empty(const R* r) {
    return r->w <= 0 || r->h <= 0;
}

// Callers name the type explicitly, as in max_of<W>, so int coordinates are widened before they
// are compared with 64-bit edges.
template <class T>
T max_of(T a, T b) {
    return a > b ? a : b;
}
template <class T>
T min_of(T a, T b) {
    return a < b ? a : b;
}

template <class R>
bool has_intersection(const R* a, const R* b) {
    using G = Geometry<R>;
    using W = typename G::Wide;
    // The & 0 turns whatever invalid_param returns into false, so reporting and returning fit in
    // one statement.
    if (!a) return invalid_param("A") & 0;
    if (!b) return invalid_param("B") & 0;
    if (is_empty(a) || is_empty(b)) return false;
    const W left = max_of<W>(a->x, b->x);
    const W right = min_of<W>(W(a->x) + a->w, W(b->x) + b->w);
    // Edges are half-open, so rectangles that merely touch do not intersect: x 0 with w 10 against
    // x 10 gives left = right = 10.
    if (!(left < right)) return false;
    const W top = max_of<W>(a->y, b->y);
    const W bottom = min_of<W>(W(a->y) + a->h, W(b->y) + b->h);
    return top < bottom;
}

template <class R>
bool intersect_rect(const R* a, const R* b, R* result) {
    using G = Geometry<R>;
    using W = typename G::Wide;
    if (!a) return invalid_param("A") & 0;
    if (!b) return invalid_param("B") & 0;
    if (!result) return invalid_param("result") & 0;
    // An empty input clears only the size; x and y of the result keep their previous values.
    if (is_empty(a) || is_empty(b)) {
        result->w = result->h = 0;
        return false;
    }
    // All four edges are computed before the first write, so result may be the same object as a or
    // b.
    const W left = max_of<W>(a->x, b->x);
    const W right = min_of<W>(W(a->x) + a->w, W(b->x) + b->w);
    const W top = max_of<W>(a->y, b->y);
    const W bottom = min_of<W>(W(a->y) + a->h, W(b->y) + b->h);
    result->x = G::narrow(left);
    // Disjoint inputs still fill in the result, with a size that is zero or negative: 0..10
    // against 20..25 gives left 20, right 10 and w = -10. The return value tells the cases apart.
    result->w = G::narrow(right - left);
    result->y = G::narrow(top);
    result->h = G::narrow(bottom - top);
    return result->w > 0 && result->h > 0;
}

template <class R>
void union_rect(const R* a, const R* b, R* result) {
    using G = Geometry<R>;
    using W = typename G::Wide;
    if (!a) return (void)invalid_param("A");
    if (!b) return (void)invalid_param("B");
    if (!result) return (void)invalid_param("result");
    // An empty rectangle adds nothing to the union, whatever its position; two empty ones give an
    // all-zero result.
    if (is_empty(a)) {
        if (is_empty(b)) {
            *result = R{};
        } else {
            *result = *b;
        }
        return;
    }
    if (is_empty(b)) {
        *result = *a;
        return;
    }
    // Takes the outermost edges, gaps included: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30,
    // 15}.
    const W left = min_of<W>(a->x, b->x);
    const W right = max_of<W>(W(a->x) + a->w, W(b->x) + b->w);
    const W top = min_of<W>(a->y, b->y);
    const W bottom = max_of<W>(W(a->y) + a->h, W(b->y) + b->h);
    result->x = G::narrow(left);
    result->w = G::narrow(right - left);
    result->y = G::narrow(top);
    result->h = G::narrow(bottom - top);
}

template <class R, class P>
bool enclose_points(const P* points, int count, const R* clip, R* result) {
    using G = Geometry<R>;
    using W = typename G::Wide;
    using S = typename G::Scalar;
    if (!points) return invalid_param("points") & 0;
    if (count < 1) return invalid_param("count") & 0;
    S minx{}, miny{}, maxx{}, maxy{};
    bool added = false;
    if (clip) {
        if (is_empty(clip)) return false;
        // The far limits are inclusive here, so an integer clip with x 0 and w 10 accepts columns
        // 0 to 9.
        const W x_last = W(clip->x) + clip->w - G::kOne;
        const W y_last = W(clip->y) + clip->h - G::kOne;
        for (int i = 0; i < count; ++i) {
            const S x = points[i].x, y = points[i].y;
            if (W(x) < W(clip->x) || W(x) > x_last || W(y) < W(clip->y) || W(y) > y_last) continue;
            if (!added) {
                // Without a result to fill, the first point inside the clip settles the answer and
                // the scan stops.
                if (!result) return true;
                minx = maxx = x;
                miny = maxy = y;
                added = true;
                continue;
            }
            // The else is sound because minx never exceeds maxx, so one value cannot extend both
            // ends.
            if (x < minx) minx = x; else if (x > maxx) maxx = x;
            if (y < miny) miny = y; else if (y > maxy) maxy = y;
        }
        if (!added) return false;
    } else {
        // With no clip, the count check above already ensures that there is a point to enclose.
        if (!result) return true;
        minx = maxx = points[0].x;
        miny = maxy = points[0].y;
        for (int i = 1; i < count; ++i) {
            const S x = points[i].x, y = points[i].y;
            if (x < minx) minx = x; else if (x > maxx) maxx = x;
            if (y < miny) miny = y; else if (y > maxy) maxy = y;
        }
    }
    result->x = minx;
    result->y = miny;
    // Both extremes belong to the rectangle, hence the added one: columns 3 and 7 give w = 7 - 3 +
    // 1 = 5, and a single point gives a 1 by 1 rectangle.
    result->w = G::narrow(W(maxx) - W(minx) + G::kOne);
    result->h = G::narrow(W(maxy) - W(miny) + G::kOne);
    return true;
}

// Bits, so that a corner region combines two of them (top left is 6) and ANDing the codes of two
// ends shows whether they share an outside side.
enum OutCode { kCodeBottom = 1, kCodeTop = 2, kCodeLeft = 4, kCodeRight = 8 };

template <class R>
int out_code(const R* rect, typename Geometry<R>::Scalar x, typename Geometry<R>::Scalar y) {
    using W = typename Geometry<R>::Wide;
    int code = 0;
    // A point is never both above and below, so one test excludes the other. The far edge is
    // summed in the wide type, which keeps the code right for rectangles reaching past INT_MAX.
    if (W(y) < W(rect->y)) {
        code |= kCodeTop;
    } else if (W(y) >= W(rect->y) + rect->h) {
        code |= kCodeBottom;
    }
    if (W(x) < W(rect->x)) {
        code |= kCodeLeft;
    } else if (W(x) >= W(rect->x) + rect->w) {
        code |= kCodeRight;
    }
    return code;
}

template <class R, class S>
S clamp_to(S v, S lo, S hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

template <class R, class S>
bool intersect_rect_and_line(const R* rect, S* X1, S* Y1, S* X2, S* Y2) {
    using G = Geometry<R>;
    using W = typename G::Wide;
    if (!rect) return invalid_param("rect") & 0;
    if (!X1) return invalid_param("X1") & 0;
    if (!Y1) return invalid_param("Y1") & 0;
    if (!X2) return invalid_param("X2") & 0;
    if (!Y2) return invalid_param("Y2") & 0;
    if (is_empty(rect)) return false;

    S x1 = *X1, y1 = *Y1, x2 = *X2, y2 = *Y2;
    const S rectx1 = rect->x, recty1 = rect->y;
    // Inclusive last column and row, the positions that clipped ends are moved to.
    const S rectx2 = G::narrow(W(rect->x) + rect->w - G::kOne);
    const S recty2 = G::narrow(W(rect->y) + rect->h - G::kOne);

    // A line wholly inside needs no change, so the caller's coordinates stay as they are.
    if (x1 >= rectx1 && x1 <= rectx2 && x2 >= rectx1 && x2 <= rectx2 && y1 >= recty1 &&
        y1 <= recty2 && y2 >= recty1 && y2 <= recty2) {
        return true;
    }
    // Both ends beyond the same edge means that no part of the line can reach the rectangle.
    if ((x1 < rectx1 && x2 < rectx1) || (x1 > rectx2 && x2 > rectx2) ||
        (y1 < recty1 && y2 < recty1) || (y1 > recty2 && y2 > recty2)) {
        return false;
    }
    // The rejection above leaves only horizontal lines whose row lies inside and whose columns
    // overlap, so clamping is enough. With columns 0..9, a line from -5 to 20 becomes 0 to 9.
    if (y1 == y2) {
        *X1 = clamp_to<R>(x1, rectx1, rectx2);
        *X2 = clamp_to<R>(x2, rectx1, rectx2);
        return true;
    }
    if (x1 == x2) {
        *Y1 = clamp_to<R>(y1, recty1, recty2);
        *Y2 = clamp_to<R>(y2, recty1, recty2);
        return true;
    }

    // Cohen-Sutherland clipping for sloped lines: an outside end is moved onto an edge it violates
    // until both codes are zero. For a 10 by 10 rectangle at the origin, (-5, 2)-(15, 12) first
    // moves its left end to (0, 4), then its bottom right end to (9, 9).
    int code1 = out_code(rect, x1, y1);
    int code2 = out_code(rect, x2, y2);
    // Exact arithmetic needs at most two moves per end; the bound keeps
    // float rounding from ping-ponging between two edges forever.
    for (int moves = 0; code1 || code2; ++moves) {
        // A shared bit means the remaining piece lies wholly beyond one side. It also means that
        // past this test the ends differ on the axis about to be divided by. Returning here leaves
        // the caller's coordinates untouched.
        if ((code1 & code2) || moves > 8) return false;
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        S x = 0, y = 0;
        if (code & kCodeTop) {
            y = recty1;
            x = G::interpolate(x1, x2, y, y1, y2);
        } else if (code & kCodeBottom) {
            y = recty2;
            x = G::interpolate(x1, x2, y, y1, y2);
        } else if (code & kCodeLeft) {
            x = rectx1;
            y = G::interpolate(y1, y2, x, x1, x2);
        } else {
            x = rectx2;
            y = G::interpolate(y1, y2, x, x1, x2);
        }
        if (first) {
            x1 = x, y1 = y;
            // The code is computed afresh because an end moved onto one edge may still lie beyond
            // another.
            code1 = out_code(rect, x, y);
        } else {
            x2 = x, y2 = y;
            code2 = out_code(rect, x, y);
        }
    }
    *X1 = x1, *Y1 = y1, *X2 = x2, *Y2 = y2;
    return true;
}

}  // namespace

// Reduces a list of rectangles to one full-width band of rows. Their x and w are not looked at.
bool SpanEnclosingRect(int width, int height, int numrects, const NUV_Rect* rects,
                       NUV_Rect* span) {
    if (width < 1) return invalid_param("width") & 0;
    if (height < 1) return invalid_param("height") & 0;
    if (!rects) return invalid_param("rects") & 0;
    if (!span) return invalid_param("span") & 0;
    if (numrects < 1) return invalid_param("numrects") & 0;
    // Starts inverted, so the first rectangle that overlaps the height sets both limits.
    int64_t top = height, bottom = 0;
    for (int i = 0; i < numrects; ++i) {
        const int64_t y = rects[i].y < 0 ? 0 : rects[i].y;
        // Summed in 64 bits, since y + h may exceed the int range. With height 100, rows -5..5 and
        // 90..110 give top 0 and bottom 100.
        const int64_t end = int64_t(rects[i].y) + rects[i].h;
        if (y < top) top = y;
        if (end > bottom) bottom = end > height ? height : end;
    }
    // Rectangles that all lie above or below the area leave the limits inverted or equal, and span
    // is then not written.
    if (bottom <= top) return false;
    *span = NUV_Rect{0, int(top), width, int(bottom - top)};
    return true;
}

}  // namespace nuv::video

using namespace nuv::video;

extern "C" {

// The exported functions choose the template instance through their argument types: NUV_Rect gets
// the 64-bit clamped arithmetic, NUV_FRect plain floats.
NUV_bool NUV_HasIntersection(const NUV_Rect* A, const NUV_Rect* B) {
    return has_intersection(A, B);
}
NUV_bool NUV_IntersectRect(const NUV_Rect* A, const NUV_Rect* B, NUV_Rect* result) {
    return intersect_rect(A, B, result);
}
void NUV_UnionRect(const NUV_Rect* A, const NUV_Rect* B, NUV_Rect* result) {
    union_rect(A, B, result);
}
NUV_bool NUV_EnclosePoints(const NUV_Point* points, int count, const NUV_Rect* clip,
                           NUV_Rect* result) {
    return enclose_points(points, count, clip, result);
}
NUV_bool NUV_IntersectRectAndLine(const NUV_Rect* rect, int* X1, int* Y1, int* X2, int* Y2) {
    return intersect_rect_and_line(rect, X1, Y1, X2, Y2);
}

NUV_bool NUV_HasIntersectionF(const NUV_FRect* A, const NUV_FRect* B) {
    return has_intersection(A, B);
}
NUV_bool NUV_IntersectFRect(const NUV_FRect* A, const NUV_FRect* B, NUV_FRect* result) {
    return intersect_rect(A, B, result);
}
void NUV_UnionFRect(const NUV_FRect* A, const NUV_FRect* B, NUV_FRect* result) {
    union_rect(A, B, result);
}
NUV_bool NUV_EncloseFPoints(const NUV_FPoint* points, int count, const NUV_FRect* clip,
                            NUV_FRect* result) {
    return enclose_points(points, count, clip, result);
}
NUV_bool NUV_IntersectFRectAndLine(const NUV_FRect* rect, float* X1, float* Y1, float* X2,
                                   float* Y2) {
    return intersect_rect_and_line(rect, X1, Y1, X2, Y2);
}

}  // extern "C"
