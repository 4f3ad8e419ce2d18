// Scenes drawn with the software renderer into a surface and compared
// pixel by pixel with the same scene built directly from surface fills,
// blits and plain per-pixel formulas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "NUV_error.h"
#include "NUV_render.h"
#include "render/render_internal.h"
#include "sw_fixture.h"

namespace nuv::test {
namespace {

// Opaque, with three different colour channels, so a swapped channel changes the picture.
constexpr uint32_t kBackground = 0xFF203040;

// Two surfaces start out identical. A test draws on target through the renderer and builds the
// same picture in expected by other means, then compares them after present().
class Scene : public ::testing::Test {
protected:
    void SetUp() override { start(NUV_PIXELFORMAT_ARGB8888, 64, 48); }
    void start(uint32_t format, int w, int h) {
        // The old renderer draws into the old target, so it has to go before the surface is
        // replaced.
        renderer.reset();
        target = make_surface(format, w, h);
        ASSERT_TRUE(target);
        NUV_FillRect(target.get(), nullptr, kBackground);
        // The copy is taken after the background fill and before the renderer exists, so both
        // pictures begin with the same pixels.
        expected.reset(NUV_DuplicateSurface(target.get()));
        renderer.reset(NUV_CreateSoftwareRenderer(target.get()));
        ASSERT_TRUE(renderer) << NUV_GetError();
    }
    // A texture holding a copy of the surface's pixels in its format.
    NUV_Texture* texture_of(NUV_Surface* s, NUV_BlendMode mode) {
        // The texture takes the surface's own format, which lets its rows be uploaded unchanged
        // with the surface's pitch.
        NUV_Texture* t = NUV_CreateTexture(renderer.get(), s->format->format,
                                           NUV_TEXTUREACCESS_STATIC, s->w, s->h);
        EXPECT_TRUE(t) << NUV_GetError();
        EXPECT_EQ(0, NUV_UpdateTexture(t, nullptr, s->pixels, s->pitch));
        // Set explicitly, so that no test depends on the mode a texture is created with.
        NUV_SetTextureBlendMode(t, mode);
        return t;
    }
    // The tests read target directly and not through the renderer, so drawing must be completed
    // with this call before whole images are compared.
    void present() { NUV_RenderPresent(renderer.get()); }

