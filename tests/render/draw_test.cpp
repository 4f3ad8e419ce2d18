// What the drawing calls hand a back end: the conversions to filled
// rectangles, points and triangles, checked by what they cover.
#include <cmath>
#include <map>

#include "fixture.h"

using recorder::Seen;

namespace {

// Pixels covered by the fill and point commands of every flush, counted,
// so doubly drawn pixels show.
std::map<std::pair<int, int>, int> coverage() {
    // Values are read as whole pixels, since the casts to int drop fractions. Lines and geometry
    // add nothing here, which is why the tests that use this map first switch the renderer to the
    // points line method.
    std::map<std::pair<int, int>, int> hits;
    for (const Seen& s : recorder::all_seen()) {
        if (s.kind == RENDERCMD_FILL_RECTS) {
            // Each rectangle takes four values: x, y, width and height. One command may hold
            // several rectangles.
            for (size_t i = 0; i + 3 < s.values.size(); i += 4) {
                const int x0 = int(s.values[i]), y0 = int(s.values[i + 1]);
                for (int y = y0; y < y0 + int(s.values[i + 3]); ++y)
                    for (int x = x0; x < x0 + int(s.values[i + 2]); ++x) hits[{x, y}]++;
            }
        } else if (s.kind == RENDERCMD_DRAW_POINTS) {
            for (size_t i = 0; i + 1 < s.values.size(); i += 2)
                hits[{int(s.values[i]), int(s.values[i + 1])}]++;
        }
    }
    return hits;
}

// Depends on the order of the command enum: kinds below RENDERCMD_DRAW_POINTS are left out, while
// the fill, copy and geometry kinds the tests look for come after it. Results span every recorded
// flush, in order.
std::vector<Seen> draws() {
    std::vector<Seen> out;
    for (const Seen& s : recorder::all_seen())
        if (s.kind >= RENDERCMD_DRAW_POINTS) out.push_back(s);
    return out;
}

class DrawTest : public RecorderTest {};

TEST_F(DrawTest, ScaledPointBecomesAFilledRectangleOfOneLogicalPixel) {
    // Logical point 4, 5 starts at 4 * 2 = 8 and 5 * 3 = 15, and one logical pixel grows to 2 by
    // 3.
    NUV_RenderSetScale(renderer, 2.0f, 3.0f);
    ASSERT_EQ(NUV_RenderDrawPoint(renderer, 4, 5), 0);
    NUV_RenderFlush(renderer);
    const auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, RENDERCMD_FILL_RECTS);
    EXPECT_EQ(d[0].values, (std::vector<float>{8, 15, 2, 3}));
}

TEST_F(DrawTest, HorizontalLineInThePointsMethodIsOneRectangleWithItsEndPoint) {
    NUV_RenderSetScale(renderer, 2.0f, 2.0f);
    // The first line is drawn with the lines method at scale 2, the second with the points method
    // at scale 1. Both must give the four values of one rectangle.
    ASSERT_EQ(renderer->line_method, NUV_RENDERLINEMETHOD_LINES);
    ASSERT_EQ(NUV_RenderDrawLine(renderer, 0, 0, 3, 0), 0);
    renderer->line_method = NUV_RENDERLINEMETHOD_POINTS;
    NUV_RenderSetScale(renderer, 1.0f, 1.0f);
    ASSERT_EQ(NUV_RenderDrawLine(renderer, 0, 5, 3, 5), 0);
    NUV_RenderFlush(renderer);
    const auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    // From 0 to 3 with the end point included is 4 pixels, so the width is 4 * 2 = 8 at scale 2
    // and 4 at scale 1.
    EXPECT_EQ(d[0].values, (std::vector<float>{0, 0, 8, 2}));
    EXPECT_EQ(d[1].values, (std::vector<float>{0, 5, 4, 1}));
}

