// Rectangle arithmetic against brute-force point sets, and the int-range
// edges against a 64-bit reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "NUV.h"
#include "video/surface_internal.h"

namespace {

using PointSet = std::set<std::pair<int, int>>;

// Rectangles are half-open here: the loops stop before x + w and y + h. A zero or negative size
// runs no iteration, so such a rectangle gives an empty set. The edge sums are plain int, which
// suits the small values of random_rect but not rectangles near INT_MAX.
PointSet points_of(const NUV_Rect& r) {
    PointSet s;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) s.insert({x, y});
    return s;
}

PointSet intersection(const PointSet& a, const PointSet& b) {
    PointSet out;
    for (const auto& p : a)
        if (b.count(p)) out.insert(p);
    return out;
}

// The + 1 turns the largest included coordinate into a width: points at x 3 to 5 give w = 3. The
// set must not be empty, since maxx - minx would then be INT_MIN - INT_MAX and overflow; callers
// come here only after a hit or a check for emptiness.
NUV_Rect bounding_box(const PointSet& s) {
    int minx = INT_MAX, miny = INT_MAX, maxx = INT_MIN, maxy = INT_MIN;
    for (const auto& p : s) {
        minx = std::min(minx, p.first), maxx = std::max(maxx, p.first);
        miny = std::min(miny, p.second), maxy = std::max(maxy, p.second);
    }
    return {minx, miny, maxx - minx + 1, maxy - miny + 1};
}

// The narrow ranges make overlaps, shared edges and empty rectangles frequent: 4 of the 13 sizes
// are zero or below, so about half the rectangles are empty. Braced initialisation evaluates left
// to right, which fixes the draw order as x, y, w, h.
NUV_Rect random_rect(std::mt19937& rng) {
    std::uniform_int_distribution<int> pos(-8, 8), size(-3, 9);
    return {pos(rng), pos(rng), size(rng), size(rng)};
}

// Small integers convert to float exactly, which is why the tests can compare float results with
// == instead of a tolerance.
NUV_FRect to_f(const NUV_Rect& r) { return {float(r.x), float(r.y), float(r.w), float(r.h)}; }

bool same(const NUV_Rect& a, const NUV_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(RectTest, IntersectionAndUnionMatchPointSets) {
    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    for (int iter = 0; iter < 3000; ++iter) {
        // Seed and iteration are added to the message of any failure in this scope, so a failing
        // case can be found again in the sequence.
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter);
        const NUV_Rect a = random_rect(rng), b = random_rect(rng);
        const PointSet pa = points_of(a), pb = points_of(b), both = intersection(pa, pb);

        EXPECT_EQ(NUV_HasIntersection(&a, &b), !both.empty());
        // The 77 fill shows whether the call wrote its result: an empty input must leave w and h
        // at 0, and an untouched rectangle would still hold 77.
        NUV_Rect r{77, 77, 77, 77};
        const bool hit = NUV_IntersectRect(&a, &b, &r);
        EXPECT_EQ(hit, !both.empty());
        if (hit) EXPECT_TRUE(same(r, bounding_box(both)));
        // The zero size is required only when an input is empty. For two non-empty rectangles that
        // miss each other the size is left open here; the int-range test below expects a negative
        // one.
        if (pa.empty() || pb.empty()) EXPECT_TRUE(r.w == 0 && r.h == 0);

        NUV_Rect u{};
        NUV_UnionRect(&a, &b, &u);
        PointSet all = pa;
        // Merging the two sets also covers one empty input: the union is then simply the other
        // rectangle.
        all.insert(pb.begin(), pb.end());
        if (all.empty()) {
            // With no point at all there is no bounding box, so the expected union is all zeros,
            // position included.
            EXPECT_TRUE(same(u, NUV_Rect{0, 0, 0, 0}));
        } else {
            EXPECT_TRUE(same(u, bounding_box(all)));
        }

        // The float forms follow the same rules on integral values.
        const NUV_FRect fa = to_f(a), fb = to_f(b);
        EXPECT_EQ(NUV_HasIntersectionF(&fa, &fb), !both.empty());
        NUV_FRect fr{};
        // The integer results, already checked against the point sets, serve as the reference for
        // the float functions.
        EXPECT_EQ(NUV_IntersectFRect(&fa, &fb, &fr), hit);
        if (hit) EXPECT_TRUE(fr.x == r.x && fr.y == r.y && fr.w == r.w && fr.h == r.h);
        NUV_FRect fu{};
        NUV_UnionFRect(&fa, &fb, &fu);
        EXPECT_TRUE(fu.x == u.x && fu.y == u.y && fu.w == u.w && fu.h == u.h);
    }
}

