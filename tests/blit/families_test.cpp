// Every source format x destination format x settings combination, blitted
// from random pixels at odd sizes and offsets, against the reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "NUV_error.h"
#include "NUV_surface.h"
#include "blit_fixture.h"
#include "reference.h"

namespace nuv::test {
namespace {

struct Setting {
    const char* name;
    bool key;
    int alpha_mod;  // 255: none
    bool color_mod;
    NUV_BlendMode blend;
};

// Names end up in the test names, and the position counts as well: it feeds the seeds, and
// ScaledTest picks its settings by index. Append new entries at the end to leave existing cases as
// they are.
const Setting kSettings[] = {
    {"plain", false, 255, false, NUV_BLENDMODE_NONE},
    {"key", true, 255, false, NUV_BLENDMODE_NONE},
    {"blend", false, 255, false, NUV_BLENDMODE_BLEND},
    {"alpha", false, 77, false, NUV_BLENDMODE_BLEND},
    {"alpha128", false, 128, false, NUV_BLENDMODE_BLEND},
    {"key_alpha", true, 201, false, NUV_BLENDMODE_BLEND},
    {"key_blend", true, 255, false, NUV_BLENDMODE_BLEND},
    {"alpha_noblend", false, 99, false, NUV_BLENDMODE_NONE},
    {"color", false, 255, true, NUV_BLENDMODE_NONE},
    {"color_blend", false, 255, true, NUV_BLENDMODE_BLEND},
    {"color_alpha_blend", false, 180, true, NUV_BLENDMODE_BLEND},
    {"add", false, 255, false, NUV_BLENDMODE_ADD},
    {"mod", false, 255, false, NUV_BLENDMODE_MOD},
    {"mul", false, 140, false, NUV_BLENDMODE_MUL},
    {"key_add", true, 255, false, NUV_BLENDMODE_ADD},
};

using Case = std::tuple<uint32_t, uint32_t, int>;

class FamiliesTest : public ::testing::TestWithParam<Case> {};

TEST_P(FamiliesTest, MatchesReference) {
    const auto [src_code, dst_code, setting_index] = GetParam();
    const Setting& setting = kSettings[setting_index];
    // The multiplication keeps the two formats apart. With a plain XOR, all pairs of equal formats
    // would cancel out and share one seed per setting.
    const uint32_t seed = src_code ^ (dst_code * 2654435761u) ^ uint32_t(setting_index * 40503);
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    SurfacePtr src = random_surface(src_code, 37, 23, rng);
    SurfacePtr dst = random_surface(dst_code, 41, 29, rng);
    ASSERT_TRUE(src && dst) << NUV_GetError();

    // Set even for NONE, so that the case does not depend on the mode a new surface starts with.
    ASSERT_EQ(NUV_SetSurfaceBlendMode(src.get(), setting.blend), 0);
    ASSERT_EQ(NUV_SetSurfaceAlphaMod(src.get(), uint8_t(setting.alpha_mod)), 0);
    if (setting.color_mod) {
        ASSERT_EQ(NUV_SetSurfaceColorMod(src.get(), 200, 91, 255), 0);
    }
    uint32_t key = 0;
    if (setting.key) {
        // Planting changes source pixels, so it has to happen before src_before is taken; the
        // reference would otherwise work from other pixels than the blit.
        key = plant_key(src.get(), rng);
        ASSERT_EQ(NUV_SetColorKey(src.get(), 1, key), 0);
    }

    const std::vector<uint8_t> src_before = pixels_of(src.get());
    std::vector<uint8_t> expected = pixels_of(dst.get());
    NUV_Rect srcrect = {3, 2, 29, 19};
    // An unscaled blit takes its size from the source rectangle, so width and height stay 0 here.
    // The reference gets them spelled out in dr.
    NUV_Rect dstrect = {5, 7, 0, 0};
    // Bitmap sources move by whole bytes: keep the rectangle inside the row.
    if (src->format->bits_per_pixel < 8) srcrect = {1, 2, 23, 19};

    // Reads the flags and modulation values the setters stored, so the reference follows the
    // surface's state and not the table above.
    RefSettings ref = settings_of(src.get(), dst.get());
    RefRect sr = {srcrect.x, srcrect.y, srcrect.w, srcrect.h};
    RefRect dr = {dstrect.x, dstrect.y, srcrect.w, srcrect.h};
    // The reference draws into expected, which starts as a copy of the destination. It returns
    // false for combinations the blitter has to refuse.
    const bool supported = reference_blit(ref, src_before.data(), src->pitch, sr, expected.data(),
                                          dst->pitch, dr);

    // Clears what earlier calls may have left, so the text checked below can only come from this
    // blit.
    NUV_ClearError();
    const int result = NUV_UpperBlit(src.get(), &srcrect, dst.get(), &dstrect);
    if (!supported) {
        EXPECT_EQ(result, -1);
        EXPECT_STREQ(NUV_GetError(), "Blit combination not supported");
        return;
    }
    ASSERT_EQ(result, 0) << NUV_GetError();
    EXPECT_EQ(pixels_of(src.get()), src_before) << "the source changed";
    // Compares the whole surface, so pixels changed outside the destination rectangle fail as
    // well.
    expect_same_pixels(dst.get(), expected);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    const auto [s, d, k] = info.param;
    // Gives names such as RGB565_to_INDEX8_key. The three parts together are unique, which the
    // framework demands of parameter names.
    return format_short_name(s) + "_to_" + format_short_name(d) + "_" + kSettings[k].name;
}

// 31 sources, 31 destinations and 15 settings make 14415 cases; one more format or setting adds
// hundreds.
INSTANTIATE_TEST_SUITE_P(AllPairs, FamiliesTest,
                         ::testing::Combine(::testing::ValuesIn(kAllFormats),
                                            ::testing::ValuesIn(kAllFormats),
                                            ::testing::Range(0, int(std::size(kSettings)))),
                         case_name);

// Scaled blits reach the generated table (8888 pairs) and the slow blitter
// (everything else) with the scaling loop.
class ScaledTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScaledTest, MatchesReference) {
    const auto [src_code, dst_code, setting_index] = GetParam();
    const Setting& setting = kSettings[setting_index];
    std::mt19937 rng(src_code + dst_code + uint32_t(setting_index));
    SurfacePtr src = random_surface(src_code, 19, 13, rng);
    SurfacePtr dst = random_surface(dst_code, 53, 31, rng);
    ASSERT_TRUE(src && dst) << NUV_GetError();
    NUV_SetSurfaceBlendMode(src.get(), setting.blend);
    // No key is planted here, so the settings chosen for this suite must be ones without a key.
    NUV_SetSurfaceAlphaMod(src.get(), uint8_t(setting.alpha_mod));
    if (setting.color_mod) NUV_SetSurfaceColorMod(src.get(), 200, 91, 255);

