// The drawing primitives against a plain per-pixel formula: channels read
// and written through the pixel-format calls, combined as each blend mode
// defines, on every pixel layout the blending family distinguishes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "NUV_error.h"
#include "render/software/draw.h"
#include "sw_fixture.h"

namespace nuv::test {
namespace {

// The blend of one channel set with a colour, written the long way.
uint32_t reference_blend(const NUV_PixelFormat* f, uint32_t pixel, int mode, uint8_t r8,
                         uint8_t g8, uint8_t b8, uint8_t a8) {
    uint8_t dr, dg, db, da;
    NUV_GetRGBA(pixel, f, &dr, &dg, &db, &da);
    // A layout without an alpha mask counts as fully opaque, whatever the call above reported, so
    // the BLEND sum for A works on 255 there.
    if (!f->a_mask) da = 255;
    unsigned r = r8, g = g8, b = b8, a = a8;
    // BLEND and ADD weight the source by its alpha before combining, with the division truncated:
    // 255 at alpha 128 becomes 255 * 128 / 255 = 128. MOD, MUL and the plain store use the raw
    // colour, so scaling for those modes would darken their result.
    if (mode == NUV_BLENDMODE_BLEND || mode == NUV_BLENDMODE_ADD) {
        r = r * a / 255, g = g * a / 255, b = b * a / 255;
    }
    const unsigned inva = 255 - a;
    // A starts as the destination's alpha and is replaced just in the BLEND and default branches;
    // ADD, MOD and MUL leave the stored alpha as it was.
    unsigned R, G, B, A = da;
    // The two products are truncated separately and can together pass 255, hence the clamp: s =
    // 255, d = 255 with alpha 0 gives 255 + 255. Each MUL channel goes through this helper.
    auto mul = [&](unsigned s, unsigned d) { return std::min(255u, s * d / 255 + inva * d / 255); };
    switch (mode) {
    case NUV_BLENDMODE_BLEND:
        // No clamp is needed here. After the weighting above r is at most a, and inva * dr / 255
        // is at most 255 - a, so the sum stays within 255.
        R = r + inva * dr / 255, G = g + inva * dg / 255, B = b + inva * db / 255;
        A = a + inva * da / 255;
        break;
    case NUV_BLENDMODE_ADD:
        // Addition saturates instead of wrapping: 200 + 100 gives 255, not 44.
        R = std::min(255u, r + dr), G = std::min(255u, g + dg), B = std::min(255u, b + db);
        break;
    case NUV_BLENDMODE_MOD: R = r * dr / 255, G = g * dg / 255, B = b * db / 255; break;
    case NUV_BLENDMODE_MUL: R = mul(r, dr), G = mul(g, dg), B = mul(b, db); break;
    // NONE and any value the switch doesn't know end here and store the unweighted colour together
    // with its alpha.
    default: R = r, G = g, B = b, A = a; break;
    }
    // Mapping back cuts every channel to the width the format has, so narrow layouts such as
    // RGB565 are compared after the same loss of bits that a stored pixel has.
    return NUV_MapRGBA(f, uint8_t(R), uint8_t(G), uint8_t(B), uint8_t(A));
}

// The last entry shares the default branch of reference_blend with NONE, so both must give the
// same pixels.
const int kModes[] = {NUV_BLENDMODE_NONE, NUV_BLENDMODE_BLEND, NUV_BLENDMODE_ADD,
                      NUV_BLENDMODE_MOD,  NUV_BLENDMODE_MUL,   0x30 /* unknown: plain store */};

// The parameter is the pixel format; the fixture holds no state, and the test builds its own
// surface for every mode and iteration.
class BlendLayouts : public ::testing::TestWithParam<uint32_t> {};

// One fill, six points and one line are drawn with the same colour on random pixels, then the
// whole surface is compared. The shapes don't overlap inside the clip, so every touched pixel must
// equal exactly one application of the formula to its old value.
TEST_P(BlendLayouts, FillsPointsAndLinesFollowTheFormula) {
    // The seed differs per format and is printed by the trace below, which is enough to repeat a
    // failing run.
    const uint32_t seed = 1234u + GetParam();
    std::mt19937 rng(seed);
    for (int mode : kModes) {
        for (int iteration = 0; iteration < 4; ++iteration) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " mode " << mode
                                              << " iteration " << iteration);
            SurfacePtr s = make_surface(GetParam(), 16, 12);
            ASSERT_TRUE(s);
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) put_pixel(s.get(), x, y, rng());
            // Canonical pixels only: bits outside the masks carry no colour.
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) {
                    // Reading and remapping each pixel must come before the copy is taken, because
                    // the copy is the source of both the untouched values and the operands of the
                    // formula.
                    uint8_t r, g, b, a;
                    NUV_GetRGBA(get_pixel(s.get(), x, y), s->format, &r, &g, &b, &a);
                    put_pixel(s.get(), x, y, NUV_MapRGBA(s->format, r, g, b, a));
                }
            SurfacePtr before(NUV_DuplicateSurface(s.get()));
            // The declarators of one declaration are evaluated from left to right, so the four
            // draws have a fixed order and a seed gives the same colour everywhere.
            const uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng()),
                          a = uint8_t(rng());
            // This admits columns 2 to 12 and rows 1 to 9. The far edges, x + w = 13 and y + h =
            // 10, are already outside.
            const NUV_Rect clip{2, 1, 11, 9};
            NUV_SetClipRect(s.get(), &clip);
            const NUV_BlendMode m = NUV_BlendMode(mode);
            // Unclipped it covers columns -3 to 5 and rows 3 to 6; the clip leaves columns 2 to 5,
            // the block of 16 pixels entered in the set below.
            const NUV_Rect fill{-3, 3, 9, 4};  // partly outside the clip
            ASSERT_EQ(0, NUV_BlendFillRect(s.get(), &fill, m, r, g, b, a)) << NUV_GetError();
            // The points sit on and just beyond the clip's edges: (12, 1), (7, 9) and (12, 9) are
            // inside, while (12, 0), (1, 5) and (13, 5) each miss by one.
            const NUV_Point points[] = {{12, 0}, {12, 1}, {1, 5}, {7, 9}, {12, 9}, {13, 5}};
            ASSERT_EQ(0, NUV_BlendPoints(s.get(), points, 6, m, r, g, b, a));
            // A line wholly outside the clip still has to report success; it runs one row below
            // the last admitted one.
            ASSERT_EQ(0, NUV_BlendLine(s.get(), 0, 10, 15, 10, m, r, g, b, a));

            std::set<std::pair<int, int>> touched;
            for (int y = 3; y < 7; ++y)
                for (int x = 2; x < 6; ++x) touched.insert({x, y});
            touched.insert({12, 1});
            touched.insert({7, 9});
            touched.insert({12, 9});
            // The row at y = 10 lies outside the clip rectangle (rows 1..9).
            for (int y = 0; y < s->h; ++y) {
                for (int x = 0; x < s->w; ++x) {
                    const uint32_t old = get_pixel(before.get(), x, y);
                    // Pixels outside the set must keep their old value bit for bit, so drawing
                    // past the clip fails here just as a wrong blend does.
                    const uint32_t want = touched.count({x, y})
                                              ? reference_blend(s->format, old, mode, r, g, b, a)
                                              : old;
                    ASSERT_EQ(want, get_pixel(s.get(), x, y)) << "at " << x << "," << y;
                }
            }
        }
    }
}