TEST(RectTest, EnclosePointsMatchesBruteForce) {
    const unsigned seed = 7;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(-10, 10), count(1, 6);
    for (int iter = 0; iter < 2000; ++iter) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter);
        // Six entries match the upper bound of count; raising that bound needs larger arrays.
        NUV_Point pts[6];
        NUV_FPoint fpts[6];
        const int n = count(rng);
        for (int i = 0; i < n; ++i) {
            pts[i] = {coord(rng), coord(rng)};
            fpts[i] = {float(pts[i].x), float(pts[i].y)};
        }
        const bool use_clip = iter % 2;
        // The clip is drawn even in the iterations that don't use it, so each iteration takes the
        // same kinds of draws from the generator.
        const NUV_Rect clip = random_rect(rng);
        const PointSet inside = points_of(clip);
        // A set absorbs repeated points, which cannot change the bounding box. An empty clip
        // contains no point, so nothing is kept and the call has to return false.
        PointSet kept;
        for (int i = 0; i < n; ++i)
            if (!use_clip || inside.count({pts[i].x, pts[i].y})) kept.insert({pts[i].x, pts[i].y});

        NUV_Rect r{};
        const bool ok = NUV_EnclosePoints(pts, n, use_clip ? &clip : nullptr, &r);
        EXPECT_EQ(ok, !kept.empty());
        if (ok) EXPECT_TRUE(same(r, bounding_box(kept)));
        // A null result is allowed: the call then only answers whether any point was kept.
        EXPECT_EQ(NUV_EnclosePoints(pts, n, use_clip ? &clip : nullptr, nullptr), !kept.empty());

        const NUV_FRect fclip = to_f(clip);
        NUV_FRect fr{};
        EXPECT_EQ(NUV_EncloseFPoints(fpts, n, use_clip ? &fclip : nullptr, &fr), ok);
        if (ok) EXPECT_TRUE(fr.x == r.x && fr.y == r.y && fr.w == r.w && fr.h == r.h);
    }
    // One point covers one cell, so the result is 1 by 1, not a rectangle of zero size.
    const NUV_Point one{3, 4};
    NUV_Rect r{};
    ASSERT_TRUE(NUV_EnclosePoints(&one, 1, nullptr, &r));
    EXPECT_TRUE(same(r, NUV_Rect{3, 4, 1, 1}));
}

// 64-bit reference of the edges, clamped to int as the library reports them.
int clamp64(int64_t v) { return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v))); }