    const std::vector<uint8_t> src_before = pixels_of(src.get());
    std::vector<uint8_t> expected = pixels_of(dst.get());
    NUV_Rect srcrect = {2, 1, 15, 11};
    // 15 by 11 pixels grow to 47 by 25. Neither ratio is a whole number, so the steps through the
    // source are uneven and rounding errors show.
    NUV_Rect dstrect = {3, 4, 47, 25};
    RefSettings ref = settings_of(src.get(), dst.get());
    // The settings are read before the scaled call and lack this bit, so the reference has to be
    // given it by hand.
    ref.flags |= 0x200;
    ASSERT_TRUE(reference_blit(ref, src_before.data(), src->pitch, {2, 1, 15, 11},
                               expected.data(), dst->pitch, {3, 4, 47, 25}));
    ASSERT_EQ(NUV_UpperBlitScaled(src.get(), &srcrect, dst.get(), &dstrect), 0) << NUV_GetError();
    expect_same_pixels(dst.get(), expected);
}

const uint32_t kScaledFormats[] = {NUV_PIXELFORMAT_RGB888,   NUV_PIXELFORMAT_BGR888,
                                   NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGBA8888,
                                   NUV_PIXELFORMAT_ABGR8888, NUV_PIXELFORMAT_BGRA8888,
                                   NUV_PIXELFORMAT_RGB565,   NUV_PIXELFORMAT_ARGB4444};

// The indices select blend, alpha, color_blend, color_alpha_blend, add, mod and mul from
// kSettings. With 8 formats on both sides that makes 448 cases.
INSTANTIATE_TEST_SUITE_P(Pairs, ScaledTest,
                         ::testing::Combine(::testing::ValuesIn(kScaledFormats),
                                            ::testing::ValuesIn(kScaledFormats),
                                            ::testing::Values(2, 3, 9, 10, 11, 12, 13)),
                         case_name);

}  // namespace
}  // namespace nuv::test