    // Members are destroyed in reverse order of declaration: the renderer below goes first, while
    // the surface it draws into still exists. Keep it declared after target.
    SurfacePtr target, expected;
    RendererPtr renderer;
};

SurfacePtr random_argb(int w, int h, uint32_t seed, bool opaque) {
    // The same seed gives the same picture. With opaque set, the alpha byte is forced to 255;
    // otherwise it is as random as the colours.
    std::mt19937 rng(seed);
    SurfacePtr s = make_surface(NUV_PIXELFORMAT_ARGB8888, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put_pixel(s.get(), x, y, rng() | (opaque ? 0xFF000000u : 0u));
    return s;
}

// One colour channel only; alpha follows other rules and is left to the caller. Each product is
// truncated on its own: for BLEND, s = 200, a = 140, d = 32 gives 109 + 14 = 123.
unsigned blend_formula(int mode, unsigned s, unsigned a, unsigned d) {
    const unsigned inva = 255 - a;
    if (mode == NUV_BLENDMODE_BLEND) return s * a / 255 + inva * d / 255;
    // The source is weighted before it is added, then the sum saturates: the same numbers give 109
    // + 32 = 141.
    if (mode == NUV_BLENDMODE_ADD) return std::min(255u, s * a / 255 + d);
    if (mode == NUV_BLENDMODE_MOD) return s * d / 255;
    if (mode == NUV_BLENDMODE_MUL) return std::min(255u, s * d / 255 + inva * d / 255);
    return s;
}

TEST_F(Scene, FilledRectanglesInEveryBlendMode) {
    const int modes[] = {NUV_BLENDMODE_NONE, NUV_BLENDMODE_BLEND, NUV_BLENDMODE_ADD,
                         NUV_BLENDMODE_MOD, NUV_BLENDMODE_MUL};
    const uint8_t r = 200, g = 90, b = 30, a = 140;
    for (int i = 0; i < 5; ++i) {
        NUV_SetRenderDrawBlendMode(renderer.get(), NUV_BlendMode(modes[i]));
        NUV_SetRenderDrawColor(renderer.get(), r, g, b, a);
        // The rectangles are 10 wide at a distance of 12, from x = 2 to x = 59. They never
        // overlap, so every mode works on the plain background.
        const NUV_Rect rect{2 + 12 * i, 4, 10, 30};
        ASSERT_EQ(0, NUV_RenderFillRect(renderer.get(), &rect));
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                // The old value is read from expected before it is overwritten below, as the blend
                // needs it.
                const uint32_t d = get_pixel(expected.get(), x, y);
                const unsigned da = d >> 24;
                const unsigned R = blend_formula(modes[i], r, a, d >> 16 & 0xFF);
                const unsigned G = blend_formula(modes[i], g, a, d >> 8 & 0xFF);
                const unsigned B = blend_formula(modes[i], b, a, d & 0xFF);
                // NONE stores the source alpha and BLEND accumulates it: 140 + 115 * 255 / 255 =
                // 255 on this background. The other modes keep the destination's alpha.
                const unsigned A = modes[i] == NUV_BLENDMODE_NONE    ? a
                                   : modes[i] == NUV_BLENDMODE_BLEND ? a + (255 - a) * da / 255
                                                                     : da;
                put_pixel(expected.get(), x, y, A << 24 | R << 16 | G << 8 | B);
            }
        }
    }
    // One call completes all five fills, so each must have kept the mode and colour that were
    // current when it was issued.
    present();
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

TEST_F(Scene, SliversCoverOnePixel) {
    NUV_SetRenderDrawColor(renderer.get(), 255, 255, 255, 255);
    // The span from 10.2 to 10.6 is narrower than a pixel. Cutting the width to a whole number
    // would give 0 and draw nothing; the test demands one full column at x = 10.
    const NUV_FRect sliver{10.2f, 5.0f, 0.4f, 6.0f};
    ASSERT_EQ(0, NUV_RenderFillRectF(renderer.get(), &sliver));
    present();
    const NUV_Rect want{10, 5, 1, 6};
    NUV_FillRect(expected.get(), &want, 0xFFFFFFFF);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

TEST_F(Scene, CopiesPlainBlendedAndScaled) {
    SurfacePtr sprite = random_argb(12, 10, 7, false);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_BLEND);
    const NUV_Rect src_part{2, 1, 8, 6};
    // The destinations don't overlap. The first two have the size of their source, while the third
    // stretches 12 x 10 to 30 x 25, a factor of 2.5.
    const NUV_Rect at_plain{3, 4, 12, 10}, at_part{20, 4, 8, 6}, at_scaled{30, 8, 30, 25};
    ASSERT_EQ(0, NUV_RenderCopy(renderer.get(), t, nullptr, &at_plain));
    ASSERT_EQ(0, NUV_RenderCopy(renderer.get(), t, &src_part, &at_part));
    // The modulation is changed after two copies have been issued and must affect just the third
    // one. The blits further down set it at the same point of the sequence.
    NUV_SetTextureAlphaMod(t, 160);
    NUV_SetTextureColorMod(t, 255, 128, 64);
    ASSERT_EQ(0, NUV_RenderCopy(renderer.get(), t, nullptr, &at_scaled));
    present();

    // The surface needs the same blend mode as the texture, or the reference blits would treat the
    // sprite's random alpha differently.
    NUV_SetSurfaceBlendMode(sprite.get(), NUV_BLENDMODE_BLEND);
    // The blits get modifiable copies, as the originals are const.
    NUV_Rect d1 = at_plain, d2 = at_part, d3 = at_scaled;
    NUV_BlitSurface(sprite.get(), nullptr, expected.get(), &d1);
    NUV_BlitSurface(sprite.get(), &src_part, expected.get(), &d2);
    NUV_SetSurfaceAlphaMod(sprite.get(), 160);
    NUV_SetSurfaceColorMod(sprite.get(), 255, 128, 64);
    NUV_BlitScaled(sprite.get(), nullptr, expected.get(), &d3);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

// Scaling first and clipping afterwards keeps the proportions of a copy
// that starts left of the target.
TEST_F(Scene, ScaledCopyPastTheLeftEdgeKeepsItsProportions) {
    SurfacePtr sprite = random_argb(8, 8, 11, true);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_NONE);
    // 8 x 8 texels become 24 x 24 pixels, a factor of 3, and the ten columns left of the target
    // are lost.
    const NUV_Rect at{-10, 5, 24, 24};
    ASSERT_EQ(0, NUV_RenderCopy(renderer.get(), t, nullptr, &at));
    present();
    // The reference scales the full sprite into a surface that holds all of it, and leaves the
    // cutting to the plain blit afterwards. Clipping first would need a fractional source edge, as
    // 10 columns are 3 1/3 texels.
    SurfacePtr whole = make_surface(NUV_PIXELFORMAT_ARGB8888, 24, 24);
    ASSERT_EQ(0, NUV_BlitScaled(sprite.get(), nullptr, whole.get(), nullptr));
    NUV_Rect d = at;
    NUV_BlitSurface(whole.get(), nullptr, expected.get(), &d);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
    // Each texel became a 3 x 3 block, including the ones cut off on the left.
    EXPECT_EQ(get_pixel(sprite.get(), 4, 0), get_pixel(target.get(), 2, 5));
}

// Where pixel (x, y) of a quarter-turned, flipped w x h image comes from.
void quarter_source(int quarters, int flip, int w, int h, int x, int y, int* sx, int* sy) {
    // The mapping goes backwards, from an output pixel to its source. For odd quarters the output
    // is h wide and w high. With w = 10 and h = 20, one quarter takes output (0, 0) from (0, 19):
    // the bottom left corner moves to the top left.
    switch (quarters) {
    case 0: *sx = x, *sy = y; break;
    case 1: *sx = y, *sy = h - 1 - x; break;  // clockwise on screen
    case 2: *sx = w - 1 - x, *sy = h - 1 - y; break;
    // Three quarters: output (0, 0) comes from (w - 1, 0), the top right corner.
    default: *sx = w - 1 - y, *sy = x; break;
    }
    // The flips act on source coordinates after the turn has been undone, which means that the
    // image is flipped first and turned second. Mirroring x or y of the output instead would swap
    // the two flips for odd quarters.
    if (flip & NUV_FLIP_HORIZONTAL) *sx = w - 1 - *sx;
    if (flip & NUV_FLIP_VERTICAL) *sy = h - 1 - *sy;
}

struct TurnCase {
    // Degrees, clockwise on screen. Negative values and values above 360 are part of the cases.
    double angle;
    // An int and not the enumeration, because combining two flips with | yields an int; the test
    // casts it back for the call.
    int flip;
    NUV_BlendMode mode;
    // Says whether the sprite's alpha is forced to 255. The blending cases leave it random, so
    // that source and background both contribute.
    bool opaque;
};

class QuarterTurns : public Scene, public ::testing::WithParamInterface<TurnCase> {};

// The turned copy is rebuilt pixel by pixel through quarter_source and placed by hand, so
// position, orientation, flips and blending are checked together.
TEST_P(QuarterTurns, MatchPlainPixelMapping) {
    const TurnCase c = GetParam();
    const int w = 10, h = 20;
    SurfacePtr sprite = random_argb(w, h, 21, c.opaque);
    NUV_Texture* t = texture_of(sprite.get(), c.mode);
    const NUV_Rect at{20, 10, w, h};
    ASSERT_EQ(0, NUV_RenderCopyEx(renderer.get(), t, nullptr, &at, c.angle, nullptr,
                                  NUV_RendererFlip(c.flip)));
    present();
    // Brings the angle into 0 to 3 quarters: 450 gives 5, then 1, while -90 gives -1 and becomes 3
    // on the next line. The cast loses nothing as long as the angles are multiples of 90.
    int q = int(std::fmod(c.angle / 90.0, 4.0));
    if (q < 0) q += 4;
    // An odd number of quarters exchanges width and height.
    const int ow = q % 2 ? h : w, oh = q % 2 ? w : h;
    // Turned about the centre of the destination.
    const int ox = at.x + (w - ow) / 2, oy = at.y + (h - oh) / 2;
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            int sx, sy;
            quarter_source(q, c.flip, w, h, x, y, &sx, &sy);
            const uint32_t s = get_pixel(sprite.get(), sx, sy);
            uint32_t want = s;
            if (c.mode == NUV_BLENDMODE_BLEND) {
                const uint32_t d = get_pixel(expected.get(), ox + x, oy + y);
                const unsigned a = s >> 24;
                unsigned out = 0;
                // The three colour bytes are handled in turn; alpha has its own formula below.
                for (int sh = 0; sh < 24; sh += 8) {
                    const unsigned sc = s >> sh & 0xFF, dc = d >> sh & 0xFF;
                    // The difference is taken between signed values, since the source may be
                    // darker than the destination: dc = 32, sc = 0, a = 128 gives 32 - 16 = 16. In
                    // unsigned arithmetic the division would work on a wrapped number.
                    out |= (dc + (int(sc) - int(dc)) * int(a) / 255) << sh;
                }
                // The alpha sum is a + da - a * da / 255; over the opaque background it stays 255.
                want = out | (a + (d >> 24) - a * (d >> 24) / 255) << 24;
            }
            put_pixel(expected.get(), ox + x, oy + y, want);
        }
    }
    if (c.mode == NUV_BLENDMODE_BLEND) {
        // The blended result is the blitter's arithmetic; allow its rounding.
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x)
                for (int sh = 0; sh < 32; sh += 8) {
                    const int a = int(get_pixel(target.get(), x, y) >> sh & 0xFF);
                    const int e = int(get_pixel(expected.get(), x, y) >> sh & 0xFF);
                    // The whole target is visited, so the background around the turned image is
                    // held to the same bound of one step per channel.
                    ASSERT_NEAR(a, e, 1) << x << "," << y;
                }
    } else {
        // Without blending, pixels are merely moved, so here every bit must match.
        EXPECT_TRUE(same_image(target.get(), expected.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, QuarterTurns,
    ::testing::Values(TurnCase{90, NUV_FLIP_NONE, NUV_BLENDMODE_NONE, true},
                      TurnCase{180, NUV_FLIP_NONE, NUV_BLENDMODE_NONE, true},
                      TurnCase{270, NUV_FLIP_NONE, NUV_BLENDMODE_NONE, true},
                      TurnCase{-90, NUV_FLIP_NONE, NUV_BLENDMODE_NONE, true},
                      TurnCase{0, NUV_FLIP_HORIZONTAL, NUV_BLENDMODE_NONE, true},
                      TurnCase{0, NUV_FLIP_VERTICAL, NUV_BLENDMODE_NONE, true},
                      TurnCase{90, NUV_FLIP_HORIZONTAL | NUV_FLIP_VERTICAL, NUV_BLENDMODE_NONE, true},
                      // Blend mode none with transparency copies alpha too.
                      TurnCase{90, NUV_FLIP_NONE, NUV_BLENDMODE_NONE, false},
                      TurnCase{180, NUV_FLIP_HORIZONTAL, NUV_BLENDMODE_BLEND, false},
                      TurnCase{450, NUV_FLIP_NONE, NUV_BLENDMODE_BLEND, false}));

TEST_F(Scene, ArbitraryAngleCoversTheTurnedArea) {
    SurfacePtr sprite = make_surface(NUV_PIXELFORMAT_ARGB8888, 20, 12);
    // Solid white differs from the background in every colour channel, so a fully covered pixel
    // can be recognised by its value alone.
    NUV_FillRect(sprite.get(), nullptr, 0xFFFFFFFF);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_BLEND);
    const NUV_Rect at{22, 18, 20, 12};
    ASSERT_EQ(0, NUV_RenderCopyEx(renderer.get(), t, nullptr, &at, 30.0, nullptr, NUV_FLIP_NONE));
    present();
    int covered = 0;
    // The sums give the mean index of the white pixels. Adding 0.5 turns indices into pixel
    // centres, which makes the mean comparable with the rectangle's centre at 22 + 10 and 18 + 6.
    double sum_x = 0, sum_y = 0;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x)
            if (get_pixel(target.get(), x, y) == 0xFFFFFFFF) ++covered, sum_x += x, sum_y += y;
    // A rotation keeps the area, 20 * 12 = 240. The margin leaves room for pixels along the
    // slanted edges, which may be only partly covered and then aren't pure white.
    EXPECT_NEAR(covered, 240, 30);
    // Turned about the centre of the destination, (32, 24).
    EXPECT_NEAR(sum_x / covered + 0.5, 32.0, 0.75);
    EXPECT_NEAR(sum_y / covered + 0.5, 24.0, 0.75);
}