TEST_F(DrawTest, ClosedOutlinesDrawEveryBorderPixelOnce) {
    // Points and filled rectangles are what coverage() can count, so the method is forced here.
    renderer->line_method = NUV_RENDERLINEMETHOD_POINTS;
    const NUV_Rect rect = {2, 3, 5, 4};
    ASSERT_EQ(NUV_RenderDrawRect(renderer, &rect), 0);
    NUV_RenderFlush(renderer);
    const auto hits = coverage();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            const bool border = x == rect.x || y == rect.y || x == rect.x + rect.w - 1 ||
                                y == rect.y + rect.h - 1;
            const auto it = hits.find({x, y});
            // A corner belongs to two sides, so a count of 2 would show that it was drawn twice.
            // Inner pixels must be missing from the map.
            EXPECT_EQ(it == hits.end() ? 0 : it->second, border ? 1 : 0) << x << "," << y;
        }
    }
    // Two rows of 5 plus two sides of 2 without their corners make 14. The total also catches
    // pixels outside the rectangle, which the loops above don't visit.
    EXPECT_EQ(hits.size(), size_t(2 * 5 + 2 * 2));
}

TEST_F(DrawTest, DiagonalPolylinesAreConnectedAndCountEachPixelOnce) {
    renderer->line_method = NUV_RENDERLINEMETHOD_POINTS;
    // The last point repeats the first, so the path is closed and its start must not be drawn a
    // second time.
    const NUV_Point pts[] = {{0, 0}, {7, 3}, {2, 9}, {0, 0}};
    ASSERT_EQ(NUV_RenderDrawLines(renderer, pts, 4), 0);
    NUV_RenderFlush(renderer);
    const auto hits = coverage();
    // Joints are the risky spots: each inner vertex ends one segment and starts the next, yet may
    // be counted once only.
    for (const auto& [p, n] : hits) EXPECT_EQ(n, 1) << p.first << "," << p.second;
    // Each segment is 8-connected from its start to its end.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(hits.count({pts[i].x, pts[i].y})) << "vertex " << i;
    }
    // max(dx, dy) pixels per segment; the shared closing point is not repeated.
    EXPECT_EQ(hits.size(), size_t(7 + 6 + 9));
}

TEST_F(DrawTest, LinesFarOutsideTheViewportStayBounded) {
    renderer->line_method = NUV_RENDERLINEMETHOD_POINTS;
    // The line spans 3e9 pixels across. Without clipping before it is split into points, it would
    // need billions of them.
    ASSERT_EQ(NUV_RenderDrawLineF(renderer, -1e9f, -3e8f, 2e9f, 1e9f), 0);
    NUV_RenderFlush(renderer);
    for (const auto& [p, n] : coverage()) {
        EXPECT_GE(p.first, -1);
        EXPECT_LE(p.first, 321);
        EXPECT_GE(p.second, -1);
        EXPECT_LE(p.second, 201);
    }
}

TEST_F(DrawTest, FillsAndCopiesFallBackToTrianglesWithoutNativeCommands) {
    recorder::Options options;
    options.fill_rects = false;
    options.copy = false;
    // Builds the renderer again with the reduced back end. Colour, scale and texture belong to one
    // renderer, so they are set up after this call.
    make(options);
    NUV_SetRenderDrawColor(renderer, 7, 8, 9, 10);
    const NUV_FRect rect = {1, 2, 3, 4};
    ASSERT_EQ(NUV_RenderFillRectF(renderer, &rect), 0);
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 10, 20);
    NUV_SetTextureColorMod(texture, 1, 2, 3);
    // Set after the fill, so the fill keeps its coordinates while the copy is doubled.
    NUV_RenderSetScale(renderer, 2.0f, 2.0f);
    // The lower right quarter of the 10 by 20 texture, so both u and v run from 0.5 to 1. The
    // target spans 10 to 40 and 20 to 60, which scale 2 turns into 20 to 80 and 40 to 120.
    const NUV_Rect src = {5, 10, 5, 10};
    const NUV_FRect dst = {10, 20, 30, 40};
    ASSERT_EQ(NUV_RenderCopyF(renderer, texture, &src, &dst), 0);
    NUV_RenderFlush(renderer);
    const auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(d[0].kind, RENDERCMD_GEOMETRY);
    ASSERT_EQ(d[0].vertex_count, 6);
    // The default quad order: 0 1 2, 0 2 3 over TL TR BR BL.
    const float fill_xy[6][2] = {{1, 2}, {4, 2}, {4, 6}, {1, 2}, {4, 6}, {1, 6}};
    for (int i = 0; i < 6; ++i) {
        // A recorded vertex takes 8 floats: position at 0 and 1, uv at 2 and 3, and colour from 4
        // on. Slot 4 is red, hence the 7 of the draw colour here and the 1 of the texture colour
        // below.
        EXPECT_EQ(d[0].values[i * 8], fill_xy[i][0]) << i;
        EXPECT_EQ(d[0].values[i * 8 + 1], fill_xy[i][1]) << i;
        EXPECT_EQ(d[0].values[i * 8 + 4], 7) << "draw colour";
    }
    ASSERT_EQ(d[1].kind, RENDERCMD_GEOMETRY);
    EXPECT_EQ(d[1].texture, texture);
    // Positions scaled by the renderer scale, uv over the source rectangle.
    const float copy_xyuv[4][4] = {{20, 40, 0.5f, 0.5f}, {80, 40, 1, 0.5f}, {80, 120, 1, 1},
                                   {20, 120, 0.5f, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(d[1].values[i * 8 + k], copy_xyuv[order[i]][k]) << i << "," << k;
        }
        EXPECT_EQ(d[1].values[i * 8 + 4], 1) << "texture colour";
    }
    NUV_DestroyTexture(texture);
}

