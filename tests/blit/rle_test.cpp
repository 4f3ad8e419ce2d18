// Run-length encoded sources: encoding on first blit, clipped replay on
// every side, decoding on lock, re-encoding, and one source shared by
// several destinations.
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

// A 300-pixel run has to be split when its length is stored in eight bits.
constexpr int kW = 300, kH = 24;  // wider than one 8-bit count

// One placement of the source on the 320 by 40 destination, with the part of the source to blit
// and an optional clip rectangle.
struct Clip {
    const char* name;
    NUV_Rect src;
    NUV_Rect dst;   // position; w and h unused
    NUV_Rect clip;  // destination clip rectangle (w 0: whole surface)
};

// The positions push the 300 by 24 source over one edge at a time: "right" would end at column 370
// and "bottom" at row 54. "inner" fits but starts and ends inside the source's rows, and
// "every_side" uses the clip rectangle to cut 21 columns on the left, 78 on the right, 9 rows at
// the top and 4 at the bottom.
const Clip kClips[] = {
    {"whole", {0, 0, kW, kH}, {10, 8, 0, 0}, {0, 0, 0, 0}},
    {"left", {0, 0, kW, kH}, {-37, 3, 0, 0}, {0, 0, 0, 0}},
    {"right", {0, 0, kW, kH}, {70, 3, 0, 0}, {0, 0, 0, 0}},
    {"top", {0, 0, kW, kH}, {4, -5, 0, 0}, {0, 0, 0, 0}},
    {"bottom", {0, 0, kW, kH}, {4, 30, 0, 0}, {0, 0, 0, 0}},
    {"inner", {13, 3, 170, 15}, {2, 2, 0, 0}, {0, 0, 0, 0}},
    {"every_side", {0, 0, kW, kH}, {0, 0, 0, 0}, {21, 9, 201, 11}},
};

// Key pixels in runs of every length class: a fully opaque row, a row that
// starts with a long transparent stretch, an empty row and empty last rows.
void shape_key_runs(NUV_Surface* s, uint32_t key, std::mt19937& rng) {
    const int bpp = s->format->bytes_per_pixel;
    auto* bytes = static_cast<uint8_t*>(s->pixels);
    // Writes the key low byte first, alpha bits included, so a pixel set here equals the key
    // exactly.
    auto set_key = [&](int x, int y) {
        uint8_t* p = bytes + y * s->pitch + x * bpp;
        for (int i = 0; i < bpp; ++i) p[i] = uint8_t(key >> (8 * i));
    };
    auto is_key = [&](int x, int y) {
        uint32_t v = 0;
        std::memcpy(&v, bytes + y * s->pitch + x * bpp, size_t(bpp));
        // Four-byte pixels are handled apart because shifting a 32-bit one by 32 is undefined.
        const uint32_t keep = bpp == 4 ? 0xFFFFFFFF : (1u << (8 * bpp)) - 1;
        return ((v ^ key) & keep & ~s->format->a_mask) == 0;
    };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW;) {
            // Runs are 1 to 40 pixels long and the inner loop moves x on. Opaque runs keep the
            // random pixels already there, which may themselves happen to match the key, so a run
            // can come out longer than drawn.
            int run = int(rng() % 40) + 1;
            bool transparent = rng() & 1;
            for (; run-- > 0 && x < kW; ++x)
                if (transparent) set_key(x, y);
        }
    }
    for (int x = 0; x < kW; ++x) {
        // Flipping the lowest bit only where the pixel matches makes it differ from the key;
        // flipping it everywhere could turn other pixels into the key.
        if (is_key(x, 5)) bytes[5 * s->pitch + x * bpp] ^= 0x1;  // row 5: all opaque
        // 280 transparent pixels exceed a single 8-bit count before the first possible opaque one.
        // The last 20 pixels keep the runs drawn above.
        if (x < 280) set_key(x, 6);
        set_key(x, 11);
        for (int y = 20; y < kH; ++y) set_key(x, y);
    }
}

struct RleCase {
    uint32_t format;
    int alpha;  // 255: copy runs
};

// Each instance pairs a format and surface alpha with the index of an entry in kClips.
class ColorKeyRleTest : public ::testing::TestWithParam<std::tuple<RleCase, int>> {};

