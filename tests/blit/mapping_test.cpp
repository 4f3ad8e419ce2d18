// The mapping's life: which blitter a few documented combinations get,
// rebuilding after palette changes, detaching from freed destinations,
// identical palettes, the generated table and its feature word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "NUV_error.h"
#include "NUV_surface.h"
#include "blit_fixture.h"
#include "reference.h"
#include "video/blit.h"

namespace nuv::test {
namespace {

using video::RowBlitter;

// The map keeps the function as an untyped pointer, so it is cast back for comparing. It is
// meaningful only after a blit has built the mapping.
RowBlitter row_blitter_of(NUV_Surface* s) { return reinterpret_cast<RowBlitter>(s->map->data); }

TEST(Mapping, ColorKeyedArgbOntoRgb888UsesTheSlowBlitter) {
    std::mt19937 rng(1);
    SurfacePtr src = random_surface(NUV_PIXELFORMAT_ARGB8888, 8, 8, rng);
    SurfacePtr dst = random_surface(NUV_PIXELFORMAT_RGB888, 8, 8, rng);
    ASSERT_EQ(NUV_SetColorKey(src.get(), 1, 0x123456), 0);
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0);
    EXPECT_EQ(row_blitter_of(src.get()), &video::blit_slow);
    // With the key gone and blending off, the second blit must choose again. Keeping the slow
    // blitter would mean the old mapping was reused after its settings had changed.
    NUV_SetColorKey(src.get(), 0, 0);
    NUV_SetSurfaceBlendMode(src.get(), NUV_BLENDMODE_NONE);
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0);
    EXPECT_NE(row_blitter_of(src.get()), &video::blit_slow);
}

TEST(Mapping, TenBitChannels) {
    SurfacePtr a(NUV_CreateRGBSurfaceWithFormat(0, 4, 1, 0, NUV_PIXELFORMAT_ARGB8888));
    SurfacePtr w(NUV_CreateRGBSurfaceWithFormat(0, 4, 1, 0, NUV_PIXELFORMAT_ARGB2101010));
    // Blending is off on both surfaces, so the words below show the plain conversion of the
    // channels and their alpha.
    NUV_SetSurfaceBlendMode(a.get(), NUV_BLENDMODE_NONE);
    NUV_SetSurfaceBlendMode(w.get(), NUV_BLENDMODE_NONE);
    const uint32_t argb[4] = {0xFF000000, 0xFFFFFFFF, 0x80FF0001, 0x00000000};
    std::memcpy(a->pixels, argb, sizeof argb);
    ASSERT_EQ(NUV_UpperBlit(a.get(), nullptr, w.get(), nullptr), 0);
    const auto* out = static_cast<const uint32_t*>(w->pixels);
    // Alpha 255 / 85 = 3 fills the top two bits, which gives 0xC0000000 for opaque black.
    EXPECT_EQ(out[0], 0xC0000000u);  // channel 0 stays 0
    EXPECT_EQ(out[1], 0xFFFFFFFFu);  // 255 becomes 0x3FF
    EXPECT_EQ(out[2], 0x7FF00007u);  // alpha 128 / 85 = 1; blue 1 -> 7
    EXPECT_EQ(out[3], 0u);

    // The second word has alpha 3, red 0x155, full green and no blue. Red 0x155 is 341, and 341 /
    // 4 = 85 or 0x55; alpha 3 widens to 255, hence 0xFF55FF00.
    const uint32_t wide[2] = {0x3FF003FF, 0xC00FFC00 | (0x155u << 20)};
    std::memcpy(w->pixels, wide, sizeof wide);
    ASSERT_EQ(NUV_UpperBlit(w.get(), nullptr, a.get(), nullptr), 0);
    const auto* back = static_cast<const uint32_t*>(a->pixels);
    EXPECT_EQ(back[0], 0x00FF00FFu);  // top 8 bits of each channel, alpha 0
    EXPECT_EQ(back[1], 0xFF55FF00u);
}

TEST(Mapping, FourBitDestinationIsRefused) {
    std::mt19937 rng(2);
    SurfacePtr src = random_surface(NUV_PIXELFORMAT_INDEX8, 8, 8, rng);
    SurfacePtr dst = random_surface(NUV_PIXELFORMAT_INDEX4MSB, 8, 8, rng);
    EXPECT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Blit combination not supported");
    EXPECT_EQ(src->map->dst, nullptr) << "a refused mapping stays invalid";
}