TEST_F(DrawTest, RotatedCopyWithoutNativeCommandRotatesTheCorners) {
    recorder::Options options;
    // Only the rotated copy is taken away, which forces the turn to be worked out on the corners.
    options.copy_ex = false;
    make(options);
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 10, 20);
    // With no centre given, the turn is about the middle of the target: 100 + 10 / 2 = 105 and 50
    // + 20 / 2 = 60.
    const NUV_FRect dst = {100, 50, 10, 20};
    ASSERT_EQ(NUV_RenderCopyExF(renderer, texture, nullptr, &dst, 90.0, nullptr,
                                NUV_FLIP_HORIZONTAL),
              0);
    NUV_RenderFlush(renderer);
    const auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].kind, RENDERCMD_GEOMETRY);
    // Reference: flip, then turn a quarter clockwise about the centre.
    const double cx = 105, cy = 60;
    // The flip swaps left and right, so the first corner starts at the right edge, 110, 50.
    const double corners[4][2] = {{110, 50}, {100, 50}, {100, 70}, {110, 70}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const double x = corners[order[i]][0] - cx, y = corners[order[i]][1] - cy;
        // With y pointing down, a clockwise quarter turn maps x, y to -y, x. The first corner lies
        // at 5, -10 from the centre and ends at 10 + 105 = 115, 5 + 60 = 65. The tolerance allows
        // for rounding in the sine and cosine.
        EXPECT_NEAR(d[0].values[i * 8], -y + cx, 1e-4) << i;
        EXPECT_NEAR(d[0].values[i * 8 + 1], x + cy, 1e-4) << i;
    }
    NUV_DestroyTexture(texture);
}

TEST_F(DrawTest, CopiesOutsideTheViewportAndWholeTurnsOfCopyEx) {
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 8, 8);
    const NUV_Rect off = {1000, 1000, 8, 8};
    // Nothing to draw is not an error: the call returns 0 and leaves no command. The same holds
    // for a source rectangle that misses the 8 by 8 texture.
    EXPECT_EQ(NUV_RenderCopy(renderer, texture, nullptr, &off), 0);
    const NUV_Rect nowhere = {100, 100, 4, 4};
    EXPECT_EQ(NUV_RenderCopy(renderer, texture, &nowhere, nullptr), 0) << "source outside";
    NUV_RenderFlush(renderer);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(NUV_RenderCopyEx(renderer, texture, nullptr, &off, 45.0, nullptr, NUV_FLIP_NONE), 0);
    const NUV_Rect on = {10, 10, 8, 8};
    // 720 is two full turns and -360 one turn backwards. Neither changes the picture, so both are
    // expected as plain copies.
    EXPECT_EQ(NUV_RenderCopyEx(renderer, texture, nullptr, &on, 720.0, nullptr, NUV_FLIP_NONE), 0);
    EXPECT_EQ(NUV_RenderCopyEx(renderer, texture, nullptr, &on, -360.0, nullptr, NUV_FLIP_NONE), 0);
    NUV_RenderFlush(renderer);
    const auto d = draws();
    // The first flush recorded no draws, so the three entries are the three CopyEx calls in order.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].kind, RENDERCMD_COPY_EX) << "rotated copies skip the viewport test";
    EXPECT_EQ(d[1].kind, RENDERCMD_COPY);
    EXPECT_EQ(d[2].kind, RENDERCMD_COPY);
    NUV_DestroyTexture(texture);
}