// RGB555, RGB565, XRGB8888, ARGB8888 and the generic layouts (16-bit RGB,
// 32-bit RGB, 32-bit RGBA with alpha in each byte position).
INSTANTIATE_TEST_SUITE_P(Formats, BlendLayouts,
                         ::testing::Values(NUV_PIXELFORMAT_RGB555, NUV_PIXELFORMAT_RGB565,
                                           NUV_PIXELFORMAT_RGB888, NUV_PIXELFORMAT_ARGB8888,
                                           NUV_PIXELFORMAT_RGB444, NUV_PIXELFORMAT_BGR565,
                                           NUV_PIXELFORMAT_BGR888, NUV_PIXELFORMAT_ABGR8888,
                                           NUV_PIXELFORMAT_RGBA8888),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // The part after the last underscore names the test instance. If
                             // there is no underscore, npos + 1 wraps to 0 and the whole name is
                             // kept.
                             std::string n = NUV_GetPixelFormatName(info.param);
                             return n.substr(n.find_last_of('_') + 1);
                         });

// The expected words are fixed numbers, independent of reference_blend. First case: red is 255 *
// 128 / 255 = 0x80 and green keeps 127 * 255 / 255 = 0x7F. Last case: 100 * 128 / 255 = 50 = 0x32,
// and the source alpha of 0 plays no part in MOD.
TEST(BlendFill, WorkedValues) {
    struct Case {
        uint32_t format;
        uint32_t dst;
        int mode;
        uint8_t r, g, b, a;
        uint32_t want;
    } cases[] = {
        {NUV_PIXELFORMAT_RGB888, 0x0000FF00, NUV_BLENDMODE_BLEND, 255, 0, 0, 128, 0x00807F00},
        {NUV_PIXELFORMAT_ARGB8888, 0x0000FF00, NUV_BLENDMODE_BLEND, 255, 0, 0, 128, 0x80807F00},
        {NUV_PIXELFORMAT_ARGB8888, 0x40646464, NUV_BLENDMODE_ADD, 200, 200, 200, 255, 0x40FFFFFF},
        {NUV_PIXELFORMAT_RGB888, 0x0064FF00, NUV_BLENDMODE_MOD, 128, 128, 128, 0, 0x00328000},
    };
    for (const Case& c : cases) {
        SurfacePtr s = make_surface(c.format, 2, 2);
        NUV_FillRect(s.get(), nullptr, c.dst);
        // A null rectangle means the whole surface, so all four pixels of the 2 x 2 image must
        // change.
        ASSERT_EQ(0, NUV_BlendFillRect(s.get(), nullptr, NUV_BlendMode(c.mode), c.r, c.g, c.b, c.a));
        // i % 2 is the column and i / 2 the row.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.want, get_pixel(s.get(), i % 2, i / 2)) << c.mode;
    }
}

