// Loading Windows BMP images into surfaces: the file and info headers, the
// palette, and uncompressed rows (run-length data is in bmp_rle.cpp).
#include <climits>
#include <cstring>

#include "internal.h"
#include "video/bmp_internal.h"

namespace nuv::video::bmp {

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;

constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
// The OS/2 2.x header: the same first 40 bytes, then fields we do not use
// where the longer Windows headers keep their masks.
constexpr uint32_t kOs2HeaderBytes = 64;
constexpr uint32_t kFileHeaderBytes = 14;

struct Header {
    uint32_t data_offset = 0;
    uint32_t header_bytes = 0;
    bool core = false;
    int32_t width = 0;
    int32_t height = 0;
    int bit_count = 0;
    uint32_t compression = kCompressionNone;
    uint32_t colours_used = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha
};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int read_exact(NUV_RWops* src, void* out, size_t bytes) {
    return NUV_RWread(src, out, 1, bytes) == bytes ? 0 : NUV_Error(NUV_EFREAD);
}

int read_masks(NUV_RWops* src, Header& h, uint32_t& bytes_read) {
    const int count = h.header_bytes >= 56 ? 4 : 3;
    uint8_t raw[16];
    if (read_exact(src, raw, size_t(count) * 4) < 0) return -1;
    for (int i = 0; i < count; ++i) h.masks[i] = le32(raw + 4 * i);
    bytes_read += uint32_t(count) * 4;
    return 0;
}

// Reads everything from after the magic to the end of the info header (or
// of the masks that follow a 40-byte one). A truncated header is a read
// error rather than a source of made-up zero fields.
int read_header(NUV_RWops* src, Header& h) {
    uint8_t file_header[16];
    if (read_exact(src, file_header, sizeof file_header) < 0) return -1;
    h.data_offset = le32(file_header + 8);
    h.header_bytes = le32(file_header + 12);

    if (h.header_bytes == kCoreHeaderBytes) {
        uint8_t core[8];
        if (read_exact(src, core, sizeof core) < 0) return -1;
        h.core = true;
        h.width = le16(core);
        h.height = le16(core + 2);
        h.bit_count = le16(core + 6);
        return 0;
    }
    if (h.header_bytes < kInfoHeaderBytes) return 0;  // unknown: 0 x 0

    uint8_t info[36];
    if (read_exact(src, info, sizeof info) < 0) return -1;
    h.width = int32_t(le32(info));
    h.height = int32_t(le32(info + 4));
    h.bit_count = le16(info + 10);
    h.compression = le32(info + 12);
    h.colours_used = le32(info + 28);
    uint32_t bytes_read = kInfoHeaderBytes;
    if (h.header_bytes != kOs2HeaderBytes && h.compression == kCompressionBitFields &&
        read_masks(src, h, bytes_read) < 0) {
        return -1;
    }
    if (h.header_bytes > bytes_read &&
        NUV_RWseek(src, int64_t(h.header_bytes - bytes_read), NUV_RW_SEEK_CUR) < 0) {
        return NUV_Error(NUV_EFSEEK);
    }
    return 0;
}

// The masks the surface is created with; arms the alpha repair for plain
// 32-bit images, whose fourth byte most writers leave 0.
void choose_masks(Header& h, bool& repair_alpha) {
    repair_alpha = false;
    if (h.compression != kCompressionNone) return;
    uint32_t* m = h.masks;
    switch (h.bit_count) {
        case 15:
        case 16:
            m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F, m[3] = 0;
            break;
        case 24:
            m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF, m[3] = 0;
            break;
        case 32:
            m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF, m[3] = 0xFF000000;
            repair_alpha = true;
            break;
        default:
            break;
    }
}

// Reads the palette and returns the number of colours that pixels may
// use. A file whose colours-used field is 0 holds 2^bits entries; a 1-, 2-
// or 4-bit file therefore stores only 2, 4 or 16 of them even though its
// surface has 256, and reading more would eat into the pixels.
int read_palette(NUV_RWops* src, const Header& h, int64_t start, NUV_Palette* palette) {
    if (NUV_RWseek(src, start + kFileHeaderBytes + h.header_bytes, NUV_RW_SEEK_SET) < 0) {
        return NUV_Error(NUV_EFSEEK);
    }
    const uint32_t file_colours = 1u << (h.bit_count < 8 ? h.bit_count : 8);
    uint32_t count = h.colours_used ? h.colours_used : file_colours;
    if (count > uint32_t(palette->ncolors)) count = file_colours;
    if (count > uint32_t(palette->ncolors)) {
        return NUV_SetError("Unsupported or incorrect biClrUsed field");
    }
    const size_t entry_bytes = h.core ? 3 : 4;
    // A palette cut short by the end of the file reads as black, as the
    // missing bytes of any short read do; the pixels decide whether the
    // image is usable.
    uint8_t raw[256 * 4] = {};
    NUV_RWread(src, raw, 1, count * entry_bytes);
    NUV_Color colours[256];
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = raw + i * entry_bytes;
        colours[i] = NUV_Color{e[2], e[1], e[0], 255};
    }
    NUV_SetPaletteColors(palette, colours, 0, int(count));
    // With the field 0 the palette keeps its full size; the entries the
    // file did not give stay as the surface was created.
    if (h.colours_used) palette->ncolors = int(count);
    return int(count);
}