TEST_F(Scene, PointsLinesAndOutlines) {
    NUV_SetRenderDrawColor(renderer.get(), 10, 200, 30, 255);
    // The first two are inside, (63, 47) being the last pixel of the target. The other two lie
    // outside and have to be skipped without making the call fail.
    const NUV_Point points[] = {{1, 1}, {63, 47}, {70, 3}, {-1, 5}};
    ASSERT_EQ(0, NUV_RenderDrawPoints(renderer.get(), points, 4));
    // Both ends count: x from 5 to 50 makes 46 pixels, the width of the matching fill below. The
    // vertical line from 2 to 30 makes 29 in the same way.
    ASSERT_EQ(0, NUV_RenderDrawLine(renderer.get(), 5, 40, 50, 40));
    ASSERT_EQ(0, NUV_RenderDrawLine(renderer.get(), 60, 2, 60, 30));
    // The border lies within the rectangle: its last column is 10 + 20 - 1 = 29 and its last row
    // 10 + 15 - 1 = 24.
    const NUV_Rect outline{10, 10, 20, 15};
    ASSERT_EQ(0, NUV_RenderDrawRect(renderer.get(), &outline));
    NUV_SetRenderDrawBlendMode(renderer.get(), NUV_BLENDMODE_ADD);
    NUV_SetRenderDrawColor(renderer.get(), 100, 0, 0, 255);
    ASSERT_EQ(0, NUV_RenderDrawLine(renderer.get(), 0, 44, 63, 44));
    present();

    // The draw colour 10, 200, 30 as bytes: 0x0A, 0xC8, 0x1E.
    const uint32_t c = 0xFF0AC81E;
    const NUV_Rect fills[] = {{1, 1, 1, 1},  {63, 47, 1, 1}, {5, 40, 46, 1}, {60, 2, 1, 29},
                              {10, 10, 20, 1}, {10, 24, 20, 1}, {10, 10, 1, 15}, {29, 10, 1, 15}};
    // The four sides of the outline overlap at the corners, which is harmless with plain fills of
    // one colour.
    for (const NUV_Rect& r : fills) NUV_FillRect(expected.get(), &r, c);
    const NUV_Rect added{0, 44, 64, 1};
    // Red 100 is 0x64, and 0x20 + 0x64 = 0x84 doesn't carry into alpha, so adding the whole words
    // equals the blend. ADD leaves alpha alone.
    NUV_FillRect(expected.get(), &added, kBackground + 0x00640000);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

// A plain rasterizer: every pixel centre tested against the three edges
// with the top-left rule, colours by barycentric weights.
void reference_triangle(NUV_Surface* s, const NUV_Vertex v[3]) {
    // Twice the signed area of the triangle a, b, p. With y pointing down it is positive when the
    // three run clockwise on screen, and zero when p lies on the edge.
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const double area = edge(v[0].position.x, v[0].position.y, v[1].position.x, v[1].position.y,
                             v[2].position.x, v[2].position.y);
    // Multiplying by the sign makes inside values positive for both windings. The area is a
    // divisor later on, so the vertices must not lie on one line.
    const double sign = area > 0 ? 1 : -1;
    // Decides who owns a pixel centre lying exactly on an edge. In clockwise order a top edge runs
    // to the right and a left edge runs upwards; those two keep the pixel, the others give it to
    // the neighbour.
    auto top_left = [&](const NUV_Vertex& a, const NUV_Vertex& b) {
        const double dy = (b.position.y - a.position.y) * sign;
        const double dx = (b.position.x - a.position.x) * sign;
        return (dy == 0 && dx > 0) || dy < 0;
    };
    // Edge i is the one opposite vertex i, so w[i] grows towards that vertex and doubles as its
    // colour weight.
    const int order[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            double w[3];
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const NUV_Vertex& a = v[order[i][0]];
                const NUV_Vertex& b = v[order[i][1]];
                // Sampled at the pixel's centre. The callers use whole-number vertices, so these
                // values are exact in a double and the comparison with zero below is reliable.
                w[i] = sign * edge(a.position.x, a.position.y, b.position.x, b.position.y,
                                   x + 0.5, y + 0.5);
                if (w[i] < 0 || (w[i] == 0 && !top_left(a, b))) inside = false;
            }
            if (!inside) continue;
            // The weights add up to the absolute area, so this is a weighted mean and stays within
            // the range of a byte. The fraction is dropped, as the exact comparison in the
            // triangle test requires.
            auto mix = [&](uint8_t NUV_Color::*ch) {
                return uint32_t(std::floor((w[0] * (v[0].color.*ch) + w[1] * (v[1].color.*ch) +
                                            w[2] * (v[2].color.*ch)) / (area * sign)));
            };
            // The pixel is replaced, alpha included; this rasterizer does no blending.
            put_pixel(s, x, y,
                      mix(&NUV_Color::a) << 24 | mix(&NUV_Color::r) << 16 |
                          mix(&NUV_Color::g) << 8 | mix(&NUV_Color::b));
        }
    }
}