// Adds 1 to every pixel a polyline touches, so a pixel drawn twice shows 2.
std::vector<int> touch_counts(const std::vector<NUV_Point>& points, int w, int h) {
    // The surface starts at zero and blue 1 at alpha 255 adds exactly 1 per visit, so the low byte
    // of a pixel is its count of visits. The result is row by row: index y * w + x.
    SurfacePtr s = make_surface(NUV_PIXELFORMAT_RGB888, w, h);
    NUV_FillRect(s.get(), nullptr, 0);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // one.
    EXPECT_EQ(0, NUV_BlendLines(s.get(), points.data(), int(points.size()), NUV_BLENDMODE_ADD, 0,
                                0, 1, 255));
    std::vector<int> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) counts.push_back(int(get_pixel(s.get(), x, y) & 0xFF));
    return counts;
}

// Inner vertices belong to two segments and must still be drawn once. In the closed triangle the
// last point equals the first, so the final vertex must not be drawn again either: (0, 0) has to
// count 1.
TEST(Lines, PolylinesTouchEveryPixelOnce) {
    struct Case {
        const char* name;
        std::vector<NUV_Point> points;
        std::vector<NUV_Point> expected;
    } cases[] = {
        {"right then down", {{0, 0}, {5, 0}, {5, 3}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}}},
        {"leftwards skips its start", {{5, 0}, {0, 0}, {0, 3}},
         {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"closed triangle", {{0, 0}, {4, 0}, {0, 4}, {0, 0}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}, {0, 3},
          {0, 2}, {0, 1}}},
        {"diagonal upwards", {{0, 4}, {4, 0}},
         {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> counts = touch_counts(c.points, 8, 6);
        std::vector<int> want(counts.size(), 0);
        // The factor 8 is the width handed to touch_counts above; the two must change together.
        // The order of the expected points doesn't matter, as they just mark cells.
        for (const NUV_Point& p : c.expected) want[size_t(p.y * 8 + p.x)] = 1;
        EXPECT_EQ(want, counts);
    }
}

TEST(Lines, SingleSegmentsIncludeBothEnds) {
    for (uint32_t format : {NUV_PIXELFORMAT_INDEX8, NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB888}) {
        SurfacePtr s = make_surface(format, 8, 3);
        NUV_FillRect(s.get(), nullptr, 0);
        const uint32_t value = 0xFFFFFFu >> (32 - 8 * s->format->bytes_per_pixel);
        // Drawn from right to left, from x = 5 down to x = 0, with both ends belonging to the
        // line.
        ASSERT_EQ(0, NUV_DrawLine(s.get(), 5, 0, 0, 0, value));
        // Each segment starts where the last one stopped short; the last
        // vertex is drawn on its own.
        const NUV_Point open[3] = {{6, 2}, {1, 2}, {1, 1}};
        // The first segment runs along row 2 from x = 6 to x = 1, the second goes up to (1, 1).
        // The path is open, so its last vertex has to be drawn as well.
        ASSERT_EQ(0, NUV_DrawLines(s.get(), open, 3, value));
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(x <= 5 ? value : 0u, get_pixel(s.get(), x, 0)) << x;
            EXPECT_EQ(x >= 1 && x <= 6 ? value : 0u, get_pixel(s.get(), x, 2)) << x;
            EXPECT_EQ(x == 1 ? value : 0u, get_pixel(s.get(), x, 1)) << x;
        }
    }
}