TEST_F(DrawTest, GeometryLinesCoverEachPointSquare) {
    renderer->line_method = NUV_RENDERLINEMETHOD_GEOMETRY;
    // A closed outline from 1, 1 to 4, 3. Each point stands for a unit square, so the drawn area
    // reaches to 5 across and 4 down.
    const NUV_FPoint pts[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}};
    ASSERT_EQ(NUV_RenderDrawLinesF(renderer, pts, 5), 0);
    NUV_RenderFlush(renderer);
    const auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].kind, RENDERCMD_GEOMETRY);
    // Point-in-triangle test over the pixel centres of the outline.
    const auto covered = [&](float px, float py) {
        // Three vertices of 8 floats make a triangle, so b and c lie 8 and 16 floats after a.
        for (int t = 0; t + 2 < d[0].vertex_count; t += 3) {
            const float* a = &d[0].values[size_t(t) * 8];
            const float* b = a + 8;
            const float* c = b + 8;
            const auto side = [](const float* p, const float* q, float x, float y) {
                // A cross product whose sign tells on which side of the edge p to q the point
                // lies, with zero on the edge itself.
                return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
            };
            const float s1 = side(a, b, px, py), s2 = side(b, c, px, py), s3 = side(c, a, px, py);
            // Both signs are accepted, so the winding of a triangle doesn't matter. Zero counts as
            // inside, or a centre on the shared diagonal of two triangles would be missed.
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
        }
        return false;
    };
    // The grid goes past the outline on every side, so geometry that spills outward fails as well
    // as a filled middle at 2, 2 and 3, 2.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool border = (y == 1 || y == 3) ? (x >= 1 && x <= 4)
                                                   : (y == 2 && (x == 1 || x == 4));
            EXPECT_EQ(covered(x + 0.5f, y + 0.5f), border) << x << "," << y;
        }
    }
}

TEST_F(DrawTest, SoftwareRenderersTurnRectangularTrianglePairsIntoCopies) {
    recorder::Options options;
    // Added to the default flags rather than replacing them.
    options.flags |= NUV_RENDERER_SOFTWARE;
    make(options);
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 16, 16);
    NUV_Vertex quad[4];
    // A 16 by 16 square at 10, 10, with uv over the whole 16 by 16 texture. The two triangles
    // therefore equal an unscaled copy from 0, 0 to 10, 10.
    const float xy[4][2] = {{10, 10}, {26, 10}, {26, 26}, {10, 26}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = {xy[i][0], xy[i][1]};
        quad[i].tex_coord = {uv[i][0], uv[i][1]};
        quad[i].color = {200, 100, 50, 255};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(NUV_RenderGeometry(renderer, texture, quad, 4, indices, 6), 0);
    NUV_RenderFlush(renderer);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, RENDERCMD_COPY);
    EXPECT_EQ(d[0].values, (std::vector<float>{0, 0, 16, 16, 10, 10, 16, 16}));
    EXPECT_EQ(d[0].color.r, 200) << "vertex colour becomes the texture modulation";

    // draws() reads all recorded flushes, so the earlier copy would otherwise be counted again
    // below.
    recorder::record().flushes.clear();
    // Vertex 2 belongs to both triangles, so neither has a single colour left. One modulation
    // colour can't express that, and each triangle stays a geometry command of its own.
    quad[2].color = {1, 2, 3, 255};
    ASSERT_EQ(NUV_RenderGeometry(renderer, texture, quad, 4, indices, 6), 0);
    NUV_RenderFlush(renderer);
    d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].kind, RENDERCMD_GEOMETRY);
    EXPECT_EQ(d[1].kind, RENDERCMD_GEOMETRY);
    NUV_DestroyTexture(texture);
}

}  // namespace
