// Hand-built files for what the tools do not write: run-length data with
// deltas and line ends, core and OS/2 headers, top-down rows, short and
// implied palettes, bit-field masks. Each case knows the pixels it meant
// to store; the tools that read the file must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "bmp/bmp_support.h"

namespace bmptest {
namespace {

using Palette = std::vector<std::array<uint8_t, 3>>;
using Grid = std::vector<Bytes>;  // rows of values, top row first

struct Built {
    Bytes file;
    Rgba expected;
};

Palette random_palette(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    Palette p;
    for (int i = 0; i < n; ++i) p.push_back({uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
    return p;
}

Grid random_grid(int w, int h, int below, uint32_t seed) {
    std::mt19937 rng(seed);
    Grid g(size_t(h), Bytes(size_t(w), 0));
    for (Bytes& row : g) {
        for (uint8_t& v : row) v = uint8_t(rng() % uint32_t(below));
    }
    return g;
}

Grid bottom_up(Grid g) { return Grid(g.rbegin(), g.rend()); }

Rgba indexed_rgba(const Grid& g, const Palette& p) {
    Rgba out{int(g[0].size()), int(g.size()), {}};
    for (const Bytes& row : g) {
        for (uint8_t v : row) out.px.insert(out.px.end(), {p[v][0], p[v][1], p[v][2], 255});
    }
    return out;
}

Built palettized(int bits, int w, int h, int stored_colours, uint32_t colours_used,
                 bool top_down, uint32_t seed) {
    const Palette pal = random_palette(stored_colours, seed);
    const Grid g = random_grid(w, h, stored_colours, seed + 1);
    InfoBmp b;
    b.width = w;
    b.height = top_down ? -h : h;
    b.bits = uint16_t(bits);
    b.colours_used = colours_used;
    b.palette = pal;
    b.pixel_data = pack_rows(top_down ? g : bottom_up(g), bits);
    return {build(b), indexed_rgba(g, pal)};
}

// Random direct-colour pixels through masks; each channel widens as the
// library does (floor of v * 255 / max), alpha 255 without an alpha mask.
Built masked(int bits, int w, int h, uint32_t header_bytes, uint32_t compression,
             std::vector<uint32_t> masks, uint32_t seed) {
    std::mt19937 rng(seed);
    Grid rows;
    Rgba expected{w, h, {}};
    for (int y = 0; y < h; ++y) {
        Bytes row;
        for (int x = 0; x < w; ++x) {
            uint32_t v = rng();
            if (bits == 16) v &= 0xFFFF;
            for (int i = 0; i < bits / 8; ++i) row.push_back(uint8_t(v >> (8 * i)));
            for (size_t c = 0; c < 4; ++c) {
                const uint32_t m = c < masks.size() ? masks[c] : 0;
                if (!m) {
                    expected.px.push_back(255);
                    continue;
                }
                int shift = 0;
                while (!((m >> shift) & 1)) ++shift;
                const uint32_t max = m >> shift;
                expected.px.push_back(uint8_t(((v & m) >> shift) * 255 / max));
            }
        }
        rows.push_back(row);
    }
    InfoBmp b;
    b.width = w;
    b.height = h;
    b.bits = uint16_t(bits);
    b.compression = compression;
    b.header_bytes = header_bytes;
    if (compression == 3) b.masks = masks;
    b.pixel_data = pad_rows(bottom_up(rows));
    return {build(b), expected};
}

Built rle8() {
    const Palette pal = random_palette(6, 81);
    InfoBmp b;
    b.width = 7;
    b.height = 5;
    b.compression = 1;
    b.colours_used = 6;
    b.palette = pal;
    b.pixel_data = {
        3, 1, 0, 3, 2, 3, 4, 0, 1, 5, 0, 0,  // bottom row: run, odd absolute run, run
        0, 2, 2, 1,                          // delta: two right, one up
        2, 4, 0, 0,                          // run from x = 2, line end
        7, 2, 0, 0,                          // full row
        0, 4, 5, 4, 3, 2, 0, 0, 0, 1,        // even absolute run, line end, end of bitmap
    };
    const Grid g = {{5, 4, 3, 2, 0, 0, 0},
                    {2, 2, 2, 2, 2, 2, 2},
                    {0, 0, 4, 4, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0},
                    {1, 1, 1, 2, 3, 4, 5}};
    return {build(b), indexed_rgba(g, pal)};
}

Built rle4() {
    const Palette pal = random_palette(16, 82);
    InfoBmp b;
    b.width = 8;
    b.height = 4;
    b.bits = 4;
    b.compression = 2;
    b.colours_used = 16;
    b.palette = pal;
    b.pixel_data = {
        5, 0x12, 0, 3, 0x34, 0x50, 0, 0,  // odd run, absolute run in two bytes
        0, 2, 3, 1,                       // delta: three right, one up
        2, 0x67, 0, 0,                    // run at x = 3
        0, 5, 0x89, 0xAB, 0xC0, 0,        // absolute run in three bytes, padded
        3, 0xDE, 0, 1,                    // odd run, end of bitmap
    };
    const Grid g = {{8, 9, 10, 11, 12, 13, 14, 13},
                    {0, 0, 0, 6, 7, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {1, 2, 1, 2, 1, 3, 4, 5}};
    return {build(b), indexed_rgba(g, pal)};
}

// Core headers have no colours-used field: 8-bit ones hold 256 entries.
Built core8() {
    const Palette pal = random_palette(256, 83);
    const Grid g = random_grid(5, 3, 256, 84);
    return {build_core(5, 3, 8, pal, pack_rows(bottom_up(g), 8)), indexed_rgba(g, pal)};
}

Built core24() {
    const Grid g = random_grid(9, 2, 256, 85);  // three pixels a row, B G R
    Rgba expected{3, 2, {}};
    for (const Bytes& row : g) {
        for (int x = 0; x < 3; ++x) {
            expected.px.insert(expected.px.end(), {row[size_t(3 * x + 2)], row[size_t(3 * x + 1)],
                                                   row[size_t(3 * x)], 255});
        }
    }
    return {build_core(3, 2, 24, {}, pad_rows(bottom_up(g))), expected};
}

Built top_down24() {
    Built b = masked(24, 3, 3, 40, 0, {0xFF0000, 0x00FF00, 0x0000FF}, 86);
    // The same stored rows read top-down: flip the expectation instead.
    InfoBmp info;
    info.width = 3;
    info.height = -3;
    info.bits = 24;
    info.pixel_data.assign(b.file.begin() + 54, b.file.end());
    Rgba flipped = b.expected;
    for (int y = 0; y < 3; ++y) {
        std::copy_n(b.expected.px.begin() + (2 - y) * 12, 12, flipped.px.begin() + y * 12);
    }
    return {build(info), flipped};
}

Built v2_bitfields_in_header(uint32_t header_bytes, std::vector<uint32_t> masks, uint32_t seed) {
    return masked(32, 5, 3, header_bytes, 3, masks, seed);
}

Built os2_v2_header() {
    Built b = palettized(8, 6, 3, 20, 20, false, 87);
    // Same fields at the start; the 24 bytes beyond them are OS/2's own.
    InfoBmp info;
    info.width = 6;
    info.height = 3;
    info.colours_used = 20;
    info.header_bytes = 64;
    info.palette = random_palette(20, 87);
    info.pixel_data.assign(b.file.begin() + 54 + 80, b.file.end());
    return {build(info), b.expected};
}

// A plain 32-bit file: alpha all 0 loads opaque, any other alpha stays.
Built plain32(bool with_alpha) {
    Built b = masked(32, 4, 3, 40, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}, 88);
    for (size_t i = 54; i < b.file.size(); i += 4) {
        b.file[i + 3] = with_alpha ? uint8_t(i * 7) : 0;
    }
    for (size_t p = 0; p < b.expected.px.size(); p += 4) {
        // Stored rows are bottom-up; find this pixel's stored alpha.
        const size_t pixel = p / 4, x = pixel % 4, y = pixel / 4;
        const size_t stored = 54 + ((2 - y) * 4 + x) * 4 + 3;
        b.expected.px[p + 3] = with_alpha ? b.file[stored] : 255;
    }
    return b;
}

enum Tools : unsigned { kNone = 0, kPillow = 1, kMagick = 2 };

struct HandCase {
    const char* name;
    std::function<Built()> make;
    unsigned tools;       // decoders that read this file as written
    bool tools_rgb_only;  // they ignore its alpha
    // Channels narrower than 8 bits widen by a formula or by bit
    // replication depending on the path, at most one apart.
    int tolerance = 0;
};

// Pillow's run-length decoder reads four bytes for a delta and drops the
// last pixel of odd absolute 4-bit runs, so it is no judge of those.
const HandCase kHandCases[] = {
    {"rle8_delta_eol", rle8, kMagick, false},
    {"rle4_delta_eol", rle4, kMagick, false},
    {"core8", core8, kPillow | kMagick, false},
    {"core24", core24, kPillow | kMagick, false},
    {"bottom_up24_w3", [] { return masked(24, 3, 3, 40, 0, {0xFF0000, 0xFF00, 0xFF}, 86); },
     kPillow | kMagick, false},
    {"top_down24", top_down24, kPillow | kMagick, false},
    {"top_down8", [] { return palettized(8, 5, 2, 3, 3, true, 89); }, kPillow | kMagick, false},
    {"short_palette8", [] { return palettized(8, 6, 2, 16, 16, false, 90); }, kPillow | kMagick,
     false},
    // Colours-used 0: the file holds 2^bits entries and the pixels follow.
    {"used0_1bit", [] { return palettized(1, 10, 2, 2, 0, false, 91); }, kPillow | kMagick, false},
    {"used0_2bit", [] { return palettized(2, 5, 3, 4, 0, false, 92); }, kNone, false},
    {"used0_4bit", [] { return palettized(4, 5, 3, 16, 0, false, 93); }, kPillow | kMagick, false},
    {"used0_4bit_top_down", [] { return palettized(4, 7, 3, 16, 0, true, 94); }, kPillow, false},
    {"bitfields565_40",
     [] { return masked(16, 5, 3, 40, 3, {0xF800, 0x07E0, 0x001F}, 95); },
     kPillow | kMagick, false, 1},
    {"bitfields4444_56",
     [] { return masked(16, 5, 3, 56, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 96); }, kNone, false,
     1},
    {"bitfields_rgba32_56",
     [] { return v2_bitfields_in_header(56, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 97); },
     kNone, false},
    {"bitfields_argb32_108",
     [] { return v2_bitfields_in_header(108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 98); },
     kPillow | kMagick, false},
    // ImageMagick takes this header's palette entries for 3-byte ones.
    {"os2_v2_64", os2_v2_header, kPillow, false},
    {"plain32_alpha_zero", [] { return plain32(false); }, kPillow, false},
    {"plain32_alpha_kept", [] { return plain32(true); }, kPillow, true},
};

class HandBuilt : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandBuilt, LoadsTheStoredPixels) {
    const HandCase& c = GetParam();
    const Built b = c.make();
    NUV_Surface* surface = load(b.file);
    ASSERT_NE(nullptr, surface) << NUV_GetError();
    const Rgba ours = surface_rgba(surface);
    NUV_FreeSurface(surface);
    EXPECT_EQ("", compare(b.expected, ours, false, c.tolerance));

    const std::string path = scratch_path(std::string("hand_") + c.name + ".bmp");
    write_file(path, b.file);
    std::string why;
    if ((c.tools & kPillow) && have_pillow()) {
        Rgba pillow;
        ASSERT_TRUE(pillow_decode(path, pillow, why)) << why;
        EXPECT_EQ("", compare(pillow, ours, c.tools_rgb_only, 1)) << "against Pillow";
    }
    if ((c.tools & kMagick) && have_magick()) {
        Rgba magick;
        ASSERT_TRUE(magick_decode(path, magick, why)) << why;
        EXPECT_EQ("", compare(magick, ours, c.tools_rgb_only, 1)) << "against ImageMagick";
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, HandBuilt, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 1-bit file with colours-used 0 holds two palette entries followed by
// its pixels: the surface is 8-bit with a 256-entry palette whose first two
// entries are the file's, and the pixel bytes are not taken for colours.
TEST(BmpLoad, OneBitImageWithImpliedPalette) {
    const Palette pal = {{10, 20, 30}, {200, 150, 100}};
    const Grid g = {{0, 1, 1, 0, 1, 0, 0, 1, 1, 1}, {1, 0, 0, 0, 0, 1, 1, 0, 1, 0}};
    InfoBmp b;
    b.width = 10;
    b.height = 2;
    b.bits = 1;
    b.palette = pal;
    b.pixel_data = pack_rows(bottom_up(g), 1);
    NUV_Surface* surface = load(build(b));
    ASSERT_NE(nullptr, surface) << NUV_GetError();
    EXPECT_EQ(uint32_t(NUV_PIXELFORMAT_INDEX8), surface->format->format);
    const NUV_Palette* p = surface->format->palette;
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(256, p->ncolors);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pal[size_t(i)][0], p->colors[i].r);
        EXPECT_EQ(pal[size_t(i)][1], p->colors[i].g);
        EXPECT_EQ(pal[size_t(i)][2], p->colors[i].b);
        EXPECT_EQ(255, p->colors[i].a);
    }
    // Entry 2 would be the first pixel row had 256 entries been read.
    EXPECT_EQ(255, p->colors[2].r);
    EXPECT_EQ(255, p->colors[2].g);
    for (int y = 0; y < 2; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        EXPECT_EQ(g[size_t(y)], Bytes(row, row + 10)) << "row " << y;
    }
    NUV_FreeSurface(surface);
}

}  // namespace
}  // namespace bmptest