// Bresenham's line: one pixel per step of the major axis, both ends drawn,
// every pixel within half a pixel of the ideal line, never outside the clip.
TEST(Lines, RandomSegmentsStayOnTheIdealLine) {
    const uint32_t seed = 99;
    std::mt19937 rng(seed);
    for (int iteration = 0; iteration < 200; ++iteration) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " iteration " << iteration);
        // Both ends lie inside the 40 x 30 surfaces, so nothing is clipped and the exact pixel
        // count can be checked at the end.
        const int x1 = int(rng() % 40), y1 = int(rng() % 30), x2 = int(rng() % 40),
                  y2 = int(rng() % 30);
        // The same segment is drawn by the plain and by the blending function on different
        // layouts; the loop demands that both pick the same pixels.
        SurfacePtr plain = make_surface(NUV_PIXELFORMAT_RGB565, 40, 30);
        SurfacePtr blended = make_surface(NUV_PIXELFORMAT_ARGB8888, 40, 30);
        NUV_FillRect(plain.get(), nullptr, 0);
        NUV_FillRect(blended.get(), nullptr, 0);
        ASSERT_EQ(0, NUV_DrawLine(plain.get(), x1, y1, x2, y2, 0xFFFF));
        ASSERT_EQ(0, NUV_BlendLine(blended.get(), x1, y1, x2, y2, NUV_BLENDMODE_NONE, 255, 255,
                                   255, 255));
        // The number of steps along the longer axis. From (0, 0) to (5, 2) it is 5, which makes 6
        // pixels.
        const int major = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        int count = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool on = get_pixel(plain.get(), x, y) != 0;
                ASSERT_EQ(on, get_pixel(blended.get(), x, y) != 0) << x << "," << y;
                if (!on) continue;
                ++count;
                // When both ends coincide there is no direction, and the division for t would be
                // by zero. The pixel has been counted already.
                if (major == 0) continue;
                // Distance along the minor axis from the ideal line.
                const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
                // t is the fraction of the way along the major axis. Its divisor can't be zero
                // here, since the longer extent is at least 1.
                const double t = x_major ? double(x - x1) / (x2 - x1) : double(y - y1) / (y2 - y1);
                const double ideal = x_major ? y1 + t * (y2 - y1) : x1 + t * (x2 - x1);
                // Exact ties are legal either way: from (0, 0) to (2, 1) the ideal y at x = 1 is
                // 0.5, so rows 0 and 1 both pass. The small addend absorbs floating-point error.
                EXPECT_LE(std::fabs((x_major ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
            }
        }
        // Together with the distance check this rules out gaps made up for by doubled steps
        // elsewhere, and the two checks below pin the ends.
        EXPECT_EQ(major + 1, count);
        EXPECT_NE(0u, get_pixel(plain.get(), x1, y1));
        EXPECT_NE(0u, get_pixel(plain.get(), x2, y2));
    }
}