TEST(RectTest, EdgesOfTheIntRangeDoNotOverflow) {
    struct Case {
        NUV_Rect a, b;
    };
    // In the first case the left edge is INT_MAX - 1 and the nearer right edge INT_MAX + 5, so the
    // overlap is 6 wide. The union starts at INT_MAX - 5 and would be INT_MAX + 4 wide, which is
    // reported as INT_MAX.
    const Case cases[] = {
        {{INT_MAX - 1, 0, INT_MAX, 10}, {INT_MAX - 5, 0, 10, 10}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-5, -5, 10, 10}},
        {{INT_MIN, 0, INT_MAX, 1}, {INT_MAX - 1, 0, INT_MAX, 1}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, 1, 1}},
        {{INT_MIN, INT_MIN, 1, 1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
    };
    for (const Case& c : cases) {
        const int64_t left = std::max<int64_t>(c.a.x, c.b.x);
        // Each x is widened before the addition; adding first in int would overflow in the very
        // cases under test.
        const int64_t right = std::min<int64_t>(int64_t(c.a.x) + c.a.w, int64_t(c.b.x) + c.b.w);
        const int64_t top = std::max<int64_t>(c.a.y, c.b.y);
        const int64_t bottom = std::min<int64_t>(int64_t(c.a.y) + c.a.h, int64_t(c.b.y) + c.b.h);
        // Strict comparisons mean that rectangles which only share an edge do not overlap.
        const bool overlap = left < right && top < bottom;
        EXPECT_EQ(NUV_HasIntersection(&c.a, &c.b), overlap);
        NUV_Rect r{};
        EXPECT_EQ(NUV_IntersectRect(&c.a, &c.b, &r), overlap);
        EXPECT_EQ(r.x, clamp64(left));
        // Checked for misses too. In the third case right is -1 and left is INT_MAX - 1, so the
        // expected width is -INT_MAX.
        EXPECT_EQ(r.w, clamp64(right - left));
        EXPECT_EQ(r.h, clamp64(bottom - top));

        NUV_Rect u{};
        NUV_UnionRect(&c.a, &c.b, &u);
        const int64_t uleft = std::min<int64_t>(c.a.x, c.b.x);
        const int64_t uright = std::max<int64_t>(int64_t(c.a.x) + c.a.w, int64_t(c.b.x) + c.b.w);
        EXPECT_EQ(u.x, clamp64(uleft));
        EXPECT_EQ(u.w, clamp64(uright - uleft));
    }
    // The two corners span 2^32 columns, far more than an int holds, so the width is expected to
    // stop at INT_MAX.
    const NUV_Point far[2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    NUV_Rect r{};
    ASSERT_TRUE(NUV_EnclosePoints(far, 2, nullptr, &r));
    EXPECT_EQ(r.x, INT_MIN);
    EXPECT_EQ(r.w, INT_MAX);

    // A line across the whole int range: every coordinate product needs
    // more than 32 bits.
    const NUV_Rect box{-100, -100, 200, 200};
    // y - x falls evenly from 7 at one end to -7 at the other, so inside the small box the line is
    // almost exactly y = x. That is what the EXPECT_NEAR checks below rely on.
    int x1 = INT_MIN, y1 = INT_MIN + 7, x2 = INT_MAX, y2 = INT_MAX - 7;
    ASSERT_TRUE(NUV_IntersectRectAndLine(&box, &x1, &y1, &x2, &y2));
    EXPECT_TRUE(x1 >= -100 && x1 <= 99 && y1 >= -100 && y1 <= 99) << x1 << "," << y1;
    EXPECT_TRUE(x2 >= -100 && x2 <= 99 && y2 >= -100 && y2 <= 99) << x2 << "," << y2;
    EXPECT_NEAR(x1, y1, 2);
    EXPECT_NEAR(x2, y2, 2);
}

// Point of the segment at parameter t, for the oracle below.
bool segment_touches_interior(const NUV_Rect& r, int x1, int y1, int x2, int y2) {
    // The generated segments span at most 80 units per axis, so 4001 samples lie no more than 0.02
    // apart on either axis.
    for (int i = 0; i <= 4000; ++i) {
        const double t = i / 4000.0;
        const double x = x1 + (x2 - x1) * t, y = y1 + (y2 - y1) * t;
        // The margin leaves out lines that only graze the border, where rounding may decide either
        // way. A rectangle 3 or less wide or high can therefore never report a touch.
        if (x > r.x + 1 && x < r.x + r.w - 2 && y > r.y + 1 && y < r.y + r.h - 2) return true;
    }
    return false;
}

TEST(RectTest, LineClippingKeepsEndsInsideAndOnTheLine) {
    const unsigned seed = 99;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(-40, 40);
    for (int iter = 0; iter < 3000; ++iter) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter);
        // Sizes run from -20 to 60, so empty rectangles turn up as well and must never be hit.
        const NUV_Rect r{coord(rng) / 2, coord(rng) / 2, coord(rng) + 20, coord(rng) + 20};
        const int ox1 = coord(rng), oy1 = coord(rng), ox2 = coord(rng), oy2 = coord(rng);
        // The call overwrites the ends through its pointers, so the originals are kept for the
        // distance check and the float run.
        int x1 = ox1, y1 = oy1, x2 = ox2, y2 = oy2;
        const bool hit = NUV_IntersectRectAndLine(&r, &x1, &y1, &x2, &y2);
        if (r.w <= 0 || r.h <= 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        if (!hit) {
            // A miss is checked by sampling the original segment; a hit is checked through its
            // clipped ends below.
            EXPECT_FALSE(segment_touches_interior(r, ox1, oy1, ox2, oy2));
            continue;
        }
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            EXPECT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) << x << "," << y;
            // Distance to the original line, within the truncation of one step.
            const double cross = double(ox2 - ox1) * (y - oy1) - double(oy2 - oy1) * (x - ox1);
            const double len = std::hypot(ox2 - ox1, oy2 - oy1);
            // A segment whose ends coincide has length 0 and no direction, so the division is
            // skipped.
            if (len > 0) EXPECT_LE(std::abs(cross) / len, 1.5);
        }
        float fx1 = float(ox1), fy1 = float(oy1), fx2 = float(ox2), fy2 = float(oy2);
        const NUV_FRect fr = to_f(r);
        // Out-codes of the float form test against the far edge (x + w)
        // while clamping uses the last column, so ends lie in [x, x + w).
        if (NUV_IntersectFRectAndLine(&fr, &fx1, &fy1, &fx2, &fy2)) {
            for (auto [x, y] : {std::pair{fx1, fy1}, std::pair{fx2, fy2}}) {
                // Only the lower bounds get a rounding allowance; the far edge itself stays
                // excluded.
                EXPECT_TRUE(x >= fr.x - 0.01f && x < fr.x + fr.w && y >= fr.y - 0.01f &&
                            y < fr.y + fr.h)
                    << x << "," << y;
            }
        }
    }
    // The right end becomes 9, not 10, because column 9 is the last one inside a width of 10.
    const NUV_Rect ten{0, 0, 10, 10};
    int x1 = -5, y1 = 5, x2 = 15, y2 = 5;
    ASSERT_TRUE(NUV_IntersectRectAndLine(&ten, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 9);
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(y2, 5);
}