// Unpacks one stored row of 1-, 2- or 4-bit pixels, most significant bits
// first, and returns the largest value seen.
uint8_t unpack_row(const uint8_t* stored, uint8_t* out, int width, int bits) {
    const int per_byte = 8 / bits;
    const int shift = 8 - bits;
    uint8_t largest = 0;
    uint8_t byte = 0;
    for (int x = 0; x < width; ++x) {
        if (x % per_byte == 0) byte = stored[x / per_byte];
        const uint8_t pixel = uint8_t(byte >> shift);
        byte = uint8_t(byte << bits);
        out[x] = pixel;
        if (pixel > largest) largest = pixel;
    }
    return largest;
}

uint8_t largest_byte(const uint8_t* row, int width) {
    uint8_t largest = 0;
    for (int x = 0; x < width; ++x) {
        if (row[x] > largest) largest = row[x];
    }
    return largest;
}

size_t stored_row_bytes(const NUV_Surface* surface, int bits) {
    return bits < 8 ? (size_t(uint32_t(surface->w)) * size_t(bits) + 7) / 8
                    : size_t(surface->pitch);
}

// Fails early when the stream is known to end before the rows do, so that
// a few bytes cannot make us allocate and fill a huge surface only to hit
// the end. The last row needs no padding.
int check_rows_fit(NUV_RWops* src, int64_t data_start, int width, int rows, int bits) {
    const int64_t size = NUV_RWsize(src);
    if (size < 0) return 0;
    const uint64_t w = uint32_t(width);
    const uint64_t row_bytes =
        bits < 8 ? (w * uint64_t(bits) + 7) / 8 : ((w * uint64_t((bits + 7) / 8) + 3) & ~uint64_t(3));
    const uint64_t padded = (row_bytes + 3) & ~uint64_t(3);
    const uint64_t needed = padded * uint64_t(rows - 1) + row_bytes;
    if (data_start > size || needed > uint64_t(size - data_start)) return NUV_Error(NUV_EFREAD);
    return 0;
}

int read_rows(NUV_RWops* src, NUV_Surface* surface, int bits, int colour_count, bool top_down) {
    const size_t row_bytes = stored_row_bytes(surface, bits);
    const size_t padding = (4 - row_bytes % 4) % 4;
    const bool check = surface->format->palette && colour_count < 256;
    UniqueBuffer<uint8_t> packed;
    if (bits < 8) {
        packed.reset(static_cast<uint8_t*>(NUV_malloc(row_bytes ? row_bytes : 1)));
        if (!packed) return out_of_memory();
    }
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < surface->h; ++i) {
        const int y = top_down ? i : surface->h - 1 - i;
        uint8_t* row = pixels + ptrdiff_t(y) * surface->pitch;
        uint8_t largest = 0;
        if (bits < 8) {
            if (read_exact(src, packed.get(), row_bytes) < 0) return -1;
            largest = unpack_row(packed.get(), row, surface->w, bits);
        } else {
            if (read_exact(src, row, row_bytes) < 0) return -1;
            if (check) largest = largest_byte(row, surface->w);
        }
        if (check && largest >= colour_count) {
            return NUV_SetError("A BMP image contains a pixel with a color out of the palette");
        }
        uint8_t scratch[3];
        if (padding) NUV_RWread(src, scratch, 1, padding);
    }
    return 0;
}