TEST(Lines, ClippedToTheClipRectangle) {
    SurfacePtr s = make_surface(NUV_PIXELFORMAT_RGB888, 20, 20);
    NUV_FillRect(s.get(), nullptr, 0);
    const NUV_Rect clip{5, 5, 10, 10};
    NUV_SetClipRect(s.get(), &clip);
    // All four vertices lie outside the clip, so every visible pixel comes from a segment that has
    // been cut. The clipped pieces must keep the slope of the whole segment.
    const NUV_Point poly[] = {{-10, -3}, {30, 25}, {0, 12}, {19, 6}};
    ASSERT_EQ(0, NUV_DrawLines(s.get(), poly, 4, 0xFFFFFF));
    // The second pass adds 1 to pixels that are already white, which saturate and stay nonzero.
    // Outside the clip a stray addition would turn 0 into 1 and be caught.
    ASSERT_EQ(0, NUV_BlendLines(s.get(), poly, 4, NUV_BLENDMODE_ADD, 1, 1, 1, 255));
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
            if (!in) {
                EXPECT_EQ(0u, get_pixel(s.get(), x, y)) << x << "," << y;
            }
            if (in && get_pixel(s.get(), x, y)) ++inside;
        }
    // The first and third segments each cross the ten columns of the clip and share pixels only
    // around their crossing, so fewer than 16 would mean that a visible part was lost.
    EXPECT_GT(inside, 15);
}

