/*
 * Builds BMP files byte by byte, passes them through the library's loader and saver in memory, and
 * brings surfaces and the output of outside decoders to one RGBA form that can be compared. The
 * builders append header, masks, palette and pixels in file order and patch the total size in
 * last. Saving goes through a custom stream whose callbacks share a small heap state pointing at
 * the caller's buffer. The decoders run as shell commands that leave raw pixels in files beside
 * the input, which are then read back and checked for size.
 */
#include "bmp/bmp_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>

#include "NUV_error.h"
#include "NUV_stdinc.h"

namespace bmptest {

// Writes the low byte first whatever the host's byte order, as BMP fields need: 0x1234 becomes
// 0x34, 0x12.
void put16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint16_t get16(const Bytes& in, size_t offset) {
    return uint16_t(in.at(offset) | in.at(offset + 1) << 8);
}
// Starts from the highest byte so that each shift makes room for the next lower one. An offset too
// near the end throws from at() instead of reading outside the buffer.
uint32_t get32(const Bytes& in, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | in.at(offset + size_t(i));
    return v;
}

namespace {

void file_header(Bytes& out, uint32_t data_offset) {
    out.push_back('B');
    out.push_back('M');
    put32(out, 0);  // patched at the end
    put32(out, 0);
    put32(out, data_offset);
}

// Overwrites bytes 2 to 5 with the length so far, so it must run after the last append.
void finish(Bytes& out) {
    const uint32_t size = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[2 + size_t(i)] = uint8_t(size >> (8 * i));
}

}  // namespace

Bytes build(const InfoBmp& bmp) {
    // 52 is the 40 fixed bytes plus three 4-byte masks, the smallest header that can hold them.
    const bool masks_inside = bmp.header_bytes >= 52;
    const size_t masks_after = masks_inside ? 0 : bmp.masks.size() * 4;
    // Three masks behind a 40-byte header and no palette give 14 + 40 + 12 = 66; a 16-entry
    // palette without masks gives 14 + 40 + 64 = 118.
    const uint32_t data_offset =
        uint32_t(14 + bmp.header_bytes + masks_after + bmp.palette.size() * 4);
    Bytes out;
    file_header(out, data_offset);
    put32(out, bmp.header_bytes);
    // A negative size keeps its two's complement bits, so height -3, meaning top-down rows, is
    // stored as 0xFFFFFFFD.
    put32(out, uint32_t(bmp.width));
    put32(out, uint32_t(bmp.height));
    put16(out, 1);
    put16(out, bmp.bits);
    put32(out, bmp.compression);
    put32(out, uint32_t(bmp.pixel_data.size()));
    put32(out, 2835);
    put32(out, 2835);
    // Written as given and not derived from the palette, so a test can store 0 or a count that
    // differs from the entries present.
    put32(out, bmp.colours_used);
    put32(out, 0);
    if (masks_inside) {
        for (uint32_t m : bmp.masks) put32(out, m);
    }
    // Zero-fills the rest of a long header up to its declared size. Masks that follow a 40-byte
    // header must be appended after this step, or the resize would cut them off.
    out.resize(14 + bmp.header_bytes, 0);
    if (!masks_inside) {
        for (uint32_t m : bmp.masks) put32(out, m);
    }
    for (const auto& c : bmp.palette) {
        out.insert(out.end(), {c[2], c[1], c[0], 0});
    }
    out.insert(out.end(), bmp.pixel_data.begin(), bmp.pixel_data.end());
    finish(out);
    return out;
}

// The core header has 16-bit sizes and no compression or colours-used field. With 256 palette
// entries the pixels start at 14 + 12 + 768 = 794.
Bytes build_core(uint16_t width, uint16_t height, uint16_t bits,
                 const std::vector<std::array<uint8_t, 3>>& palette, const Bytes& pixel_data) {
    Bytes out;
    file_header(out, uint32_t(14 + 12 + palette.size() * 3));
    put32(out, 12);
    put16(out, width);
    put16(out, height);
    put16(out, 1);
    put16(out, bits);
    for (const auto& c : palette) out.insert(out.end(), {c[2], c[1], c[0]});
    out.insert(out.end(), pixel_data.begin(), pixel_data.end());
    finish(out);
    return out;
}

Bytes pack_rows(const std::vector<Bytes>& rows, int bits) {
    std::vector<Bytes> packed;
    for (const Bytes& row : rows) {
        Bytes p((row.size() * size_t(bits) + 7) / 8, 0);
        for (size_t x = 0; x < row.size(); ++x) {
            const size_t bit = x * size_t(bits);
            // The leftmost pixel takes the highest bits: at 4 bits, 1, 2, 3 become 0x12, 0x30.
            // Values are not masked, so each must fit in the given bits or it would disturb its
            // neighbour.
            p[bit / 8] |= uint8_t(row[x] << (8 - bits - int(bit % 8)));
        }
        packed.push_back(p);
    }
    return pad_rows(packed);
}

Bytes pad_rows(const std::vector<Bytes>& rows) {
    Bytes out;
    for (const Bytes& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // Rounding the total length pads the current row because every earlier row already ended
        // on a multiple of 4: two 9-byte rows end at 12 and 24.
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    return out;
}

// The caller owns the returned surface and must free it; a failed load gives null.
NUV_Surface* load(const Bytes& file) {
    return NUV_LoadBMP_RW(NUV_RWFromConstMem(file.data(), int(file.size())), 1);
}

namespace {

// State of one save. The buffer is borrowed from the caller of save, while this struct itself is
// owned by the stream and deleted in vs_close.
struct VectorStream {
    Bytes* out;
    size_t pos;
};

VectorStream& stream_of(NUV_RWops* ctx) { return *static_cast<VectorStream*>(ctx->hidden.unknown.data1); }

int64_t vs_size(NUV_RWops* ctx) { return int64_t(stream_of(ctx).out->size()); }
// Moving past the end is allowed and changes no data until the next write. A target before the
// start is refused and leaves the position as it was.
int64_t vs_seek(NUV_RWops* ctx, int64_t offset, int whence) {
    VectorStream& s = stream_of(ctx);
    const int64_t base = whence == NUV_RW_SEEK_SET   ? 0
                         : whence == NUV_RW_SEEK_CUR ? int64_t(s.pos)
                                                     : int64_t(s.out->size());
    if (base + offset < 0) return NUV_SetError("seek before start");
    s.pos = size_t(base + offset);
    return int64_t(s.pos);
}
size_t vs_read(NUV_RWops*, void*, size_t, size_t) { return 0; }
size_t vs_write(NUV_RWops* ctx, const void* ptr, size_t size, size_t num) {
    VectorStream& s = stream_of(ctx);
    const size_t bytes = size * num;
    // Grows the buffer only when the write passes its end, filling any gap left by a seek with
    // zeros. Four bytes written at position 2 of a 100-byte buffer replace old ones and the size
    // stays 100.
    if (s.out->size() < s.pos + bytes) s.out->resize(s.pos + bytes, 0);
    std::memcpy(s.out->data() + s.pos, ptr, bytes);
    s.pos += bytes;
    return num;
}
int vs_close(NUV_RWops* ctx) {
    // The state goes first, because it is reached through the stream that the next line frees.
    delete &stream_of(ctx);
    NUV_FreeRW(ctx);
    return 0;
}

}  // namespace

int save(NUV_Surface* surface, Bytes& out) {
    out.clear();
    NUV_RWops* rw = NUV_AllocRW();
    rw->size = vs_size;
    rw->seek = vs_seek;
    rw->read = vs_read;
    rw->write = vs_write;
    rw->close = vs_close;
    rw->hidden.unknown.data1 = new VectorStream{&out, 0};
    // The closing argument 1 matters: nothing else here releases the stream or its state.
    return NUV_SaveBMP_RW(surface, rw, 1);
}

// The ABGR8888 format lies in memory as r, g, b, a on a little-endian machine. Rows are copied one
// at a time because pitch may exceed 4 * w. A failed conversion yields a 0x0 image, and the source
// surface stays with the caller.
Rgba surface_rgba(NUV_Surface* surface) {
    Rgba out;
    NUV_Surface* rgba = NUV_ConvertSurfaceFormat(surface, NUV_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) return out;
    out.w = rgba->w;
    out.h = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.px.insert(out.px.end(), row, row + 4 * rgba->w);
    }
    NUV_FreeSurface(rgba);
    return out;
}

std::string scratch_path(const std::string& name) {
    run("mkdir -p '" NUV_TEST_BINARY_DIR "/scratch'");
    return std::string(NUV_TEST_BINARY_DIR) + "/scratch/" + name;
}

std::string data_path(const std::string& name) {
    return std::string(NUV_TEST_DATA_DIR) + "/bmp/" + name;
}

void write_file(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A file that cannot be opened reads as empty, which the decoders below catch by their size
// checks.
Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    // The result of std::system is a wait status, not an exit code: a command that exits with 1 is
    // reported as 256 on Linux.
    return status == -1 ? -1 : WEXITSTATUS(status);
}

namespace {
// The Debian interpreter, which is the one python3-pil installs into.
constexpr char kPython[] = "/usr/bin/python3";
}

bool have_pillow() {
    // The static makes the probe run once per process, however many cases ask.
    static const int status = run(std::string(kPython) + " -c 'import PIL' 2>/dev/null");
    return status == 0;
}

bool have_magick() {
    static const int status = run("convert -version >/dev/null 2>&1");
    return status == 0;
}

bool pillow_decode(const std::string& path, Rgba& out, std::string& why) {
    const std::string raw = path + ".pil.rgba";
    const std::string cmd = std::string(kPython) + " '" + data_path("pil_tool.py") +
                            "' decode '" + path + "' '" + raw + "' >/dev/null 2>&1";
    if (run(cmd) != 0) {
        why = "Pillow rejected " + path;
        return false;
    }
    const Bytes data = read_file(raw);
    // The tool's output begins with width and height as 4 bytes each, so anything shorter has no
    // header to read.
    if (data.size() < 8) {
        why = "no Pillow output for " + path;
        return false;
    }
    out.w = int(get32(data, 0));
    out.h = int(get32(data, 4));
    out.px.assign(data.begin() + 8, data.end());
    return true;
}

bool magick_decode(const std::string& path, Rgba& out, std::string& why) {
    const std::string raw = path + ".im.rgba";
    const std::string size_file = path + ".im.size";
    // Raw RGBA output carries no dimensions, so a second command asks for them. Depth 8 gives one
    // byte per channel.
    if (run("convert '" + path + "' -depth 8 'RGBA:" + raw + "' 2>/dev/null") != 0 ||
        run("identify -format '%w %h' '" + path + "' > '" + size_file + "' 2>/dev/null") != 0) {
        why = "ImageMagick rejected " + path;
        return false;
    }
    const Bytes size_text = read_file(size_file);
    std::istringstream size(std::string(size_text.begin(), size_text.end()));
    size >> out.w >> out.h;
    out.px = read_file(raw);
    // Ties the two results together: a 5x3 image must come with exactly 60 bytes.
    if (out.px.size() != size_t(out.w) * size_t(out.h) * 4) {
        why = "ImageMagick gave " + std::to_string(out.px.size()) + " bytes for " + path;
        return false;
    }
    return true;
}

std::string compare(const Rgba& want, const Rgba& got, bool rgb_only, int tolerance) {
    if (want.w != got.w || want.h != got.h) {
        return "size " + std::to_string(got.w) + "x" + std::to_string(got.h) + ", expected " +
               std::to_string(want.w) + "x" + std::to_string(want.h);
    }
    // Equal lengths must be settled first, since the loop indexes both buffers with one counter.
    if (want.px.size() != got.px.size()) return "pixel buffer sizes differ";
    for (size_t i = 0; i < want.px.size(); i += 4) {
        for (size_t c = 0; c < (rgb_only ? 3u : 4u); ++c) {
            if (std::abs(int(want.px[i + c]) - int(got.px[i + c])) > tolerance) {
                // In an image 4 wide, byte index 28 is pixel 7, reported as (3,1).
                const size_t pixel = i / 4;
                std::ostringstream msg;
                msg << "pixel (" << pixel % size_t(want.w) << "," << pixel / size_t(want.w)
                    << ") channel " << c << ": got " << int(got.px[i + c]) << ", expected "
                    << int(want.px[i + c]);
                return msg.str();
            }
        }
    }
    return "";
}

}  // namespace bmptest