TEST_P(ColorKeyRleTest, EncodesClipsAndDecodes) {
    const auto [rc, clip_index] = GetParam();
    const Clip& clip = kClips[clip_index];
    // The seed depends only on the parameters, so a failing case repeats with the same pixels.
    std::mt19937 rng(rc.format + uint32_t(clip_index) * 7919u + uint32_t(rc.alpha));
    SurfacePtr src = random_surface(rc.format, kW, kH, rng);
    SurfacePtr dst = random_surface(rc.format, 320, 40, rng);
    ASSERT_TRUE(src && dst);
    // With a shared palette an index means the same colour on both sides, so the expected result
    // can copy indices directly.
    if (NUV_Palette* pal = src->format->palette) NUV_SetSurfacePalette(dst.get(), pal);
    const uint32_t key = plant_key(src.get(), rng);
    shape_key_runs(src.get(), key, rng);
    ASSERT_EQ(NUV_SetColorKey(src.get(), NUV_RLEACCEL, key), 0);
    // Alpha 255 tests runs that are copied unchanged; any smaller value needs blending switched on
    // for the alpha to matter.
    NUV_SetSurfaceBlendMode(src.get(), rc.alpha == 255 ? NUV_BLENDMODE_NONE : NUV_BLENDMODE_BLEND);
    NUV_SetSurfaceAlphaMod(src.get(), uint8_t(rc.alpha));
    if (clip.clip.w) NUV_SetClipRect(dst.get(), &clip.clip);

    // The copy has to be taken before the blit, because encoding leaves src->pixels null.
    const std::vector<uint8_t> plain = pixels_of(src.get());
    std::vector<uint8_t> expected = pixels_of(dst.get());
    // These are copies because the blit changes dstrect to the area really drawn, which the code
    // below relies on. For "left", x goes from -37 to 0, so the source column becomes 0 + 0 + 37 =
    // 37.
    NUV_Rect srcrect = clip.src, dstrect = clip.dst;
    ASSERT_EQ(NUV_UpperBlit(src.get(), &srcrect, dst.get(), &dstrect), 0) << NUV_GetError();
    ASSERT_TRUE(src->flags & NUV_RLEACCEL) << "the first blit encodes the source";
    EXPECT_EQ(src->pixels, nullptr);

    // Where the clipped rectangle came from in the source.
    RefRect sr = {clip.src.x + dstrect.x - clip.dst.x, clip.src.y + dstrect.y - clip.dst.y,
                  dstrect.w, dstrect.h};
    RefRect dr = {dstrect.x, dstrect.y, dstrect.w, dstrect.h};
    const int bpp = src->format->bytes_per_pixel;
    // Copy runs are checked without the reference blitter: every pixel that is not the key must
    // arrive byte for byte, alpha included, since both surfaces have the same format.
    if (rc.alpha == 255) {
        RefSettings ref = settings_of(src.get(), dst.get());
        for (int y = 0; y < sr.h; ++y)
            for (int x = 0; x < sr.w; ++x) {
                const uint8_t* s = &plain[size_t((sr.y + y) * src->pitch + (sr.x + x) * bpp)];
                uint32_t v = 0;
                std::memcpy(&v, s, size_t(bpp));
                if (((v ^ key) & ~ref.src_fmt->a_mask & (bpp == 4 ? ~0u : (1u << (8 * bpp)) - 1)) == 0)
                    continue;
                std::memcpy(&expected[size_t((dr.y + y) * dst->pitch + (dr.x + x) * bpp)], s, size_t(bpp));
            }
    } else {
        RefSettings ref = settings_of(src.get(), dst.get());
        // Makes the reference use its 16-bit surface-alpha rule for keyed pixels too; without it
        // they would go through the general division by 255 and round differently.
        ref.rle_colorkey = true;
        ASSERT_TRUE(reference_blit(ref, plain.data(), src->pitch, sr, expected.data(), dst->pitch, dr));
    }
    expect_same_pixels(dst.get(), expected);

    // Locking gives back plain pixels, with the key wherever it was found.
    ASSERT_EQ(NUV_LockSurface(src.get()), 0);
    ASSERT_NE(src->pixels, nullptr);
    // Encoding does not keep the value of a transparent pixel, only that it was one. A pixel that
    // matched the key in colour but had another alpha therefore comes back as the key itself, and
    // the expectation is adjusted in the same way.
    std::vector<uint8_t> decoded = plain;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &decoded[size_t(y * src->pitch + x * bpp)];
            uint32_t v = 0;
            std::memcpy(&v, p, size_t(bpp));
            if (((v ^ key) & ~src->format->a_mask & (bpp == 4 ? ~0u : (1u << (8 * bpp)) - 1)) == 0)
                for (int i = 0; i < bpp; ++i) p[i] = uint8_t(key >> (8 * i));
        }
    const std::vector<uint8_t> locked = pixels_of(src.get());
    // Only the pixel bytes of each row are compared, so padding up to the pitch does not matter.
    for (int y = 0; y < kH; ++y)
        ASSERT_EQ(0, std::memcmp(&locked[size_t(y * src->pitch)], &decoded[size_t(y * src->pitch)],
                                 size_t(kW * bpp)))
            << "row " << y;
    NUV_UnlockSurface(src.get());

    // Unlocked again, the next blit encodes again and gives the same pixels.
    std::vector<uint8_t> first = pixels_of(dst.get());
    // Both rectangles are reset because the first blit may have clipped them.
    srcrect = clip.src;
    dstrect = clip.dst;
    // Copying the same pixels twice leaves the destination as it was, so the earlier snapshot is
    // still the right answer. Blending twice would move it further towards the source, so those
    // cases stop here.
    if (rc.alpha == 255) {
        ASSERT_EQ(NUV_UpperBlit(src.get(), &srcrect, dst.get(), &dstrect), 0);
        EXPECT_TRUE(src->flags & NUV_RLEACCEL);
        expect_same_pixels(dst.get(), first);
    }
}

