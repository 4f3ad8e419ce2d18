// The loader against independent decoders: files that ImageMagick and
// Pillow write, and hand-built files for what they cannot write, each
// decoded by us and by the tools that read it.
#include <gtest/gtest.h>

#include <random>

#include "bmp/bmp_support.h"

namespace bmptest {
namespace {

// Seeded random pixels with at most `colours` distinct values (0: any).
Rgba random_image(int w, int h, int colours, bool alpha, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::array<uint8_t, 4>> palette;
    for (int i = 0; i < colours; ++i) {
        palette.push_back({uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                           uint8_t(alpha ? rng() : 255)});
    }
    Rgba img{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        std::array<uint8_t, 4> c;
        if (colours) {
            c = palette[size_t(rng() % uint32_t(colours))];
        } else {
            c = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(alpha ? rng() : 255)};
        }
        img.px.insert(img.px.end(), c.begin(), c.end());
    }
    return img;
}

void write_pam(const std::string& path, const Rgba& img) {
    const std::string header = "P7\nWIDTH " + std::to_string(img.w) + "\nHEIGHT " +
                               std::to_string(img.h) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes data(header.begin(), header.end());
    data.insert(data.end(), img.px.begin(), img.px.end());
    write_file(path, data);
}

struct MagickCase {
    const char* name;
    int w, h;
    int colours;  // distinct colours in the source, 0 for any
    bool alpha;
    const char* args;  // options and output coder
    // What the file must turn out to be, so that the case covers its path.
    uint32_t header_bytes;
    int bits;
    uint32_t compression;
    bool lossless;  // the decode must equal the source exactly
};

const MagickCase kMagickCases[] = {
    {"truecolor24", 13, 7, 0, false, "-type TrueColor BMP3:", 40, 24, 0, true},
    {"palette8", 13, 7, 200, false, "-compress None -type Palette BMP3:", 40, 8, 0, true},
    {"palette8_rle", 31, 9, 60, false, "-compress RLE -type Palette BMP3:", 40, 8, 1, true},
    {"palette4", 13, 7, 16, false, "-type Palette BMP3:", 40, 4, 0, true},
    {"palette1", 17, 5, 2, false, "-type Palette BMP3:", 40, 1, 0, true},
    {"rgb565", 13, 7, 0, false, "-define bmp:subtype=RGB565 BMP:", 124, 16, 3, false},
    {"rgb555", 13, 7, 0, false, "-define bmp:subtype=RGB555 BMP:", 124, 16, 3, false},
    {"argb32_v5", 13, 7, 0, true, "BMP:", 124, 32, 3, true},
    {"os2_24", 13, 7, 0, false, "-type TrueColor BMP2:", 12, 24, 0, true},
    {"os2_8", 13, 7, 100, false, "-type Palette BMP2:", 12, 8, 0, true},
};

class MagickCorpus : public ::testing::TestWithParam<MagickCase> {};

TEST_P(MagickCorpus, LoadsWhatImageMagickWrote) {
    if (!have_magick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const MagickCase& c = GetParam();
    const uint32_t seed = 0xB0B0 + uint32_t(c.w * 31 + c.colours);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Rgba source = random_image(c.w, c.h, c.colours, c.alpha, seed);
    const std::string src = scratch_path(std::string(c.name) + ".pam");
    const std::string out = scratch_path(std::string(c.name) + ".bmp");
    write_pam(src, source);
    const std::string opaque = c.alpha ? "" : " -alpha off";
    ASSERT_EQ(0, run("convert '" + src + "'" + opaque + " +dither " + c.args + "'" + out + "'"));
    const Bytes file = read_file(out);
    ASSERT_GT(file.size(), 30u);
    ASSERT_EQ(c.header_bytes, get32(file, 14));
    if (c.header_bytes == 12) {
        ASSERT_EQ(c.bits, get16(file, 24));
    } else {
        ASSERT_EQ(c.bits, get16(file, 28));
        ASSERT_EQ(c.compression, get32(file, 30));
    }

    NUV_Surface* surface = load(file);
    ASSERT_NE(nullptr, surface) << NUV_GetError();
    EXPECT_EQ(c.bits < 8 ? 1 : c.bits / 8, surface->format->bytes_per_pixel);
    const Rgba ours = surface_rgba(surface);
    NUV_FreeSurface(surface);

    Rgba magick;
    std::string why;
    ASSERT_TRUE(magick_decode(out, magick, why)) << why;
    // 5- and 6-bit channels widen by bit replication here and by rounding
    // in ImageMagick, which differ by at most one.
    EXPECT_EQ("", compare(magick, ours, false, c.lossless ? 0 : 1));
    if (c.lossless) {
        EXPECT_EQ("", compare(source, ours));
    }
    Rgba pillow;
    if (have_pillow() && pillow_decode(out, pillow, why)) {
        EXPECT_EQ("", compare(pillow, ours, false, c.lossless ? 0 : 1))
            << "against Pillow";
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, MagickCorpus, ::testing::ValuesIn(kMagickCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PillowCase {
    const char* mode;
    int w, h;
    int bits;
};
const PillowCase kPillowCases[] = {
    {"1", 21, 6, 1}, {"L", 11, 5, 8}, {"P", 11, 5, 8}, {"RGB", 10, 7, 24}, {"RGBA", 9, 4, 32},
};

class PillowCorpus : public ::testing::TestWithParam<PillowCase> {};

TEST_P(PillowCorpus, LoadsWhatPillowWrote) {
    if (!have_pillow()) GTEST_SKIP() << "Pillow is not installed";
    const PillowCase& c = GetParam();
    const std::string out = scratch_path(std::string("pil_") + c.mode + ".bmp");
    ASSERT_EQ(0, run("/usr/bin/python3 '" + data_path("pil_tool.py") + "' encode " + c.mode + " " +
                     std::to_string(c.w) + " " + std::to_string(c.h) + " 7 '" + out + "'"));
    const Bytes file = read_file(out);
    ASSERT_EQ(c.bits, get16(file, 28));
    NUV_Surface* surface = load(file);
    ASSERT_NE(nullptr, surface) << NUV_GetError();
    const Rgba ours = surface_rgba(surface);
    NUV_FreeSurface(surface);
    Rgba pillow;
    std::string why;
    ASSERT_TRUE(pillow_decode(out, pillow, why)) << why;
    // Pillow ignores the fourth byte of plain 32-bit files; we keep it when
    // any pixel uses it, so only the colours compare.
    EXPECT_EQ("", compare(pillow, ours, c.bits == 32));
}

INSTANTIATE_TEST_SUITE_P(Bmp, PillowCorpus, ::testing::ValuesIn(kPillowCases),
                         [](const auto& info) { return std::string("mode_") + info.param.mode; });

}  // namespace
}  // namespace bmptest