TEST(Primitives, BadSurfacesFailAndLeaveTheSurfaceAlone) {
    using ::testing::StrEq;
    // The error text holds the latest failure, so each message is read directly after the call
    // that sets it.
    EXPECT_EQ(-1, NUV_DrawPoint(nullptr, 0, 0, 0));
    EXPECT_THAT(NUV_GetError(), StrEq("Parameter 'NUV_DrawPoint(): dst' is invalid"));
    // The surface is checked before the count: zero lines on a null surface is still an error.
    EXPECT_EQ(-1, NUV_DrawLines(nullptr, nullptr, 0, 0));
    EXPECT_THAT(NUV_GetError(), StrEq("Parameter 'NUV_DrawLines(): dst' is invalid"));
    EXPECT_EQ(-1, NUV_BlendFillRects(nullptr, nullptr, 1, NUV_BLENDMODE_BLEND, 0, 0, 0, 0));
    EXPECT_THAT(NUV_GetError(), StrEq("Parameter 'NUV_BlendFillRects(): dst' is invalid"));
    EXPECT_EQ(-1, NUV_BlendLines(nullptr, nullptr, 2, NUV_BLENDMODE_BLEND, 0, 0, 0, 0));
    EXPECT_THAT(NUV_GetError(), StrEq("NUV_BlendLines(): Passed NULL destination surface"));

    // Pixels of three bytes are refused by all the calls below, though with different texts for
    // lines than for points and fills.
    SurfacePtr rgb24 = make_surface(NUV_PIXELFORMAT_RGB24, 4, 4);
    NUV_FillRect(rgb24.get(), nullptr, 0x123456);
    SurfacePtr before(NUV_DuplicateSurface(rgb24.get()));
    EXPECT_EQ(-1, NUV_DrawLine(rgb24.get(), 0, 0, 3, 3, 0));
    EXPECT_THAT(NUV_GetError(), ::testing::HasSubstr("Unsupported surface format"));
    EXPECT_EQ(-1, NUV_BlendLine(rgb24.get(), 0, 0, 3, 3, NUV_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_THAT(NUV_GetError(), StrEq("NUV_BlendLine(): Unsupported surface format"));
    EXPECT_EQ(-1, NUV_BlendFillRect(rgb24.get(), nullptr, NUV_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_THAT(NUV_GetError(), StrEq("That operation is not supported"));
    EXPECT_EQ(-1, NUV_BlendPoint(rgb24.get(), 1, 1, NUV_BLENDMODE_ADD, 1, 2, 3, 4));
    EXPECT_THAT(NUV_GetError(), StrEq("That operation is not supported"));
    EXPECT_EQ(-1, NUV_DrawPoint(rgb24.get(), 1, 1, 0));
    EXPECT_THAT(NUV_GetError(), StrEq("That operation is not supported"));
    EXPECT_TRUE(same_image(rgb24.get(), before.get()));

    SurfacePtr index4 = make_surface(NUV_PIXELFORMAT_INDEX4LSB, 4, 4);
    EXPECT_EQ(-1, NUV_BlendFillRect(index4.get(), nullptr, NUV_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_THAT(NUV_GetError(), StrEq("NUV_BlendFillRect(): Unsupported surface format"));
    // The format too is checked before the count, so even an empty request fails on this layout.
    EXPECT_EQ(-1, NUV_DrawPoints(index4.get(), nullptr, 0, 0));
    EXPECT_THAT(NUV_GetError(), StrEq("NUV_DrawPoints(): Unsupported surface format"));
}

// 16-bit cells with r_mask 0x7C00 and an alpha bit: lines take the RGB555
// path (alpha bit cleared), points and fills have no 2-byte RGBA layout.
TEST(Primitives, Argb1555BlendsLinesOnly) {
    SurfacePtr s = make_surface(NUV_PIXELFORMAT_ARGB1555, 4, 1);
    // The alpha bit plus full blue. Both must be gone after the line, which shows that the whole
    // cell is replaced.
    NUV_FillRect(s.get(), nullptr, 0x8000 | 0x001F);
    ASSERT_EQ(0, NUV_BlendLine(s.get(), 0, 0, 3, 0, NUV_BLENDMODE_NONE, 255, 0, 0, 255));
    EXPECT_EQ(0x7C00u, get_pixel(s.get(), 2, 0));
    EXPECT_EQ(-1, NUV_BlendPoint(s.get(), 0, 0, NUV_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_THAT(NUV_GetError(), ::testing::StrEq("That operation is not supported"));
    EXPECT_EQ(-1, NUV_BlendFillRect(s.get(), nullptr, NUV_BLENDMODE_BLEND, 1, 2, 3, 4));
}

TEST(Primitives, CountsBelowOneDrawNothing) {
    SurfacePtr s = make_surface(NUV_PIXELFORMAT_ARGB8888, 4, 4);
    NUV_FillRect(s.get(), nullptr, 0x11223344);
    SurfacePtr before(NUV_DuplicateSurface(s.get()));
    // The points and the rectangle are valid and the colours differ from the fill, so anything
    // drawn despite the count would show in the final comparison.
    const NUV_Point p[2] = {{0, 0}, {3, 3}};
    const NUV_Rect r{0, 0, 4, 4};
    EXPECT_EQ(0, NUV_DrawPoints(s.get(), p, -5, 0));
    // A polyline with a single vertex has no segment and draws nothing, not even that vertex.
    EXPECT_EQ(0, NUV_DrawLines(s.get(), p, 1, 0));
    EXPECT_EQ(0, NUV_BlendPoints(s.get(), p, 0, NUV_BLENDMODE_BLEND, 9, 9, 9, 9));
    EXPECT_EQ(0, NUV_BlendLines(s.get(), p, -1, NUV_BLENDMODE_BLEND, 9, 9, 9, 9));
    EXPECT_EQ(0, NUV_BlendFillRects(s.get(), &r, -2, NUV_BLENDMODE_BLEND, 9, 9, 9, 9));
    EXPECT_TRUE(same_image(s.get(), before.get()));
}

}  // namespace
}  // namespace nuv::test
