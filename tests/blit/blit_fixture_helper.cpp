/*
 * Makes random surfaces for the blit tests and compares what a blit left with what was expected.
 * Pixels, palettes and keys are drawn from the caller's generator, so a seed repeats a case only
 * while the order of the calls stays the same. Planting a key rewrites source pixels and must come
 * before they are copied for the reference. The settings are read from the source's map, so they
 * are taken after the setters have run. Copies and comparisons cover the row padding as well as
 * the pixels.
 */
#include "blit_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "video/surface_internal.h"

namespace nuv::test {

// The count is repeated in the header, and both must change with the list: a larger number with no
// new entry would add a format of 0.
const uint32_t kAllFormats[31] = {
    NUV_PIXELFORMAT_INDEX1LSB,   NUV_PIXELFORMAT_INDEX1MSB, NUV_PIXELFORMAT_INDEX4LSB,
    NUV_PIXELFORMAT_INDEX4MSB,   NUV_PIXELFORMAT_INDEX8,    NUV_PIXELFORMAT_RGB332,
    NUV_PIXELFORMAT_RGB444,      NUV_PIXELFORMAT_RGB555,    NUV_PIXELFORMAT_RGB565,
    NUV_PIXELFORMAT_ARGB4444,    NUV_PIXELFORMAT_ARGB1555,  NUV_PIXELFORMAT_RGBA4444,
    NUV_PIXELFORMAT_RGBA5551,    NUV_PIXELFORMAT_BGR444,    NUV_PIXELFORMAT_BGR555,
    NUV_PIXELFORMAT_BGR565,      NUV_PIXELFORMAT_ABGR4444,  NUV_PIXELFORMAT_ABGR1555,
    NUV_PIXELFORMAT_BGRA4444,    NUV_PIXELFORMAT_BGRA5551,  NUV_PIXELFORMAT_RGB888,
    NUV_PIXELFORMAT_RGBX8888,    NUV_PIXELFORMAT_ARGB8888,  NUV_PIXELFORMAT_ARGB2101010,
    NUV_PIXELFORMAT_RGBA8888,    NUV_PIXELFORMAT_BGR888,    NUV_PIXELFORMAT_BGRX8888,
    NUV_PIXELFORMAT_ABGR8888,    NUV_PIXELFORMAT_BGRA8888,  NUV_PIXELFORMAT_RGB24,
    NUV_PIXELFORMAT_BGR24,
};

std::string format_short_name(uint32_t format) {
    std::string name = NUV_GetPixelFormatName(format);
    const std::string prefix = "NUV_PIXELFORMAT_";
    // Strips the prefix only at the start of the name, so NUV_PIXELFORMAT_RGB565 gives RGB565,
    // short enough for a test name.
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

SurfacePtr random_surface(uint32_t format, int w, int h, std::mt19937& rng) {
    SurfacePtr s(NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, format));
    // The null pointer goes back to the caller, who has to check it.
    if (!s) return s;
    auto* bytes = static_cast<uint8_t*>(s->pixels);
    // The pitch covers the padding after each row, so a blit that writes past a row's end changes
    // known bytes.
    for (int i = 0; i < s->h * s->pitch; ++i) bytes[i] = uint8_t(rng());
    if (NUV_Palette* pal = s->format->palette) {
        std::vector<NUV_Color> colors(size_t(pal->ncolors));
        for (NUV_Color& c : colors) {
            uint32_t v = rng();
            c = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        }
        NUV_SetPaletteColors(pal, colors.data(), 0, pal->ncolors);
    }
    return s;
}

uint32_t plant_key(NUV_Surface* s, std::mt19937& rng) {
    const int bpp = s->format->bytes_per_pixel;
    auto* bytes = static_cast<uint8_t*>(s->pixels);
    // Below 8 bits the key is a palette index, 0 to 15 for 4 bits. Random pixels hit so small a
    // range often enough without planting.
    if (s->format->bits_per_pixel < 8) return rng() % (1u << s->format->bits_per_pixel);
    auto at = [&](int x, int y) { return bytes + y * s->pitch + x * bpp; };
    const uint8_t* chosen = at(int(rng() % uint32_t(s->w)), int(rng() % uint32_t(s->h)));
    uint32_t key = 0;
    // Puts the key together lowest byte first: bytes 0x34, 0x12 give 0x1234. It is read before the
    // copies below, which may land on the chosen pixel and change its alpha.
    for (int i = 0; i < bpp; ++i) key |= uint32_t(chosen[i]) << (8 * i);
    for (int n = 0; n < s->w * s->h / 8; ++n) {
        uint8_t* p = at(int(rng() % uint32_t(s->w)), int(rng() % uint32_t(s->h)));
        // The target can be the chosen pixel itself, which memmove allows and memcpy does not.
        std::memmove(p, chosen, size_t(bpp));
        // Keys ignore alpha: vary it on some copies.
        if (s->format->a_mask && (n & 1)) {
            uint32_t v = 0;
            std::memcpy(&v, p, size_t(bpp));
            v ^= s->format->a_mask & rng();
            std::memcpy(p, &v, size_t(bpp));
        }
    }
    return key;
}

std::vector<uint8_t> pixels_of(NUV_Surface* s) {
    const auto* bytes = static_cast<const uint8_t*>(s->pixels);
    return std::vector<uint8_t>(bytes, bytes + size_t(s->h) * size_t(s->pitch));
}

RefSettings settings_of(NUV_Surface* src, NUV_Surface* dst) {
    const video::BlitParams& info = src->map->info;
    return {src->format, dst->format, info.flags, info.colorkey, info.r, info.g, info.b, info.a};
}

void expect_same_pixels(NUV_Surface* s, const std::vector<uint8_t>& expected) {
    const std::vector<uint8_t> actual = pixels_of(s);
    ASSERT_EQ(actual.size(), expected.size());
    const int bpp = s->format->bytes_per_pixel;
    int mismatches = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        // Only the first difference is described; the rest are counted, which keeps a wholly wrong
        // surface from flooding the log.
        if (mismatches++ == 0) {
            // With a pitch of 164 and 4-byte pixels, byte 334 is row 2, column (334 - 328) / 4 =
            // 1. An x at or beyond the width means the padding was written.
            const int y = int(i) / s->pitch, x = (int(i) % s->pitch) / bpp;
            uint32_t a = 0, e = 0;
            const size_t start = size_t(y) * size_t(s->pitch) + size_t(x) * size_t(bpp);
            for (int b = 0; b < bpp && start + size_t(b) < actual.size(); ++b) {
                a |= uint32_t(actual[start + size_t(b)]) << (8 * b);
                e |= uint32_t(expected[start + size_t(b)]) << (8 * b);
            }
            ADD_FAILURE() << "first difference at pixel (" << x << ", " << y << "): got 0x"
                          << std::hex << a << ", expected 0x" << e;
        }
    }
    EXPECT_EQ(mismatches, 0) << "differing bytes";
}

}  // namespace nuv::test