// The alpha is part of the name because one format appears with several alphas and test names must
// be unique.
std::string rle_name(const ::testing::TestParamInfo<std::tuple<RleCase, int>>& info) {
    const auto [rc, clip] = info.param;
    return format_short_name(rc.format) + "_a" + std::to_string(rc.alpha) + "_" + kClips[clip].name;
}

// Alpha 255 covers copy runs in different pixel sizes. The rest blend: on 16-bit pixels 128 takes
// the averaging branch of the reference rule, while 77 is cut to 77 >> 3 = 9 thirty-seconds.
const RleCase kColorKeyCases[] = {
    {NUV_PIXELFORMAT_INDEX8, 255}, {NUV_PIXELFORMAT_RGB332, 255},  {NUV_PIXELFORMAT_RGB565, 255},
    {NUV_PIXELFORMAT_RGB24, 255},  {NUV_PIXELFORMAT_ARGB8888, 255}, {NUV_PIXELFORMAT_RGB888, 255},
    {NUV_PIXELFORMAT_RGB565, 77},  {NUV_PIXELFORMAT_RGB565, 128},  {NUV_PIXELFORMAT_BGR555, 128},
    {NUV_PIXELFORMAT_RGB888, 77},  {NUV_PIXELFORMAT_BGR24, 200},   {NUV_PIXELFORMAT_RGB444, 150},
};

// Twelve cases times seven placements make 84 tests.
INSTANTIATE_TEST_SUITE_P(Formats, ColorKeyRleTest,
                         ::testing::Combine(::testing::ValuesIn(kColorKeyCases),
                                            ::testing::Range(0, int(std::size(kClips)))),
                         rle_name);

// ---- per-pixel alpha ------------------------------------------------------

int floor_div(int x, int n) { return x >= 0 ? x / n : -((-x + n - 1) / n); }