TEST(Mapping, FreedDestinationDetachesAndPaletteChangeRebuilds) {
    std::mt19937 rng(3);
    SurfacePtr src = random_surface(NUV_PIXELFORMAT_INDEX8, 16, 4, rng);
    SurfacePtr dst = random_surface(NUV_PIXELFORMAT_INDEX8, 16, 4, rng);
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0);
    // The source remembers its destination after a blit, and the two checks at the end rely on
    // that link having been there.
    EXPECT_EQ(src->map->dst, dst.get());
    // New destination colours: the next blit must map through a new table.
    std::vector<NUV_Color> colors(256);
    // Braced values are evaluated from left to right, so the seed fixes which draw becomes which
    // channel.
    for (NUV_Color& c : colors) c = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
    NUV_SetPaletteColors(dst->format->palette, colors.data(), 0, 256);
    // Taken after the first blit and the palette change, so the reference starts from the same
    // pixels and colours as the second blit.
    std::vector<uint8_t> expected = pixels_of(dst.get());
    const std::vector<uint8_t> src_pixels = pixels_of(src.get());
    ASSERT_TRUE(reference_blit(settings_of(src.get(), dst.get()), src_pixels.data(), src->pitch,
                               {0, 0, 16, 4}, expected.data(), dst->pitch, {0, 0, 16, 4}));
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0);
    expect_same_pixels(dst.get(), expected);

    // Freeing the destination has to reach back into the source's map and drop both the pointer
    // and the translation table; a later blit would otherwise follow a pointer to freed memory.
    dst.reset();
    EXPECT_EQ(src->map->dst, nullptr);
    EXPECT_EQ(src->map->info.table, nullptr);
}

// Identical palettes need no table: 8-bit copies bytes, 1-bit writes the bit.
TEST(Mapping, SharedPalettes) {
    for (uint32_t code : {NUV_PIXELFORMAT_INDEX8, NUV_PIXELFORMAT_INDEX1MSB, NUV_PIXELFORMAT_INDEX1LSB}) {
        for (bool keyed : {false, true}) {
            std::mt19937 rng(code + keyed);
            SurfacePtr src = random_surface(code, 21, 5, rng);
            SurfacePtr dst = random_surface(NUV_PIXELFORMAT_INDEX8, 21, 5, rng);
            NUV_Palette* pal = dst->format->palette;
            // Copies the source's colours to the front of the destination palette, 2 for the 1-bit
            // formats and 256 for INDEX8. A source index then names the same colour in both, even
            // where the destination has more colours.
            NUV_SetPaletteColors(pal, src->format->palette->colors, 0, src->format->palette->ncolors);
            // Index 1 exists in a 1-bit palette too, so one key serves all three formats.
            if (keyed) NUV_SetColorKey(src.get(), 1, 1);
            std::vector<uint8_t> expected = pixels_of(dst.get());
            const std::vector<uint8_t> src_pixels = pixels_of(src.get());
            ASSERT_TRUE(reference_blit(settings_of(src.get(), dst.get()), src_pixels.data(),
                                       src->pitch, {0, 0, 21, 5}, expected.data(), dst->pitch,
                                       {0, 0, 21, 5}));
            ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0) << NUV_GetError();
            // A missing table proves the shortcut was taken; the pixel comparison alone would also
            // pass with a table that maps each index to itself.
            EXPECT_EQ(src->map->info.table, nullptr);
            expect_same_pixels(dst.get(), expected);
        }
    }
}

TEST(GeneratedTable, EveryEntryNeedsNoFeaturesAndKeysNeverMatch) {
    const uint32_t sources[] = {NUV_PIXELFORMAT_RGB888,   NUV_PIXELFORMAT_BGR888,
                                NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGBA8888,
                                NUV_PIXELFORMAT_ABGR8888, NUV_PIXELFORMAT_BGRA8888};
    const uint32_t dests[] = {NUV_PIXELFORMAT_RGB888, NUV_PIXELFORMAT_BGR888, NUV_PIXELFORMAT_ARGB8888};
    const uint32_t flag_sets[] = {0x200, 0x10, 0x20, 0x40, 0x80, 0x210, 0x1, 0x2, 0x3, 0x201, 0x13, 0x2F3};
    for (uint32_t s : sources)
        for (uint32_t d : dests) {
            for (uint32_t f : flag_sets) {
                EXPECT_NE(video::choose_generated_blitter(s, d, f, 0), nullptr) << s << " " << d << " " << f;
                // The same flags with 0x100 added must find no entry, whatever else is set, so
                // keyed blits have to be served elsewhere.
                EXPECT_EQ(video::choose_generated_blitter(s, d, f | 0x100, 0), nullptr);
            }
            // The RLE bits are outside the compared flags.
            EXPECT_NE(video::choose_generated_blitter(s, d, 0x1010, 0), nullptr);
        }
    // The table is limited on both sides: RGB565 is no source in it, and ABGR8888 is a source but
    // no destination.
    EXPECT_EQ(video::choose_generated_blitter(NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB888, 0x10, 0), nullptr);
    EXPECT_EQ(video::choose_generated_blitter(NUV_PIXELFORMAT_RGB888, NUV_PIXELFORMAT_ABGR8888, 0x10, 0), nullptr);
}

TEST(GeneratedTable, FeatureWordFromTheEnvironment) {
    struct {
        const char* value;
        uint32_t word;
    } const cases[] = {{"0", 0}, {"12", 12}, {"nonsense", 0}, {"4294967295", 0xFFFFFFFF}};
    for (const auto& c : cases) {
        // The last argument overwrites the value of the previous round. The word is computed anew
        // on each call, so the change takes effect at once.
        setenv("NUV_BLIT_CPU_FEATURES", c.value, 1);
        EXPECT_EQ(video::compute_cpu_features(), c.word) << c.value;
    }
    // The environment belongs to the whole process, so the variable is removed before other tests
    // can pick it up.
    unsetenv("NUV_BLIT_CPU_FEATURES");
}

}  // namespace
}  // namespace nuv::test