// Writers of plain 32-bit files mostly leave the fourth byte 0, which
// would make the image invisible; only an image that uses it is trusted.
void repair_alpha(NUV_Surface* surface) {
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const size_t row_pixels = size_t(surface->w);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + ptrdiff_t(y) * surface->pitch);
        for (size_t x = 0; x < row_pixels; ++x) {
            if (row[x] & 0xFF000000u) return;
        }
    }
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + ptrdiff_t(y) * surface->pitch);
        for (size_t x = 0; x < row_pixels; ++x) row[x] |= 0xFF000000u;
    }
}

// Everything after the magic; the surface is handed out through `out` as
// soon as it exists so that the caller can free it on failure.
int load_after_magic(NUV_RWops* src, int64_t start, NUV_Surface*& out) {
    Header h;
    if (read_header(src, h) < 0) return -1;
    if (h.width < 1 || h.height == 0 || h.height == INT32_MIN) {
        return NUV_SetError("BMP file with bad dimensions (%dx%d)", h.width, h.height);
    }
    const bool top_down = h.height < 0;
    const int height = top_down ? -h.height : h.height;

    const int bits = h.bit_count;
    if (bits < 8 && bits != 1 && bits != 2 && bits != 4) {
        return NUV_SetError("%d-bpp BMP images are not supported", bits);
    }
    const bool rle = h.compression == kCompressionRle8 || h.compression == kCompressionRle4;
    // Run-length data only makes 8-bit pixels; a deeper surface would be
    // filled with bytes that are not its pixels.
    if (rle && bits > 8) {
        return NUV_SetError("Run-length encoded %d-bpp BMP images are not supported", bits);
    }
    const int64_t data_start = start + int64_t(h.data_offset);
    if (!rle && check_rows_fit(src, data_start, h.width, height, bits) < 0) return -1;
    bool arm_alpha_repair = false;
    choose_masks(h, arm_alpha_repair);
    const int depth = bits < 8 ? 8 : bits;
    out = NUV_CreateRGBSurface(0, h.width, height, depth, h.masks[0], h.masks[1], h.masks[2],
                               h.masks[3]);
    if (!out) return -1;

    int colour_count = 256;
    if (out->format->palette) {
        colour_count = read_palette(src, h, start, out->format->palette);
        if (colour_count < 0) return -1;
    }
    if (NUV_RWseek(src, data_start, NUV_RW_SEEK_SET) < 0) return NUV_Error(NUV_EFSEEK);
    if (rle) {
        const RleKind kind = h.compression == kCompressionRle8 ? RleKind::k8Bit : RleKind::k4Bit;
        return decode_rle(src, out, kind, colour_count);
    }
    if (read_rows(src, out, bits, colour_count, top_down) < 0) return -1;
    if (arm_alpha_repair) repair_alpha(out);
    return 0;
}

NUV_Surface* load_bmp(NUV_RWops* src) {
    const int64_t start = NUV_RWtell(src);
    if (start < 0) return nullptr;
    NUV_ClearError();
    NUV_Surface* surface = nullptr;
    char magic[2];
    int status;
    if (NUV_RWread(src, magic, 1, 2) != 2) {
        status = NUV_Error(NUV_EFREAD);
    } else if (magic[0] != 'B' || magic[1] != 'M') {
        status = NUV_SetError("File is not a Windows BMP file");
    } else {
        status = load_after_magic(src, start, surface);
    }
    if (status == 0) return surface;
    NUV_RWseek(src, start, NUV_RW_SEEK_SET);
    NUV_FreeSurface(surface);
    return nullptr;
}

}  // namespace

}  // namespace nuv::video::bmp

extern "C" NUV_Surface* NUV_LoadBMP_RW(NUV_RWops* src, int freesrc) {
    if (!src) return nuv::invalid_param("src"), nullptr;
    NUV_Surface* surface =
        nuv::guarded<NUV_Surface*>(nullptr, [&] { return nuv::video::bmp::load_bmp(src); });
    if (freesrc) NUV_RWclose(src);
    return surface;
}