// What the alpha encoding's blitter computes for one pixel: opaque pixels
// converted, translucent ones blended with their own alpha (8-bit rule
// dividing by 256 onto 32-bit pixels, 5-bit alpha onto 16-bit pixels).
uint32_t alpha_rle_pixel(const NUV_PixelFormat* sf, const NUV_PixelFormat* df, uint32_t s,
                         uint32_t d) {
    // Written apart from the reference blitter because the rounding differs near opaque: only
    // alpha 255 copies here, whereas the reference's 16-bit rule copies from 248 upwards. At alpha
    // 250, 31 over 0 gives 30 here and 31 there.
    uint8_t r, g, b, a;
    NUV_GetRGBA(s, sf, &r, &g, &b, &a);
    if (a == 0) return d;
    const int rgb[3] = {r, g, b};
    const uint32_t masks[3] = {df->r_mask, df->g_mask, df->b_mask};
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        // Position and width of the channel are read off its mask, which must be non-zero,
        // contiguous, at most eight bits wide and end below bit 31.
        int shift = 0, bits = 0;
        while (!(masks[c] >> shift & 1)) ++shift;
        while (masks[c] >> (shift + bits) & 1) ++bits;
        // The source is cut to the destination's width before blending. For five bits, 255 becomes
        // 31, and over 10 with alpha 128 that gives 10 + 21 * 16 / 32 = 20.
        int sv = rgb[c] >> (8 - bits), dv = int(d & masks[c]) >> shift;
        int v = a == 255 ? sv
                : df->bytes_per_pixel == 4 ? dv + floor_div((sv - dv) * a, 256)
                                           : dv + floor_div((sv - dv) * (a >> 3), 32);
        out |= uint32_t(v) << shift;
    }
    // The top byte is computed for every 4-byte destination, with or without an alpha mask. It can
    // fall slightly short of full: alpha 128 over 255 gives 128 + 126 = 254.
    if (df->bytes_per_pixel == 4)
        out |= uint32_t(a == 255 ? 255 : a + int(d >> 24) * (255 - a) / 256) << 24;
    return out;
}

using AlphaCase = std::tuple<uint32_t, uint32_t, int>;
// Each instance is a source format with alpha, a destination format and an index into kClips.
class AlphaRleTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaRleTest, EncodesClipsAndDecodes) {
    const auto [src_code, dst_code, clip_index] = GetParam();
    const Clip& clip = kClips[clip_index];
    std::mt19937 rng(src_code ^ dst_code ^ uint32_t(clip_index));
    SurfacePtr src = random_surface(src_code, kW, kH, rng);
    SurfacePtr dst = random_surface(dst_code, 320, 40, rng);
    ASSERT_TRUE(src && dst);
    const NUV_PixelFormat* sf = src->format;
    auto* sp = static_cast<uint8_t*>(src->pixels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t v;
            std::memcpy(&v, sp + y * src->pitch + 4 * x, 4);
            // Gives seven-pixel runs that cycle through transparent, opaque and random alpha,
            // moving on one step per row. Row 0 starts with a transparent run and row 1 with an
            // opaque one, so both kinds of row start occur, and rows from 20 on are entirely
            // transparent.
            const uint32_t pick = (x / 7 + y) % 3;
            uint32_t alpha = y >= 20 ? 0 : pick == 0 ? 0 : pick == 1 ? 255 : rng() % 256;
            v = (v & ~sf->a_mask) | ((alpha << sf->a_shift) & sf->a_mask);
            std::memcpy(sp + y * src->pitch + 4 * x, &v, 4);
        }
    // No colour key is set, so transparency comes from the pixels' own alpha.
    ASSERT_EQ(NUV_SetSurfaceRLE(src.get(), 1), 0);
    if (clip.clip.w) NUV_SetClipRect(dst.get(), &clip.clip);

    // Taken before the blit, since the pixels are about to be encoded.
    const std::vector<uint8_t> plain = pixels_of(src.get());
    std::vector<uint8_t> expected = pixels_of(dst.get());
    NUV_Rect srcrect = clip.src, dstrect = clip.dst;
    ASSERT_EQ(NUV_UpperBlit(src.get(), &srcrect, dst.get(), &dstrect), 0) << NUV_GetError();
    ASSERT_TRUE(src->flags & NUV_RLEACCEL);

    const int dbpp = dst->format->bytes_per_pixel;
    // Shifts the source start by however much clipping moved the destination start.
    const int sx = clip.src.x + dstrect.x - clip.dst.x, sy = clip.src.y + dstrect.y - clip.dst.y;
    for (int y = 0; y < dstrect.h; ++y)
        for (int x = 0; x < dstrect.w; ++x) {
            // d starts at zero because a 16-bit destination fills only two of its bytes.
            uint32_t s, d = 0;
            std::memcpy(&s, &plain[size_t((sy + y) * src->pitch + (sx + x) * 4)], 4);
            uint8_t* dp = &expected[size_t((dstrect.y + y) * dst->pitch + (dstrect.x + x) * dbpp)];
            std::memcpy(&d, dp, size_t(dbpp));
            uint32_t v = alpha_rle_pixel(sf, dst->format, s, d);
            std::memcpy(dp, &v, size_t(dbpp));
        }
    expect_same_pixels(dst.get(), expected);