TEST_F(Scene, TrianglesInterpolateColoursLikeAPlainRasterizer) {
    // The triangles lie apart, the first ending at x = 40 and the second starting at x = 44. The
    // edge from (60, 2) to (44, 18) passes exactly through pixel centres with x + y = 61, which
    // puts the ownership rule to work.
    const NUV_Vertex tris[][3] = {
        {{{3, 2}, {255, 0, 0, 255}, {0, 0}},
         {{40, 9}, {0, 255, 0, 255}, {0, 0}},
         {{12, 44}, {0, 0, 255, 255}, {0, 0}}},
        // Counter-clockwise, with an edge on a pixel-centre diagonal.
        {{{60, 2}, {255, 255, 0, 255}, {0, 0}},
         {{44, 18}, {0, 255, 255, 255}, {0, 0}},
         {{62, 40}, {255, 0, 255, 255}, {0, 0}}},
    };
    for (const auto& tri : tris) {
        // No index list is given, so the three vertices are taken in order.
        ASSERT_EQ(0, NUV_RenderGeometry(renderer.get(), nullptr, tri, 3, nullptr, 0))
            << NUV_GetError();
        reference_triangle(expected.get(), tri);
    }
    present();
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

TEST_F(Scene, TrianglesSharingAnEdgeDrawItOnce) {
    // A uniform blue of 60 makes the value of a pixel tell how often it was drawn.
    NUV_Vertex quad[4] = {{{5, 5}, {0, 0, 60, 255}, {0, 0}},
                          {{50, 9}, {0, 0, 60, 255}, {0, 0}},
                          {{47, 40}, {0, 0, 60, 255}, {0, 0}},
                          {{8, 37}, {0, 0, 60, 255}, {0, 0}}};
    // Both triangles use the diagonal from vertex 0 to vertex 2, the edge where a pixel could be
    // drawn twice or missed.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // Cleared to black first, since the blue of the background would spoil the counting.
    NUV_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    NUV_RenderClear(renderer.get());
    ASSERT_EQ(0, NUV_RenderGeometry(renderer.get(), nullptr, quad, 4, indices, 6));
    // Blended triangles are blitted one by one: a doubled pixel adds twice.
    NUV_SetRenderDrawBlendMode(renderer.get(), NUV_BLENDMODE_ADD);
    ASSERT_EQ(0, NUV_RenderGeometry(renderer.get(), nullptr, quad, 4, indices, 6));
    present();
    int covered = 0;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x) {
            // 60 from the plain pass plus 60 from the added one.
            const uint32_t p = get_pixel(target.get(), x, y) & 0xFFFFFF;
            // 60 would mean that the two passes cover different pixels, and 180 that the adding
            // pass drew the pixel twice.
            ASSERT_TRUE(p == 0 || p == 120) << x << "," << y << ": " << p;
            covered += p == 120;
        }
    // The quad's area is 1323, so the bound fails if a noticeable part of it stays empty.
    EXPECT_GT(covered, 1200);
}

