// The saver: every kind of surface it accepts round-trips through our
// loader and reads the same in ImageMagick and Pillow; the header fields
// say what was written; refusals and stream failures are reported.
#include <gtest/gtest.h>

#include <random>

#include "NUV_hints.h"
#include "bmp/bmp_support.h"

namespace bmptest {
namespace {

// Builds the raw pixel value with the first byte in memory as the lowest, so the bytes 34 12 of a
// two-byte pixel give 0x1234. It steps by whole bytes, so the format needs at least one byte per
// pixel and formats that pack several pixels into a byte can't be read this way.
uint32_t read_pixel(const NUV_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch +
                       x * s->format->bytes_per_pixel;
    uint32_t v = 0;
    for (int i = 0; i < s->format->bytes_per_pixel; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// The pixels as NUV_GetRGBA reads them one by one, with the colour key
// made transparent: independent of the converters the saver uses.
Rgba reference_rgba(NUV_Surface* s) {
    uint32_t key = 0;
    // The key stays 0 when the surface has none, so this flag is needed: without it, pixels of
    // value 0 would turn transparent on unkeyed surfaces.
    const bool keyed = NUV_GetColorKey(s, &key) == 0;
    Rgba out{s->w, s->h, {}};
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const uint32_t v = read_pixel(s, x, y);
            uint8_t r, g, b, a;
            NUV_GetRGBA(v, s->format, &r, &g, &b, &a);
            // The key is matched against the raw value, not the colour. On a palettized surface a
            // second index with the same colour therefore stays opaque.
            out.px.insert(out.px.end(), {r, g, b, uint8_t(keyed && v == key ? 0 : a)});
        }
    }
    return out;
}

// The caller owns the surface and frees it. Null comes back if creation fails. The same format,
// size and seed give the same content, so a failure can be replayed.
NUV_Surface* random_surface(uint32_t format, int w, int h, uint32_t seed) {
    NUV_Surface* s = NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, format);
    if (!s) return nullptr;
    std::mt19937 rng(seed);
    auto* pixels = static_cast<uint8_t*>(s->pixels);
    // Covers the whole pitch, padding included, so a saver that copied source padding into the
    // file would leave junk there instead of zeros.
    for (int i = 0; i < s->pitch * s->h; ++i) pixels[i] = uint8_t(rng());
    if (s->format->palette) {
        NUV_Color colours[256];
        // Palette entries are opaque, so transparency in an indexed case can come only from the
        // colour key.
        for (NUV_Color& c : colours) c = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
        NUV_SetPaletteColors(s->format->palette, colours, 0, 256);
    }
    return s;
}

// One surface to save and the header the file must then carry. The test derives the palette size,
// pixel offset and file size from these fields.
struct SaveCase {
    const char* name;
    uint32_t format;
    bool colour_key;
    int bits;  // as written
    // 40 is the plain info header; 108 is the version 4 header, which has room for channel masks
    // including alpha.
    uint32_t header_bytes;
    // As stored in the file: 0 for uncompressed pixels, 3 for pixels described by masks.
    uint32_t compression;
};

// The rows pin down how the saver picks a layout. An indexed surface without a key stays at 8
// bits, other opaque surfaces become 24-bit, and alpha or a colour key forces 32 bits with masks,
// since the smaller layouts could not hold the transparency.
const SaveCase kSaveCases[] = {
    {"index8", NUV_PIXELFORMAT_INDEX8, false, 8, 40, 0},
    {"bgr24", NUV_PIXELFORMAT_BGR24, false, 24, 40, 0},
    {"rgb24", NUV_PIXELFORMAT_RGB24, false, 24, 40, 0},
    {"rgb565", NUV_PIXELFORMAT_RGB565, false, 24, 40, 0},
    {"rgb555", NUV_PIXELFORMAT_RGB555, false, 24, 40, 0},
    {"rgb888", NUV_PIXELFORMAT_RGB888, false, 24, 40, 0},
    {"bgr888", NUV_PIXELFORMAT_BGR888, false, 24, 40, 0},
    {"argb8888", NUV_PIXELFORMAT_ARGB8888, false, 32, 108, 3},
    {"abgr8888", NUV_PIXELFORMAT_ABGR8888, false, 32, 108, 3},
    {"rgba8888", NUV_PIXELFORMAT_RGBA8888, false, 32, 108, 3},
    {"argb4444", NUV_PIXELFORMAT_ARGB4444, false, 32, 108, 3},
    {"argb1555", NUV_PIXELFORMAT_ARGB1555, false, 32, 108, 3},
    {"index8_keyed", NUV_PIXELFORMAT_INDEX8, true, 32, 108, 3},
    {"rgb565_keyed", NUV_PIXELFORMAT_RGB565, true, 32, 108, 3},
    {"rgb888_keyed", NUV_PIXELFORMAT_RGB888, true, 32, 108, 3},
};

// Each table row runs as a test of its own, named after the row, so names must be unique and made
// of letters, digits and underscores.
class SaveRoundTrip : public ::testing::TestWithParam<SaveCase> {};

// Takes the expected pixels from the surface, saves it, checks the header arithmetic, then decodes
// the file with our loader and with whichever outside tools are installed.
TEST_P(SaveRoundTrip, LoadsBackTheSamePixels) {
    const SaveCase& c = GetParam();
    // Depends on the format alone, so index8 and index8_keyed start from the same pixels and
    // differ only in the key.
    const uint32_t seed = 0x5A7E + c.format % 1000;
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A width of 7 makes padding matter: 24-bit rows take 21 bytes and need 3 more, 8-bit rows
    // need 1, and 32-bit rows need none.
    NUV_Surface* surface = random_surface(c.format, 7, 5, seed);
    ASSERT_NE(nullptr, surface) << NUV_GetError();
    if (c.colour_key) {
        // A key that occurs: the first pixel's value.
        ASSERT_EQ(0, NUV_SetColorKey(surface, 1, read_pixel(surface, 0, 0)));
    }
    // Must come after the key is set, or the keyed pixels would be expected opaque, and before the
    // surface is freed.
    const Rgba want = reference_rgba(surface);
    Bytes file;
    ASSERT_EQ(0, save(surface, file)) << NUV_GetError();
    NUV_FreeSurface(surface);

    // 14 bytes of file header and 40 of info header are the least a file here can have. Stopping
    // on less keeps the field reads below inside the buffer.
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ('B', file[0]);
    EXPECT_EQ('M', file[1]);
    EXPECT_EQ(file.size(), get32(file, 2));
    EXPECT_EQ(c.header_bytes, get32(file, 14));
    EXPECT_EQ(c.bits, get16(file, 28));
    EXPECT_EQ(c.compression, get32(file, 30));
    // The saver writes all 256 entries of 4 bytes, even though 35 pixels can't use them all.
    const size_t palette_bytes = c.bits == 8 ? 256 * 4 : 0;
    // Pixels follow the headers and palette directly: 14 + 40 + 1024 = 1078 for index8, 54 for
    // 24-bit and 122 for 32-bit files.
    EXPECT_EQ(14 + c.header_bytes + palette_bytes, get32(file, 10));
    // Rounds a row up to a multiple of four: 21 becomes 24, 7 becomes 8 and 28 stays. A 24-bit
    // file is thus 54 + 5 * 24 = 174 bytes.
    const size_t row_bytes = (size_t(7) * size_t(c.bits / 8) + 3) & ~size_t(3);
    EXPECT_EQ(get32(file, 10) + 5 * row_bytes, file.size());

    // Channels narrower than 8 bits widen by v * 255 / max in NUV_GetRGBA
    // and by bit replication in some blit paths: at most one apart.
    const int tolerance = NUV_BYTESPERPIXEL(c.format) == 2 ? 1 : 0;
    NUV_Surface* loaded = load(file);
    ASSERT_NE(nullptr, loaded) << NUV_GetError();
    // Alpha is compared too, which is how the keyed cases prove that key pixels came back
    // transparent.
    EXPECT_EQ("", compare(want, surface_rgba(loaded), false, tolerance));
    NUV_FreeSurface(loaded);

    const std::string path = scratch_path(std::string("saved_") + c.name + ".bmp");
    write_file(path, file);
    std::string why;
    // The outside decoders guard against a saver and loader that share the same mistake. If a tool
    // is absent its check is left out and the test can still pass.
    if (have_magick()) {
        Rgba magick;
        ASSERT_TRUE(magick_decode(path, magick, why)) << why;
        EXPECT_EQ("", compare(want, magick, false, tolerance)) << "ImageMagick";
    }
    if (have_pillow()) {
        Rgba pillow;
        ASSERT_TRUE(pillow_decode(path, pillow, why)) << why;
        EXPECT_EQ("", compare(want, pillow, false, tolerance)) << "Pillow";
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, SaveRoundTrip, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the hint set, a surface with alpha gets the 40-byte header and no masks, in place of the
// 108-byte one that argb8888 gets in the table.
TEST(BmpSave, LegacyHintWritesPlain32BitFiles) {
    NUV_Surface* surface = random_surface(NUV_PIXELFORMAT_ARGB8888, 3, 2, 11);
    ASSERT_NE(nullptr, surface);
    const Rgba want = reference_rgba(surface);
    ASSERT_TRUE(NUV_SetHint("NUV_BMP_SAVE_LEGACY_FORMAT", "1"));
    Bytes file;
    const int status = save(surface, file);
    // The hint is global, so it is reset before the status is asserted. A failed ASSERT returns at
    // once and would otherwise leave the hint on for later tests.
    NUV_ResetHints();
    NUV_FreeSurface(surface);
    ASSERT_EQ(0, status) << NUV_GetError();
    EXPECT_EQ(40u, get32(file, 14));
    EXPECT_EQ(32, get16(file, 28));
    EXPECT_EQ(0u, get32(file, 30));
    // Four-byte pixels need no row padding, so the total is 54 + 24 = 78.
    EXPECT_EQ(54u + 3 * 4 * 2, file.size());
    // Random alpha is not all zero, so the loader keeps it.
    NUV_Surface* loaded = load(file);
    ASSERT_NE(nullptr, loaded) << NUV_GetError();
    EXPECT_EQ("", compare(want, surface_rgba(loaded)));
    NUV_FreeSurface(loaded);
}

TEST(BmpSave, Rgb565BecomesPaddedBgrRows) {
    NUV_Surface* surface = random_surface(NUV_PIXELFORMAT_RGB565, 5, 3, 12);
    ASSERT_NE(nullptr, surface);
    Bytes file;
    ASSERT_EQ(0, save(surface, file)) << NUV_GetError();
    NUV_FreeSurface(surface);
    EXPECT_EQ(54u + 3 * 16, file.size());  // 15 bytes of pixels, 1 of padding
    // The last byte of each 16-byte row is padding, at offsets 69, 85 and 101, and must be zero.
    for (size_t row = 0; row < 3; ++row) EXPECT_EQ(0, file[54 + row * 16 + 15]);
    NUV_Surface* loaded = load(file);
    ASSERT_NE(nullptr, loaded) << NUV_GetError();
    EXPECT_EQ(24, loaded->format->bits_per_pixel);
    // Red in the high byte of the pixel value means the bytes lie in the file as blue, green, red.
    EXPECT_EQ(0xFF0000u, loaded->format->r_mask);
    EXPECT_EQ(0x00FF00u, loaded->format->g_mask);
    EXPECT_EQ(0x0000FFu, loaded->format->b_mask);
    NUV_FreeSurface(loaded);
}

TEST(BmpSave, PalettizedDepthsBelow8AreRefused) {
    // The expected message starts with the depth of the format, so both depths must be reported as
    // themselves.
    for (uint32_t format : {NUV_PIXELFORMAT_INDEX1MSB, NUV_PIXELFORMAT_INDEX4MSB}) {
        NUV_Surface* surface = NUV_CreateRGBSurfaceWithFormat(0, 4, 4, 0, format);
        ASSERT_NE(nullptr, surface);
        Bytes file;
        EXPECT_EQ(-1, save(surface, file));
        const std::string want =
            std::to_string(NUV_BITSPERPIXEL(format)) + " bpp BMP files not supported";
        EXPECT_EQ(want, NUV_GetError());
        NUV_FreeSurface(surface);
    }
}

TEST(BmpSave, NullArguments) {
    NUV_Surface* surface = random_surface(NUV_PIXELFORMAT_RGB24, 2, 2, 13);
    // A marker text: it shows that a null stream makes the call fail without replacing the error.
    NUV_SetError("untouched");
    EXPECT_EQ(-1, NUV_SaveBMP_RW(surface, nullptr, 1));
    EXPECT_STREQ("untouched", NUV_GetError());
    NUV_FreeSurface(surface);
    // A null surface is refused and the stream still closed when asked.
    const int before = NUV_GetNumAllocations();
    uint8_t buffer[64];
    EXPECT_EQ(-1, NUV_SaveBMP_RW(nullptr, NUV_RWFromMem(buffer, sizeof buffer), 1));
    EXPECT_STREQ("Parameter 'surface' is invalid", NUV_GetError());
    EXPECT_EQ(before, NUV_GetNumAllocations());
}

// The full file needs 54 + 8 * 24 = 246 bytes but the stream holds 100, so the headers fit and the
// write fails among the pixels.
TEST(BmpSave, ShortStreamFailsAfterWritingWhatFits) {
    NUV_Surface* surface = random_surface(NUV_PIXELFORMAT_BGR24, 8, 8, 14);
    Bytes buffer(100, 0xAA);
    NUV_RWops* rw = NUV_RWFromMem(buffer.data(), int(buffer.size()));
    EXPECT_EQ(-1, NUV_SaveBMP_RW(surface, rw, 1));
    EXPECT_STRNE("", NUV_GetError());
    NUV_FreeSurface(surface);
    // The header fields are already final when the pixels fail, so the return value is the only
    // reliable sign that a file is complete.
    EXPECT_EQ('B', buffer[0]);
    EXPECT_EQ(40u, get32(buffer, 14));
    EXPECT_EQ(54u, get32(buffer, 10));
}

// Offsets in the file are relative to where the stream started.
TEST(BmpSave, FileMayStartInsideTheStream) {
    NUV_Surface* surface = random_surface(NUV_PIXELFORMAT_INDEX8, 3, 3, 15);
    const Rgba want = reference_rgba(surface);
    Bytes buffer(2000, 0);
    NUV_RWops* rw = NUV_RWFromMem(buffer.data(), int(buffer.size()));
    // Starting at 9 makes an absolute position differ from a file offset in every field checked
    // below.
    ASSERT_EQ(9, NUV_RWseek(rw, 9, NUV_RW_SEEK_SET));
    // The last argument 0 leaves the stream open, because the same stream is read back below.
    ASSERT_EQ(0, NUV_SaveBMP_RW(surface, rw, 0)) << NUV_GetError();
    const int64_t end = NUV_RWtell(rw);
    NUV_FreeSurface(surface);
    // The stored size leaves out the 9 bytes skipped: 14 + 40 + 1024 + 3 rows of 4 bytes = 1090,
    // with the stream ending at 1099.
    EXPECT_EQ(uint32_t(end - 9), get32(buffer, 9 + 2));
    EXPECT_EQ(14u + 40 + 1024, get32(buffer, 9 + 10));
    ASSERT_EQ(9, NUV_RWseek(rw, 9, NUV_RW_SEEK_SET));
    // Loading has to add the starting position to the stored pixel offset. The 1 hands the stream
    // over to be closed.
    NUV_Surface* loaded = NUV_LoadBMP_RW(rw, 1);
    ASSERT_NE(nullptr, loaded) << NUV_GetError();
    EXPECT_EQ("", compare(want, surface_rgba(loaded)));
    NUV_FreeSurface(loaded);
}

}  // namespace
}  // namespace bmptest