    // With 32-bit destinations the encoding is lossless for visible pixels.
    ASSERT_EQ(NUV_LockSurface(src.get()), 0);
    // Only 32-bit destinations are checked, so nothing is asserted about what an encoding made for
    // 16-bit pixels gives back.
    if (dbpp == 4) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t before, after;
                std::memcpy(&before, &plain[size_t(y * src->pitch + 4 * x)], 4);
                std::memcpy(&after, static_cast<uint8_t*>(src->pixels) + y * src->pitch + 4 * x, 4);
                // Fully transparent pixels lose their colour and decode as zero in all four bytes.
                if ((before & sf->a_mask) == 0) before = 0;
                ASSERT_EQ(after, before) << "pixel " << x << ", " << y;
            }
    }
    NUV_UnlockSurface(src.get());
}

std::string alpha_name(const ::testing::TestParamInfo<AlphaCase>& info) {
    const auto [s, d, clip] = info.param;
    return format_short_name(s) + "_to_" + format_short_name(d) + "_" + kClips[clip].name;
}

// Three sources, six destinations and seven placements give 126 tests.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AlphaRleTest,
    ::testing::Combine(::testing::Values(NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_ABGR8888,
                                         NUV_PIXELFORMAT_RGBA8888),
                       ::testing::Values(NUV_PIXELFORMAT_RGB888, NUV_PIXELFORMAT_ARGB8888,
                                         NUV_PIXELFORMAT_BGR888, NUV_PIXELFORMAT_RGB565,
                                         NUV_PIXELFORMAT_BGR565, NUV_PIXELFORMAT_RGB555),
                       ::testing::Range(0, int(std::size(kClips)))),
    alpha_name);

// One encoded source onto several destinations, a destination freed in
// between, and two encoded sources onto one destination.
TEST(RleShared, SeveralDestinationsAndSources) {
    std::mt19937 rng(7);
    SurfacePtr a = random_surface(NUV_PIXELFORMAT_RGB565, 64, 32, rng);
    SurfacePtr b = random_surface(NUV_PIXELFORMAT_RGB565, 64, 32, rng);
    const uint32_t key_a = plant_key(a.get(), rng), key_b = plant_key(b.get(), rng);
    ASSERT_EQ(NUV_SetColorKey(a.get(), NUV_RLEACCEL, key_a), 0);
    ASSERT_EQ(NUV_SetColorKey(b.get(), NUV_RLEACCEL, key_b), 0);
    // The later expectations all start from these copies, because the sources stay encoded once
    // the first round has run.
    const std::vector<uint8_t> plain_a = pixels_of(a.get()), plain_b = pixels_of(b.get());

    // dst is taken by value, so the caller's pixels stay untouched and calls can be nested to
    // layer one source over another.
    auto expected_onto = [&](std::vector<uint8_t> dst, int pitch, const std::vector<uint8_t>& src,
                             int src_pitch, uint32_t key) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                uint16_t v;
                std::memcpy(&v, &src[size_t(y * src_pitch + 2 * x)], 2);
                if (v != key) std::memcpy(&dst[size_t(y * pitch + 2 * x)], &v, 2);
            }
        return dst;
    };
    // Each round uses new destinations while a and b carry on, so from the second round the
    // already encoded sources meet surfaces they have not seen.
    for (int round = 0; round < 3; ++round) {
        SurfacePtr d1 = random_surface(NUV_PIXELFORMAT_RGB565, 64, 32, rng);
        SurfacePtr d2 = random_surface(NUV_PIXELFORMAT_RGB565, 64, 32, rng);
        // The inner call applies a and the outer one b, the same order as the blits onto d1 below;
        // where both are opaque, b wins.
        auto want1 = expected_onto(expected_onto(pixels_of(d1.get()), d1->pitch, plain_a, a->pitch, key_a),
                                   d1->pitch, plain_b, b->pitch, key_b);
        auto want2 = expected_onto(pixels_of(d2.get()), d2->pitch, plain_a, a->pitch, key_a);
        ASSERT_EQ(NUV_UpperBlit(a.get(), nullptr, d1.get(), nullptr), 0);
        ASSERT_EQ(NUV_UpperBlit(a.get(), nullptr, d2.get(), nullptr), 0);
        ASSERT_EQ(NUV_UpperBlit(b.get(), nullptr, d1.get(), nullptr), 0);
        expect_same_pixels(d1.get(), want1);
        expect_same_pixels(d2.get(), want2);
        EXPECT_TRUE(a->flags & NUV_RLEACCEL);
        // d1 and d2 are freed here while a's mapping still names d2.
    }
    // Draws once more after every earlier destination is gone, so the source must map to a new
    // surface without relying on an old one.
    SurfacePtr last = random_surface(NUV_PIXELFORMAT_RGB565, 64, 32, rng);
    auto want = expected_onto(pixels_of(last.get()), last->pitch, plain_a, a->pitch, key_a);
    ASSERT_EQ(NUV_UpperBlit(a.get(), nullptr, last.get(), nullptr), 0);
    expect_same_pixels(last.get(), want);
}

