// Scenes drawn through the software renderer against the same scene built
// directly with surface fills and blits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "NUV.h"

namespace {

// Fills all four channels with random values, so blending meets many different alphas. The
// standard fixes the output of mt19937 for a given seed, so a failure can be repeated. The caller
// frees the surface.
NUV_Surface* make_sprite(int w, int h, uint32_t seed) {
    NUV_Surface* s = NUV_CreateRGBSurfaceWithFormat(0, w, h, 32, NUV_PIXELFORMAT_ARGB8888);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = rng();
    }
    // The blits use this mode directly and the texture made from the sprite takes it over, so both
    // sides blend.
    NUV_SetSurfaceBlendMode(s, NUV_BLENDMODE_BLEND);
    return s;
}

TEST(SceneTest, SoftwareRendererMatchesDirectSurfaceCalls) {
    const uint32_t seed = 20261222;
    NUV_Surface* drawn = NUV_CreateRGBSurfaceWithFormat(0, 96, 64, 32, NUV_PIXELFORMAT_RGB888);
    NUV_Surface* expected = NUV_CreateRGBSurfaceWithFormat(0, 96, 64, 32, NUV_PIXELFORMAT_RGB888);
    NUV_Surface* sprite = make_sprite(24, 16, seed);
    ASSERT_TRUE(drawn && expected && sprite);

    NUV_Renderer* renderer = NUV_CreateSoftwareRenderer(drawn);
    ASSERT_NE(renderer, nullptr) << NUV_GetError();
    NUV_Texture* texture = NUV_CreateTextureFromSurface(renderer, sprite);
    ASSERT_NE(texture, nullptr) << NUV_GetError();

    // The first sprite hangs over the top left corner and keeps 19 x 13 pixels, the fourth hangs
    // over the bottom right and keeps 16 x 9. The second and third overlap each other and the
    // fill, so a wrong drawing order shows.
    const NUV_Rect places[] = {{-5, -3, 24, 16}, {10, 10, 24, 16}, {20, 14, 24, 16},
                               {80, 55, 24, 16}, {40, 30, 24, 16}};
    const NUV_Rect fill = {30, 5, 20, 12};

    NUV_SetRenderDrawColor(renderer, 10, 200, 30, 255);
    ASSERT_EQ(NUV_RenderClear(renderer), 0);
    for (const NUV_Rect& p : places) ASSERT_EQ(NUV_RenderCopy(renderer, texture, nullptr, &p), 0);
    NUV_SetRenderDrawColor(renderer, 250, 4, 8, 255);
    ASSERT_EQ(NUV_RenderFillRect(renderer, &fill), 0);
    // Draws may still be queued; they must have run before drawn->pixels is read directly.
    NUV_RenderFlush(renderer);

    NUV_FillRect(expected, nullptr, NUV_MapRGB(expected->format, 10, 200, 30));
    for (const NUV_Rect& p : places) {
        // The blit gets a copy, because it takes a rectangle it may modify.
        NUV_Rect dst = p;
        NUV_BlitSurface(sprite, nullptr, expected, &dst);
    }
    NUV_FillRect(expected, &fill, NUV_MapRGB(expected->format, 250, 4, 8));

    // Stops after five differences so that a broken scene does not flood the log.
    int mismatches = 0;
    for (int y = 0; y < 64 && mismatches < 5; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(drawn->pixels) +
                                                          y * drawn->pitch);
        const auto* b = reinterpret_cast<const uint32_t*>(
            static_cast<uint8_t*>(expected->pixels) + y * expected->pitch);
        for (int x = 0; x < 96; ++x) {
            // The top byte carries no colour in RGB888, so it is masked out.
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << a[x] << " vs "
                              << b[x] << " (seed " << std::dec << seed << ")";
                if (++mismatches >= 5) break;
            }
        }
    }

    // Reading back through the renderer gives the same pixels.
    std::vector<uint32_t> read(96 * 64);
    ASSERT_EQ(NUV_RenderReadPixels(renderer, nullptr, NUV_PIXELFORMAT_RGB888, read.data(), 96 * 4),
              0)
        << NUV_GetError();
    // Compares 24576 bytes in one go, which needs rows of exactly 384 bytes without padding in the
    // surface.
    EXPECT_EQ(std::memcmp(read.data(), drawn->pixels, read.size() * 4), 0);

    // Goes first, since the renderer draws into the surface freed below.
    NUV_DestroyRenderer(renderer);
    NUV_FreeSurface(sprite);
    NUV_FreeSurface(drawn);
    NUV_FreeSurface(expected);
}

}  // namespace