TEST_F(Scene, TexturedQuadMatchesABlit) {
    SurfacePtr sprite = random_argb(16, 16, 5, true);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_NONE);
    const NUV_Color white{255, 255, 255, 255};
    // The square measures 16 x 16 pixels and spans the whole 16 x 16 texture: one texel per pixel,
    // so it must equal an unscaled blit. White vertices leave the texels unmodulated.
    const NUV_Vertex quad[4] = {{{4, 6}, white, {0, 0}},
                                {{20, 6}, white, {1, 0}},
                                {{20, 22}, white, {1, 1}},
                                {{4, 22}, white, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(0, NUV_RenderGeometry(renderer.get(), t, quad, 4, indices, 6)) << NUV_GetError();
    // The same quad blended with a uniform vertex colour as modulation.
    NUV_Vertex tinted[4];
    // Shifted 30 to the right, the second quad starts at x = 34, clear of the first, which ends at
    // x = 19.
    for (int i = 0; i < 4; ++i) {
        tinted[i] = quad[i];
        tinted[i].position.x += 30;
        tinted[i].color = {255, 128, 0, 200};
    }
    // The mode changes between two draws from the same texture; the first quad must still come out
    // as a plain copy.
    NUV_SetTextureBlendMode(t, NUV_BLENDMODE_BLEND);
    ASSERT_EQ(0, NUV_RenderGeometry(renderer.get(), t, tinted, 4, indices, 6));
    present();

    NUV_Rect at{4, 6, 16, 16};
    NUV_BlitSurface(sprite.get(), nullptr, expected.get(), &at);
    // The tinted area is compared with a tolerance, the rest exactly. For this the copy gets its
    // tinted pixels replaced by the expected ones, after which the two images can be compared as a
    // whole.
    SurfacePtr check(NUV_DuplicateSurface(target.get()));
    const NUV_Rect right{34, 6, 16, 16};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t s = get_pixel(sprite.get(), x, y);
            const uint32_t d = get_pixel(expected.get(), right.x + x, right.y + y);
            // The sprite is opaque, so the effective alpha is just that of the vertices.
            const unsigned a = 200;
            // Modulation comes first, then the weighting by alpha, each division truncated. A
            // green of 255 becomes 128 and then 100. Blue is multiplied by 0, so only the
            // background contributes to it.
            const unsigned sr = (s >> 16 & 0xFF) * a / 255, sg = (s >> 8 & 0xFF) * 128 / 255 * a / 255;
            const unsigned R = sr + (255 - a) * (d >> 16 & 0xFF) / 255;
            const unsigned G = sg + (255 - a) * (d >> 8 & 0xFF) / 255;
            const unsigned B = (255 - a) * (d & 0xFF) / 255;
            const unsigned A = a + (255 - a) * (d >> 24) / 255;
            const uint32_t got = get_pixel(target.get(), right.x + x, right.y + y);
            for (int sh = 0; sh < 32; sh += 8) {
                const uint32_t want = A << 24 | R << 16 | G << 8 | B;
                ASSERT_NEAR(int(got >> sh & 0xFF), int(want >> sh & 0xFF), 1)
                    << x << "," << y << " channel " << sh;
            }
            put_pixel(check.get(), right.x + x, right.y + y, get_pixel(expected.get(), right.x + x, right.y + y));
        }
    EXPECT_TRUE(same_image(check.get(), expected.get()));
}