// Falling back to an ordinary blitter must still succeed, so each blit is checked for a zero
// return as well as for the flag.
TEST(RleRefusal, SettingsThatCannotBeEncoded) {
    std::mt19937 rng(3);
    SurfacePtr src = random_surface(NUV_PIXELFORMAT_ARGB8888, 16, 8, rng);
    SurfacePtr dst = random_surface(NUV_PIXELFORMAT_ARGB4444, 16, 8, rng);
    // Asked for once only: the refusals below must not cancel the request, since the last blit is
    // expected to encode without a second call.
    ASSERT_EQ(NUV_SetSurfaceRLE(src.get(), 1), 0);
    // Blending onto 4444 has no alpha encoding: an ordinary blitter runs.
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0);
    EXPECT_FALSE(src->flags & NUV_RLEACCEL);
    // Colour modulation is refused too.
    SurfacePtr dst32 = random_surface(NUV_PIXELFORMAT_RGB888, 16, 8, rng);
    NUV_SetSurfaceColorMod(src.get(), 10, 20, 30);
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst32.get(), nullptr), 0);
    EXPECT_FALSE(src->flags & NUV_RLEACCEL);
    // Full modulation values change nothing, which removes the obstacle to encoding.
    NUV_SetSurfaceColorMod(src.get(), 255, 255, 255);
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst32.get(), nullptr), 0);
    EXPECT_TRUE(src->flags & NUV_RLEACCEL);
}

}  // namespace
}  // namespace nuv::test

namespace nuv::test {
namespace {

// Changing the key of an encoded surface must not change its pixels.
TEST(RleDecode, UsesTheKeyTheEncodingWasMadeFor) {
    std::mt19937 rng(11);
    SurfacePtr src = random_surface(NUV_PIXELFORMAT_RGB565, 32, 8, rng);
    SurfacePtr dst = random_surface(NUV_PIXELFORMAT_RGB565, 32, 8, rng);
    // The key is in place before the plain copy is taken, so the copy already holds the key pixels
    // that decoding must restore.
    const uint32_t key = plant_key(src.get(), rng);
    ASSERT_EQ(NUV_SetColorKey(src.get(), NUV_RLEACCEL, key), 0);
    const std::vector<uint8_t> plain = pixels_of(src.get());
    // This blit is what encodes the source; the surface is still encoded when the key changes
    // below.
    ASSERT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), 0);
    ASSERT_TRUE(src->flags & NUV_RLEACCEL);
    // The XOR with a non-zero constant guarantees a different key. Filling transparent pixels with
    // it on decoding would make the rows below differ.
    ASSERT_EQ(NUV_SetColorKey(src.get(), NUV_RLEACCEL, key ^ 0x1234), 0);
    ASSERT_EQ(NUV_LockSurface(src.get()), 0);
    const std::vector<uint8_t> decoded = pixels_of(src.get());
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(&decoded[size_t(y * src->pitch)], &plain[size_t(y * src->pitch)], 64))
            << "row " << y;
    NUV_UnlockSurface(src.get());
}

}  // namespace
}  // namespace nuv::test
