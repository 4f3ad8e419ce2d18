// Broken and hostile files: each fails with its message and leaves the
// stream where loading began, or loads the documented partial image; none
// reads or writes outside its buffers (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "bmp/bmp_support.h"

namespace bmptest {
namespace {

// Makes a file with a 40-byte header and passes every field on unchecked, so impossible sizes and
// depths reach the loader. The declared colour count and the stored entries are separate
// arguments. Palette values wrap at 256: entry 9 has blue 270 - 256 = 14.
Bytes info_file(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t used,
                int palette_entries, Bytes pixels) {
    InfoBmp b;
    b.width = w;
    b.height = h;
    b.bits = bits;
    b.compression = compression;
    b.colours_used = used;
    for (int i = 0; i < palette_entries; ++i) {
        b.palette.push_back({uint8_t(i * 10), uint8_t(i * 20), uint8_t(i * 30)});
    }
    b.pixel_data = std::move(pixels);
    return build(b);
}

// Patches one little-endian field in a copy of a finished file. The cases use offset 10 for the
// start of the pixel data and 14 for the info header's size.
Bytes with32(Bytes file, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file.at(offset + size_t(i)) = uint8_t(value >> (8 * i));
    return file;
}

// Row lengths round up to 4 bytes: width 5 needs 15, stored as 16, so a 5x4 image has 64 pixel
// bytes.
Bytes rgb24(int w, int h) { return info_file(w, h, 24, 0, 0, 0, Bytes(size_t(h) * ((size_t(w) * 3 + 3) & ~size_t(3)), 7)); }

// The file is made by a function, so it is built when its test runs rather than with the table.
// The name becomes part of the test's name and must be unique, with only letters, digits and
// underscores.
struct BadCase {
    const char* name;
    std::function<Bytes()> make;
    const char* error;
};

// Most cases change one thing in an otherwise regular file. The cut ones end inside a known part:
// 10 bytes is within the 14-byte file header, 30 within the info header, 22 within the core header
// that ends at 26, and pixels_cut keeps 98 of 118 bytes. The palette cases each store one index
// beyond the declared colours, such as 5 in the byte 0x50 with 3 colours, and do so through plain
// rows, runs and absolute runs, each of which has to check its indexes.
const BadCase kBadCases[] = {
    {"empty", [] { return Bytes{}; }, "Error reading from datastream"},
    {"one_byte", [] { return Bytes{'B'}; }, "Error reading from datastream"},
    {"not_bm", [] { Bytes f = rgb24(2, 2); f[1] = 'A'; return f; }, "File is not a Windows BMP file"},
    {"file_header_cut", [] { Bytes f = rgb24(2, 2); f.resize(10); return f; },
     "Error reading from datastream"},
    {"info_header_cut", [] { Bytes f = rgb24(2, 2); f.resize(30); return f; },
     "Error reading from datastream"},
    {"core_header_cut",
     [] { Bytes f = build_core(2, 2, 24, {}, Bytes(16, 1)); f.resize(22); return f; },
     "Error reading from datastream"},
    {"header_size_20", [] { return with32(rgb24(2, 2), 14, 20); },
     "BMP file with bad dimensions (0x0)"},
    {"width_0", [] { return rgb24(0, 3); }, "BMP file with bad dimensions (0x3)"},
    {"width_negative", [] { return info_file(-5, 3, 24, 0, 0, 0, Bytes(48, 0)); },
     "BMP file with bad dimensions (-5x3)"},
    {"height_0", [] { return info_file(3, 0, 24, 0, 0, 0, Bytes(12, 0)); },
     "BMP file with bad dimensions (3x0)"},
    {"height_most_negative", [] { return info_file(3, INT_MIN, 24, 0, 0, 0, Bytes(12, 0)); },
     "BMP file with bad dimensions (3x-2147483648)"},
    {"bits_3", [] { return info_file(3, 3, 3, 0, 0, 8, Bytes(12, 0)); },
     "3-bpp BMP images are not supported"},
    {"bits_0", [] { return info_file(3, 3, 0, 0, 0, 0, Bytes(12, 0)); },
     "0-bpp BMP images are not supported"},
    {"rle8_on_24_bits", [] { return info_file(3, 3, 24, 1, 0, 0, Bytes{0, 1}); },
     "Run-length encoded 24-bpp BMP images are not supported"},
    {"huge_dimensions", [] { return info_file(INT_MAX, INT_MAX, 32, 0, 0, 0, Bytes(64, 0)); },
     "Error reading from datastream"},
    // Big enough to matter, small enough to allocate: refused before the
    // rows are filled because the stream is known to be too short.
    {"large_image_tiny_file", [] { return info_file(20000, 20000, 8, 0, 0, 256, Bytes(64, 0)); },
     "Error reading from datastream"},
    {"data_offset_past_end", [] { return with32(rgb24(2, 2), 10, 100000); },
     "Error reading from datastream"},
    {"pixels_cut", [] { Bytes f = rgb24(5, 4); f.resize(f.size() - 20); return f; },
     "Error reading from datastream"},
    {"index_out_of_palette8",
     [] { return info_file(4, 1, 8, 0, 16, 16, Bytes{1, 2, 20, 3}); },
     "A BMP image contains a pixel with a color out of the palette"},
    {"index_out_of_palette4",
     [] { return info_file(4, 1, 4, 0, 3, 3, Bytes{0x12, 0x50, 0, 0}); },
     "A BMP image contains a pixel with a color out of the palette"},
    {"index_out_of_palette_rle8",
     [] { return info_file(4, 1, 8, 1, 4, 4, Bytes{2, 9, 0, 1}); },
     "A BMP image contains a pixel with a color out of the palette"},
    {"index_out_of_palette_rle4_absolute",
     [] { return info_file(4, 1, 4, 2, 6, 6, Bytes{0, 3, 0x12, 0x70, 0, 1}); },
     "A BMP image contains a pixel with a color out of the palette"},
    {"rle_without_end", [] { return info_file(4, 2, 8, 1, 4, 4, Bytes{2, 1, 0, 0, 2, 2}); },
     "Error reading from datastream"},
    {"rle_absolute_run_cut", [] { return info_file(4, 2, 8, 1, 4, 4, Bytes{0, 4, 1, 2}); },
     "Error reading from datastream"},
    {"rle_delta_cut", [] { return info_file(4, 2, 8, 1, 4, 4, Bytes{0, 2, 1}); },
     "Error reading from datastream"},
};

class BadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFile, FailsWithItsMessageAndRewinds) {
    const BadCase& c = GetParam();
    // The file sits after a few unrelated bytes, where the stream starts.
    Bytes data(5, 0xEE);
    const Bytes file = c.make();
    data.insert(data.end(), file.begin(), file.end());
    NUV_RWops* rw = NUV_RWFromConstMem(data.data(), int(data.size()));
    // Starting at 5 tells a return to the starting position apart from a return to the beginning
    // of the stream, which would give 0.
    ASSERT_EQ(5, NUV_RWseek(rw, 5, NUV_RW_SEEK_SET));
    // The 0 leaves the stream open, since its position is still needed after the failure.
    NUV_Surface* surface = NUV_LoadBMP_RW(rw, 0);
    EXPECT_EQ(nullptr, surface);
    // Frees the surface if a load unexpectedly succeeds, as the expectation above does not stop
    // the test.
    NUV_FreeSurface(surface);
    EXPECT_STREQ(c.error, NUV_GetError());
    EXPECT_EQ(5, NUV_RWtell(rw));
    NUV_RWclose(rw);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BadFile, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpLoadArguments, NullStreamAndClosing) {
    EXPECT_EQ(nullptr, NUV_LoadBMP_RW(nullptr, 1));
    EXPECT_STREQ("Parameter 'src' is invalid", NUV_GetError());
    // freesrc closes on failure as on success; a leak shows in the count.
    const int before = NUV_GetNumAllocations();
    const Bytes bad{'B', 'M', 1};
    EXPECT_EQ(nullptr, NUV_LoadBMP_RW(NUV_RWFromConstMem(bad.data(), int(bad.size())), 1));
    EXPECT_EQ(before, NUV_GetNumAllocations());
}

// A stream that cannot tell its size gets no early check: dimensions too
// large to allocate fail as such.
TEST(BmpLoadArguments, HugeDimensionsOnStreamOfUnknownSize) {
    // The same file as huge_dimensions in the table, which fails there with a read error. At 4
    // bytes a pixel the image needs just under 2^64 bytes, so no allocation can succeed.
    const Bytes file = info_file(INT_MAX, INT_MAX, 32, 0, 0, 0, Bytes(64, 0));
    NUV_RWops* rw = NUV_RWFromConstMem(file.data(), int(file.size()));
    // Replaces only the size callback; -1 stands for a size that is not known, and reading and
    // seeking work as before.
    rw->size = [](NUV_RWops*) -> int64_t { return -1; };
    EXPECT_EQ(nullptr, NUV_LoadBMP_RW(rw, 1));
    EXPECT_STREQ("Out of memory", NUV_GetError());
}

// Run-length pixels outside a row or above the image are dropped; they
// never spill into the neighbouring row.
struct PartialCase {
    const char* name;
    int w, h;
    // Also selects the encoding: 8 is loaded as compression 1, and 4 as compression 2.
    uint16_t bits;
    // Pairs of count and value; a count of 0 introduces a line end (0), the end of the bitmap (1),
    // a delta (2) or an absolute run of 3 or more values.
    Bytes data;
    std::vector<Bytes> rows;  // expected indexes, top row first
};

// Stored rows run from the bottom up, so the first row of data is the last one expected. In
// rle8_run_past_row, the pair 10, 1 fills the 4 pixels of the bottom row and drops six; after the
// line end, 2, 2 sets two pixels of the top row. In rle4_runs_past_row, 7, 0x12 alternates 1 and 2
// and keeps 1, 2, 1, then the absolute run 3, 4, 5, 6, 7 keeps its first three. The delta case
// moves 200 right, then 9 up, and both following runs vanish.
const PartialCase kPartialCases[] = {
    {"rle8_run_past_row", 4, 2, 8, {10, 1, 0, 0, 2, 2, 0, 1}, {{2, 2, 0, 0}, {1, 1, 1, 1}}},
    {"rle8_absolute_past_row", 3, 2, 8, {0, 5, 1, 2, 3, 1, 2, 0, 0, 0, 1, 3, 0, 1},
     {{3, 0, 0}, {1, 2, 3}}},
    {"rle8_delta_past_row_and_top", 3, 2, 8, {0, 2, 200, 0, 1, 1, 0, 2, 0, 9, 2, 2, 0, 1},
     {{0, 0, 0}, {0, 0, 0}}},
    {"rle8_lines_past_top", 2, 1, 8, {2, 1, 0, 0, 0, 0, 2, 3, 0, 0, 0, 1}, {{1, 1}}},
    {"rle4_runs_past_row", 3, 2, 4, {7, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1},
     {{3, 4, 5}, {1, 2, 1}}},
};

class PartialImage : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialImage, DropsPixelsOutsideTheImage) {
    const PartialCase& c = GetParam();
    // Eight colours cover each index in the table, dropped ones included, so an index outside the
    // palette cannot be what decides the result.
    const Bytes file = info_file(c.w, c.h, c.bits, c.bits == 8 ? 1 : 2, 8, 8, c.data);
    NUV_Surface* surface = load(file);
    ASSERT_NE(nullptr, surface) << NUV_GetError();
    for (int y = 0; y < c.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        // Compares one byte per pixel, for 4-bit files too, because they load into 8-bit surfaces.
        // Pixels the data never reaches are expected to be 0.
        EXPECT_EQ(c.rows[size_t(y)], Bytes(row, row + c.w)) << "row " << y;
    }
    NUV_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Bmp, PartialImage, ::testing::ValuesIn(kPartialCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every prefix of a few files of different kinds: a surface or an error,
// and on error the stream back at its start.
TEST(BmpLoadTruncated, EveryPrefixFailsCleanly) {
    // Covers both run-length encodings, packed 1-bit rows with an implied palette, the 12-byte
    // core header and top-down 32-bit rows, so the cuts fall in differently laid out headers,
    // palettes and pixel data.
    std::vector<Bytes> files = {
        info_file(5, 3, 8, 1, 4, 4, {3, 1, 0, 2, 1, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}),
        info_file(5, 2, 4, 2, 16, 16, {5, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1}),
        info_file(5, 3, 1, 0, 0, 2, pack_rows({{1, 0, 1, 0, 1}, {0, 0, 1, 1, 0}, {1, 1, 1, 1, 1}}, 1)),
        build_core(3, 2, 24, {}, Bytes(24, 9)),
        info_file(3, -2, 32, 0, 0, 0, Bytes(24, 0x80)),
    };
    for (size_t f = 0; f < files.size(); ++f) {
        const Bytes& whole = files[f];
        // Goes from one byte to one short of the whole file: the 50-byte core file gives 49
        // prefixes. The empty file has its own case in the table above.
        for (size_t n = 1; n < whole.size(); ++n) {
            NUV_RWops* rw = NUV_RWFromConstMem(whole.data(), int(n));
            NUV_Surface* surface = NUV_LoadBMP_RW(rw, 0);
            // A cut file may still load, so success is accepted here; only a failure has to leave
            // a message and a rewound stream.
            if (!surface) {
                EXPECT_STRNE("", NUV_GetError()) << "file " << f << " cut at " << n;
                EXPECT_EQ(0, NUV_RWtell(rw)) << "file " << f << " cut at " << n;
            }
            NUV_FreeSurface(surface);
            // The loader was told not to close the stream, so each round closes its own whether
            // the load worked or not.
            NUV_RWclose(rw);
        }
    }
}

}  // namespace
}  // namespace bmptest