// Each pixel of a lone triangle takes the texel at its interpolated
// coordinate; coverage as the plain rasterizer finds it.
TEST_F(Scene, TexturedTriangleSamplesInterpolatedTexels) {
    SurfacePtr sprite = random_argb(16, 16, 8, true);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_NONE);
    const NUV_Color white{255, 255, 255, 255};
    // The legs measure 32 pixels for 16 texels, and u and v each depend on one axis alone. That is
    // why the expected texel can be worked out without barycentric weights.
    const NUV_Vertex tri[3] = {{{10, 4}, white, {0, 0}},
                               {{42, 4}, white, {1, 0}},
                               {{10, 36}, white, {0, 1}}};
    ASSERT_EQ(0, NUV_RenderGeometry(renderer.get(), t, tri, 3, nullptr, 0)) << NUV_GetError();
    present();
    // White vertices on a zeroed surface turn the reference rasterizer into a mask: nonzero means
    // covered.
    SurfacePtr coverage = make_surface(NUV_PIXELFORMAT_ARGB8888, target->w, target->h);
    NUV_FillRect(coverage.get(), nullptr, 0);
    reference_triangle(coverage.get(), tri);
    int covered = 0;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x) {
            // For covered pixels the texel index is (x - 10 + 0.5) / 2, written in whole numbers
            // as (2 * (x - 10) + 1) / 4. At x = 13 that is 7 / 4 = 1.
            if (!get_pixel(coverage.get(), x, y)) continue;
            ++covered;
            // Half a texel per pixel: the texture is stretched twice over.
            put_pixel(expected.get(), x, y,
                      get_pixel(sprite.get(), (2 * (x - 10) + 1) / 4, (2 * (y - 4) + 1) / 4));
        }
    // The triangle's area is 512. Without this bound an empty mask would let an empty drawing
    // pass.
    EXPECT_GT(covered, 400);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