TEST(RectTest, MissingArgumentsNameTheParameter) {
    const NUV_Rect r{0, 0, 1, 1};
    const NUV_Point p{0, 0};
    NUV_Rect out;
    int v = 0;
    struct Case {
        // The lambdas capture the locals above by reference and run in the loop below, so those
        // locals must outlive the table.
        std::function<bool()> call;
        const char* message;
    };
    // NUV_UnionRect has no result to test, so its lambda returns false itself and only the message
    // is really checked.
    const Case cases[] = {
        {[&] { return NUV_HasIntersection(nullptr, &r); }, "Parameter 'A' is invalid"},
        {[&] { return NUV_IntersectRect(&r, nullptr, &out); }, "Parameter 'B' is invalid"},
        {[&] { return NUV_IntersectRect(&r, &r, nullptr); }, "Parameter 'result' is invalid"},
        {[&] { return NUV_EnclosePoints(nullptr, 1, nullptr, &out); },
         "Parameter 'points' is invalid"},
        {[&] { return NUV_EnclosePoints(&p, 0, nullptr, &out); }, "Parameter 'count' is invalid"},
        {[&] { return NUV_IntersectRectAndLine(&r, &v, &v, nullptr, &v); },
         "Parameter 'X2' is invalid"},
        {[&] { return NUV_IntersectRectAndLine(nullptr, &v, &v, &v, &v); },
         "Parameter 'rect' is invalid"},
        {[&] { NUV_UnionRect(&r, nullptr, &out); return false; }, "Parameter 'B' is invalid"},
    };
    for (const Case& c : cases) {
        // Without this, a message left by the previous case could satisfy the comparison.
        NUV_ClearError();
        EXPECT_FALSE(c.call());
        EXPECT_STREQ(NUV_GetError(), c.message);
    }
}

TEST(RectTest, SpanEnclosingRectClampsToTheSurface) {
    using nuv::video::SpanEnclosingRect;
    // The rows covered are -3 to 2 and 20 to 119. Clamped to 50 rows they span 0 to 49, and the
    // span takes the full width of 64 whatever the x values are.
    const NUV_Rect rects[] = {{5, -3, 4, 6}, {0, 20, 2, 100}};
    NUV_Rect span{};
    ASSERT_TRUE(SpanEnclosingRect(64, 50, 2, rects, &span));
    EXPECT_TRUE(same(span, NUV_Rect{0, 0, 64, 50}));
    // This rectangle starts at row 60, past the last row 49, so no span remains.
    const NUV_Rect below{0, 60, 2, 2};
    EXPECT_FALSE(SpanEnclosingRect(64, 50, 1, &below, &span));
    EXPECT_FALSE(SpanEnclosingRect(0, 50, 1, rects, &span));
    EXPECT_STREQ(NUV_GetError(), "Parameter 'width' is invalid");
    EXPECT_FALSE(SpanEnclosingRect(64, 50, 0, rects, &span));
    EXPECT_STREQ(NUV_GetError(), "Parameter 'numrects' is invalid");
}

}  // namespace
