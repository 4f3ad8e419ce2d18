// Helpers of the BMP tests: hand-built files, RGBA views of surfaces and
// of what Pillow or ImageMagick decode from the same bytes.
#ifndef NUV_TESTS_BMP_BMP_SUPPORT_H_
#define NUV_TESTS_BMP_BMP_SUPPORT_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "NUV_error.h"
#include "NUV_rwops.h"
#include "NUV_surface.h"

namespace bmptest {

using Bytes = std::vector<uint8_t>;

struct Rgba {
    int w = 0;
    int h = 0;
    Bytes px;  // r, g, b, a per pixel, top row first
};

// Fields of a hand-built file with a 40-byte or longer info header.
struct InfoBmp {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 8;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
    uint32_t header_bytes = 40;
    // Bit-field masks: inside the header when it has room (52 or more
    // bytes), else right after a 40-byte one.
    std::vector<uint32_t> masks;
    std::vector<std::array<uint8_t, 3>> palette;  // r, g, b
    Bytes pixel_data;                             // stored exactly as given
};
Bytes build(const InfoBmp& bmp);
// A file with the 12-byte core header and 3-byte palette entries.
Bytes build_core(uint16_t width, uint16_t height, uint16_t bits,
                 const std::vector<std::array<uint8_t, 3>>& palette, const Bytes& pixel_data);

// Rows of pixel values packed at bits per pixel (1, 2, 4 or 8), each row
// padded to 4 bytes, in the order given.
Bytes pack_rows(const std::vector<Bytes>& rows, int bits);
// Rows of raw bytes padded to 4 bytes, in the order given.
Bytes pad_rows(const std::vector<Bytes>& rows);

void put16(Bytes& out, uint16_t v);
void put32(Bytes& out, uint32_t v);
uint32_t get32(const Bytes& in, size_t offset);
uint16_t get16(const Bytes& in, size_t offset);

// Loads from a read-only memory stream; the stream is closed.
NUV_Surface* load(const Bytes& file);
// Saves into a growing buffer through a custom stream; -1 on failure.
int save(NUV_Surface* surface, Bytes& out);

Rgba surface_rgba(NUV_Surface* surface);

// Pixels as the independent decoders see them; false (with a message in
// `why`) when the tool is missing or rejects the file.
bool pillow_decode(const std::string& path, Rgba& out, std::string& why);
bool magick_decode(const std::string& path, Rgba& out, std::string& why);
bool have_pillow();
bool have_magick();

std::string scratch_path(const std::string& name);
std::string data_path(const std::string& name);
void write_file(const std::string& path, const Bytes& data);
Bytes read_file(const std::string& path);
// Runs a shell command; its exit status.
int run(const std::string& command);

// The first pixel whose channels differ by more than tolerance, or ""
// when none does. rgb_only ignores alpha.
std::string compare(const Rgba& want, const Rgba& got, bool rgb_only = false, int tolerance = 0);

}  // namespace bmptest

#endif