TEST_F(Scene, RenderTargetsCompose) {
    NUV_Texture* t = NUV_CreateTexture(renderer.get(), NUV_PIXELFORMAT_ARGB8888,
                                       NUV_TEXTUREACCESS_TARGET, 20, 16);
    ASSERT_TRUE(t) << NUV_GetError();
    // From here until the target is reset, clear and fill go into the texture, in its own
    // coordinates.
    ASSERT_EQ(0, NUV_SetRenderTarget(renderer.get(), t));
    NUV_SetRenderDrawColor(renderer.get(), 255, 0, 0, 255);
    NUV_RenderClear(renderer.get());
    NUV_SetRenderDrawColor(renderer.get(), 0, 0, 255, 255);
    const NUV_Rect inner{5, 4, 10, 8};
    NUV_RenderFillRect(renderer.get(), &inner);
    // Null selects the surface again. The texture has to be released as a target before it is used
    // as the source of the copies.
    ASSERT_EQ(0, NUV_SetRenderTarget(renderer.get(), nullptr));
    // The two areas overlap in columns 30 to 39 and rows 20 to 31, so the enlarged copy must end
    // up on top; the reference blits keep that order.
    const NUV_Rect at{30, 20, 20, 16}, big{0, 0, 40, 32};
    NUV_SetTextureBlendMode(t, NUV_BLENDMODE_NONE);
    ASSERT_EQ(0, NUV_RenderCopy(renderer.get(), t, nullptr, &at));
    ASSERT_EQ(0, NUV_RenderCopy(renderer.get(), t, nullptr, &big));
    present();

    // The same layer built with plain fills, to be blitted once at its own size and once doubled.
    SurfacePtr layer = make_surface(NUV_PIXELFORMAT_ARGB8888, 20, 16);
    NUV_FillRect(layer.get(), nullptr, 0xFFFF0000);
    NUV_FillRect(layer.get(), &inner, 0xFF0000FF);
    NUV_Rect d1 = at, d2 = big;
    NUV_BlitSurface(layer.get(), nullptr, expected.get(), &d1);
    NUV_BlitScaled(layer.get(), nullptr, expected.get(), &d2);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

TEST_F(Scene, LogicalSizeScalesEverything) {
    ASSERT_EQ(0, NUV_RenderSetLogicalSize(renderer.get(), 32, 24));  // twice over
    NUV_SetRenderDrawColor(renderer.get(), 0, 255, 0, 255);
    // Position and size both double, which gives the 10 x 8 fill at (4, 6) below.
    const NUV_Rect rect{2, 3, 5, 4};
    NUV_RenderFillRect(renderer.get(), &rect);
    SurfacePtr sprite = random_argb(4, 6, 3, true);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_NONE);
    // Scaled by two, these become 8 x 12 areas at (24, 4) and (40, 20).
    const NUV_Rect at{12, 2, 4, 6}, turned{20, 10, 4, 6};
    NUV_RenderCopy(renderer.get(), t, nullptr, &at);
    NUV_RenderCopyEx(renderer.get(), t, nullptr, &turned, 180.0, nullptr, NUV_FLIP_NONE);
    present();

    const NUV_Rect big{4, 6, 10, 8};
    NUV_FillRect(expected.get(), &big, 0xFF00FF00);
    NUV_Rect d{24, 4, 8, 12};
    NUV_BlitScaled(sprite.get(), nullptr, expected.get(), &d);
    // Half a turn about the centre mirrors both axes, so the sprite is reversed by hand and then
    // scaled without any rotation.
    SurfacePtr flipped = make_surface(NUV_PIXELFORMAT_ARGB8888, 4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) put_pixel(flipped.get(), x, y, get_pixel(sprite.get(), 3 - x, 5 - y));
    NUV_Rect d2{40, 20, 8, 12};
    NUV_BlitScaled(flipped.get(), nullptr, expected.get(), &d2);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

// Letterboxing: the viewport starts 16 output pixels in, and a rotated copy
// lands where a plain copy of the same rectangle does.
TEST_F(Scene, LetterboxedRotatedCopyLandsInTheViewport) {
    // The width would allow a factor of 4 but the height only 2, and the smaller one wins. The
    // image is then 32 pixels wide, leaving (64 - 32) / 2 = 16 on either side.
    ASSERT_EQ(0, NUV_RenderSetLogicalSize(renderer.get(), 16, 24));  // scale 2, bars left and right
    SurfacePtr sprite = random_argb(4, 6, 4, true);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_NONE);
    const NUV_Rect plain{1, 2, 4, 6}, turned{9, 2, 4, 6};
    NUV_RenderCopy(renderer.get(), t, nullptr, &plain);
    NUV_RenderCopyEx(renderer.get(), t, nullptr, &turned, 180.0, nullptr, NUV_FLIP_NONE);
    present();
    // The bar's width is added after scaling: 16 + 2 * 1. Scaling the sum instead would move the
    // copy out of place. The turned copy follows the same rule with 16 + 2 * 9.
    NUV_Rect d{16 + 2, 4, 8, 12};
    NUV_BlitScaled(sprite.get(), nullptr, expected.get(), &d);
    SurfacePtr flipped = make_surface(NUV_PIXELFORMAT_ARGB8888, 4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) put_pixel(flipped.get(), x, y, get_pixel(sprite.get(), 3 - x, 5 - y));
    NUV_Rect d2{16 + 18, 4, 8, 12};
    NUV_BlitScaled(flipped.get(), nullptr, expected.get(), &d2);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

// Run-length encoding stays only where it still pays: not on a texture
// drawn with modulation, not on a target that received a scaled copy.
TEST_F(Scene, RunLengthEncodingDroppedWhenUseless) {
    SurfacePtr opaque = make_surface(NUV_PIXELFORMAT_RGB888, 8, 8);
    NUV_FillRect(opaque.get(), nullptr, 0x336699);
    NUV_Texture* t = texture_of(opaque.get(), NUV_BLENDMODE_NONE);
    // Reaches into the renderer's private data: for this back end the texture's driver data is a
    // surface, whose encoding flag can be asked directly.
    NUV_Surface* texture_surface = static_cast<NUV_Surface*>(t->driverdata);
    EXPECT_TRUE(NUV_HasSurfaceRLE(texture_surface));
    NUV_SetSurfaceRLE(target.get(), 1);
    const NUV_Rect same{0, 0, 8, 8}, bigger{10, 10, 16, 16};
    // An unscaled copy without modulation must leave both encodings in place, as the next two
    // checks demand.
    NUV_RenderCopy(renderer.get(), t, nullptr, &same);
    EXPECT_TRUE(NUV_HasSurfaceRLE(texture_surface));
    EXPECT_TRUE(NUV_HasSurfaceRLE(target.get()));
    NUV_SetTextureColorMod(t, 200, 255, 255);
    // This one copy has both effects: the colour modulation ends the texture's encoding, and the
    // scaling from 8 to 16 pixels ends the target's.
    NUV_RenderCopy(renderer.get(), t, nullptr, &bigger);
    EXPECT_FALSE(NUV_HasSurfaceRLE(texture_surface));
    EXPECT_FALSE(NUV_HasSurfaceRLE(target.get()));
}

TEST_F(Scene, ViewportAndClipRectangleBoundDrawing) {
    const NUV_Rect viewport{20, 10, 30, 25};
    ASSERT_EQ(0, NUV_RenderSetViewport(renderer.get(), &viewport));
    NUV_SetRenderDrawColor(renderer.get(), 255, 255, 0, 255);
    // Coordinates count from the viewport's corner, so the rectangle starts far to the left and
    // above it and reaches well past its other side.
    const NUV_Rect everything{-100, -100, 400, 400};
    NUV_RenderFillRect(renderer.get(), &everything);  // the viewport only
    // The clip is relative to the viewport as well: 20 + 5 and 10 + 5 give the area at (25, 15)
    // used below.
    const NUV_Rect clip{5, 5, 10, 8};
    ASSERT_EQ(0, NUV_RenderSetClipRect(renderer.get(), &clip));
    NUV_SetRenderDrawColor(renderer.get(), 0, 0, 255, 255);
    NUV_RenderFillRect(renderer.get(), &everything);
    NUV_RenderDrawLine(renderer.get(), -50, 7, 200, 7);
    // The triangle covers the whole clip and hides the blue fill and the line. Blue or red
    // anywhere else would mean that one of the three kinds of drawing ignored the clip.
    const NUV_Vertex tri[3] = {{{-100, -100}, {255, 0, 0, 255}, {0, 0}},
                               {{300, -100}, {255, 0, 0, 255}, {0, 0}},
                               {{-100, 300}, {255, 0, 0, 255}, {0, 0}}};
    NUV_RenderGeometry(renderer.get(), nullptr, tri, 3, nullptr, 0);
    // Removing the clip leaves the viewport in force, so the point at (0, 0) lands on (20, 10).
    ASSERT_EQ(0, NUV_RenderSetClipRect(renderer.get(), nullptr));
    NUV_SetRenderDrawColor(renderer.get(), 255, 255, 255, 255);
    NUV_RenderDrawPoint(renderer.get(), 0, 0);  // viewport origin
    // Clearing ignores both.
    present();

    NUV_FillRect(expected.get(), &viewport, 0xFFFFFF00);
    const NUV_Rect clipped{25, 15, 10, 8};
    NUV_FillRect(expected.get(), &clipped, 0xFFFF0000);
    const NUV_Rect origin{20, 10, 1, 1};
    NUV_FillRect(expected.get(), &origin, 0xFFFFFFFF);
    EXPECT_TRUE(same_image(target.get(), expected.get()));

    NUV_SetRenderDrawColor(renderer.get(), 1, 2, 3, 255);
    // The viewport is still set at this point, yet the whole target must take the new colour.
    NUV_RenderClear(renderer.get());
    present();
    NUV_FillRect(expected.get(), nullptr, 0xFF010203);
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

TEST_F(Scene, ReadPixelsInsideAndOutside) {
    NUV_SetRenderDrawColor(renderer.get(), 9, 8, 7, 255);
    const NUV_Rect r{4, 4, 2, 2};
    NUV_RenderFillRect(renderer.get(), &r);
    uint32_t px[4] = {};
    // The pitch of 8 bytes is two pixels of four bytes. In the requested format blue comes before
    // red, so 9, 8, 7 reads back as 0xFF070809.
    ASSERT_EQ(0, NUV_RenderReadPixels(renderer.get(), &r, NUV_PIXELFORMAT_ABGR8888, px, 8));
    for (uint32_t p : px) EXPECT_EQ(0xFF070809u, p);
    // The front end clips to the viewport; the back end itself refuses.
    const NUV_Rect out{60, 40, 8, 2};
    uint32_t wide[16] = {};
    EXPECT_EQ(0, NUV_RenderReadPixels(renderer.get(), &out, NUV_PIXELFORMAT_ARGB8888, wide, 32));
    // Only columns 60 to 63 exist in the target. The entry 8 + 3 is the fourth pixel of the second
    // row, so cut-off rows must still be written with the full pitch.
    EXPECT_EQ(get_pixel(target.get(), 63, 41), wide[8 + 3]);
    NUV_Renderer* r_raw = renderer.get();
    // Calling the back end's function directly bypasses the clipping and hands it a rectangle that
    // sticks out of the surface.
    EXPECT_EQ(-1, r_raw->RenderReadPixels(r_raw, &out, NUV_PIXELFORMAT_ARGB8888, wide, 32));
    EXPECT_THAT(NUV_GetError(), ::testing::StrEq("Tried to read outside of surface bounds"));
}

TEST_F(Scene, BadGeometryAndCountsLeaveTheTargetAlone) {
    const float nan = std::nanf(""), inf = INFINITY;
    const NUV_Color c{255, 255, 255, 255};
    // Each triangle has one non-finite coordinate, at a different vertex each time, in x twice and
    // in y once. All three vertices must therefore be examined.
    const NUV_Vertex bad[][3] = {{{{nan, 1}, c, {0, 0}}, {{10, 1}, c, {0, 0}}, {{1, 10}, c, {0, 0}}},
                                 {{{1, 1}, c, {0, 0}}, {{inf, 1}, c, {0, 0}}, {{1, 10}, c, {0, 0}}},
                                 {{{1, 1}, c, {0, 0}}, {{10, 1}, c, {0, 0}}, {{1, -inf}, c, {0, 0}}}};
    for (const auto& tri : bad) {
        EXPECT_EQ(-1, NUV_RenderGeometry(renderer.get(), nullptr, tri, 3, nullptr, 0));
        EXPECT_THAT(NUV_GetError(), ::testing::StrEq("Parameter 'xy' is invalid"));
    }
    const NUV_Point p[2] = {{1, 1}, {5, 5}};
    const NUV_Rect r{1, 1, 5, 5};
    EXPECT_EQ(0, NUV_RenderDrawPoints(renderer.get(), p, -3));
    EXPECT_EQ(0, NUV_RenderDrawLines(renderer.get(), p, -1));
    EXPECT_EQ(0, NUV_RenderFillRects(renderer.get(), &r, -2));
    // The count is looked at before the coordinates: no vertices means success, even though the
    // array holds a NaN.
    EXPECT_EQ(0, NUV_RenderGeometry(renderer.get(), nullptr, bad[0], 0, nullptr, 0));
    // Far-away but finite vertices are clipped, not wrapped around.
    const NUV_Vertex huge[3] = {{{-3e9f, -10}, c, {0, 0}}, {{3e9f, -10}, c, {0, 0}},
                                {{0, 3e9f}, c, {0, 0}}};
    // Different colours and texture coordinates at the vertices make these draws interpolate over
    // the huge distances too. Their pixels aren't compared; they merely have to succeed.
    NUV_Vertex shaded[3] = {huge[0], huge[1], huge[2]};
    shaded[0].color = {255, 0, 0, 255};
    shaded[1].color = {0, 255, 0, 128};
    shaded[1].tex_coord = {1, 0};
    shaded[2].tex_coord = {0, 1};
    SurfacePtr sprite = random_argb(64, 64, 2, false);
    NUV_Texture* t = texture_of(sprite.get(), NUV_BLENDMODE_BLEND);
    EXPECT_EQ(0, NUV_RenderGeometry(renderer.get(), nullptr, shaded, 3, nullptr, 0));
    EXPECT_EQ(0, NUV_RenderGeometry(renderer.get(), t, shaded, 3, nullptr, 0));
    // The last one covers the others.
    EXPECT_EQ(0, NUV_RenderGeometry(renderer.get(), nullptr, huge, 3, nullptr, 0));
    // The last triangle is opaque white and spans far more than the target, so an exact result is
    // known without a rasterizer.
    NUV_FillRect(expected.get(), nullptr, 0xFFFFFFFF);
    present();
    EXPECT_TRUE(same_image(target.get(), expected.get()));
}

}  // namespace
}  // namespace nuv::test
