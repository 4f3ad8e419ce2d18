// Saving surfaces as Windows BMP images: 8-bit palettized and 24-bit files
// with the 40-byte header, and 32-bit files for surfaces with alpha or a
// colour key, with the 108-byte header that names the channel masks.
#include <cstring>

#include "NUV_hints.h"
#include "NUV_surface.h"
#include "internal.h"

namespace nuv::video::bmp {

namespace {

// save_bmp lets choose_plan settle which surface and header form to write, locks that surface, and
// has write_file put out the headers and then the rows. The file size and data offset are first
// written as zeros and patched once the stream position reveals them, so the destination must
// support seeking. Most write steps return nothing: a failure is recorded in the library's error
// string, which save_bmp clears before writing and reads afterwards to decide its result.
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kColourSpaceWindows = 0x57696E20;  // "Win " as a number

// surface either borrows the caller's surface or points to the same object as converted, so only
// converted is ever freed.
struct Plan {
    NUV_Surface* surface = nullptr;    // what is written
    NUV_Surface* converted = nullptr;  // owned copy, or null
    uint32_t header_bytes = kInfoHeaderBytes;
    uint32_t compression = 0;
};

bool is_bgr24(const NUV_PixelFormat* f) {
    return f->bits_per_pixel == 24 && f->r_mask == 0xFF0000 && f->g_mask == 0x00FF00 &&
           f->b_mask == 0x0000FF;
}

int convert_into(Plan& plan, NUV_Surface* surface, uint32_t format) {
    plan.converted = NUV_ConvertSurfaceFormat(surface, format, 0);
    if (!plan.converted) {
        return NUV_SetError("Couldn't convert image to %d bpp", int(NUV_BITSPERPIXEL(format)));
    }
    plan.surface = plan.converted;
    return 0;
}

int choose_plan(NUV_Surface* surface, Plan& plan) {
    const NUV_PixelFormat* f = surface->format;
    // Surfaces below 8 bits enter this branch even with a colour key, so palettized ones end in
    // the error instead of being converted. An 8-bit surface with a key skips it and is saved as
    // 32-bit.
    if (f->bits_per_pixel < 8 || (!f->a_mask && !NUV_HasColorKey(surface))) {
        if (f->palette) {
            if (f->bits_per_pixel != 8) {
                return NUV_SetError("%d bpp BMP files not supported", f->bits_per_pixel);
            }
            plan.surface = surface;
            return 0;
        }
        if (is_bgr24(f)) {
            plan.surface = surface;
            return 0;
        }
        return convert_into(plan, surface, NUV_PIXELFORMAT_BGR24);
    }
    if (convert_into(plan, surface, NUV_PIXELFORMAT_ARGB8888) < 0) return -1;
    // With the hint on, the plan keeps the 40-byte header and compression 0, so the same 32-bit
    // pixels are written without masks. Compression 3 and the longer header belong together, as
    // write_headers adds the masks only for the latter.
    if (!NUV_GetHintBoolean("NUV_BMP_SAVE_LEGACY_FORMAT", NUV_FALSE)) {
        plan.header_bytes = kV4HeaderBytes;
        plan.compression = 3;
    }
    return 0;
}

// Stores byte by byte, low byte first, so the file is the same on any host, and moves the caller's
// pointer on.
void put16(uint8_t*& p, uint16_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    p += 2;
}
void put32(uint8_t*& p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
    p += 4;
}

int write_all(NUV_RWops* dst, const void* data, size_t bytes) {
    return NUV_RWwrite(dst, data, 1, bytes) == bytes ? 0 : NUV_Error(NUV_EFWRITE);
}

// The file header with its size and offset left 0, the info header and
// the palette.
int write_headers(NUV_RWops* dst, const Plan& plan) {
    const NUV_Surface* s = plan.surface;
    const NUV_Palette* palette = s->format->palette;
    // Sized for the longer header; only 14 + header_bytes of it are written. Fields that are
    // skipped below stay zero.
    uint8_t header[14 + kV4HeaderBytes] = {};
    uint8_t* p = header;
    *p++ = 'B', *p++ = 'M';
    p += 12;  // file size, reserved and data offset come later
    put32(p, plan.header_bytes);
    put32(p, uint32_t(s->w));
    // A positive height declares the rows as bottom-up, which is the order write_rows uses.
    put32(p, uint32_t(s->h));
    put16(p, 1);
    put16(p, s->format->bits_per_pixel);
    put32(p, plan.compression);
    put32(p, uint32_t(s->pitch) * uint32_t(s->h));
    put32(p, 0);
    put32(p, 0);
    put32(p, palette ? uint32_t(palette->ncolors) : 0);
    put32(p, 0);
    if (plan.header_bytes == kV4HeaderBytes) {
        put32(p, 0x00FF0000);
        put32(p, 0x0000FF00);
        put32(p, 0x000000FF);
        put32(p, 0xFF000000);
        put32(p, kColourSpaceWindows);
        // End points and gamma stay zero.
    }
    if (write_all(dst, header, 14 + plan.header_bytes) < 0) return -1;
    if (!palette) return 0;
    for (int i = 0; i < palette->ncolors; ++i) {
        const NUV_Color& c = palette->colors[i];
        const uint8_t entry[4] = {c.b, c.g, c.r, c.a};
        if (write_all(dst, entry, 4) < 0) return -1;
    }
    return 0;
}

// Writes value at start + offset and comes back to where the stream was.
void patch32(NUV_RWops* dst, int64_t start, int offset, uint32_t value) {
    const int64_t here = NUV_RWtell(dst);
    if (here < 0 || NUV_RWseek(dst, start + offset, NUV_RW_SEEK_SET) < 0) {
        NUV_Error(NUV_EFSEEK);
        return;
    }
    uint8_t raw[4];
    uint8_t* p = raw;
    put32(p, value);
    write_all(dst, raw, 4);
    if (NUV_RWseek(dst, here, NUV_RW_SEEK_SET) < 0) NUV_Error(NUV_EFSEEK);
}

void write_rows(NUV_RWops* dst, const NUV_Surface* s) {
    const size_t row_bytes = size_t(s->w) * s->format->bytes_per_pixel;
    // The outer remainder turns 4 into 0: a row of 15 bytes gets 1 byte of padding, a row of 16
    // none.
    const size_t padding = (4 - row_bytes % 4) % 4;
    static const uint8_t kZeros[3] = {};
    const auto* pixels = static_cast<const uint8_t*>(s->pixels);
    for (int y = s->h - 1; y >= 0; --y) {
        if (write_all(dst, pixels + ptrdiff_t(y) * s->pitch, row_bytes) < 0) return;
        if (padding && write_all(dst, kZeros, padding) < 0) return;
    }
}

void write_file(NUV_RWops* dst, const Plan& plan, int64_t start) {
    if (write_headers(dst, plan) < 0) return;
    // The position right after the headers is where pixels begin: 54 for a 24-bit file, 122 for
    // one with the long header.
    const int64_t data_offset = NUV_RWtell(dst) - start;
    patch32(dst, start, 10, uint32_t(data_offset));
    write_rows(dst, plan.surface);
    const int64_t file_bytes = NUV_RWtell(dst) - start;
    patch32(dst, start, 2, uint32_t(file_bytes));
}

int save_bmp(NUV_Surface* surface, NUV_RWops* dst) {
    Plan plan;
    if (choose_plan(surface, plan) < 0) return -1;
    int status = -1;
    if (NUV_LockSurface(plan.surface) == 0) {
        const int64_t start = NUV_RWtell(dst);
        // Clears older messages, which would otherwise be taken for a failed write below.
        NUV_ClearError();
        if (start < 0) {
            NUV_Error(NUV_EFSEEK);
        } else {
            write_file(dst, plan, start);
        }
        NUV_UnlockSurface(plan.surface);
        status = NUV_GetError()[0] == '\0' ? 0 : -1;
    }
    NUV_FreeSurface(plan.converted);
    return status;
}

}  // namespace

}  // namespace nuv::video::bmp

extern "C" int NUV_SaveBMP_RW(NUV_Surface* surface, NUV_RWops* dst, int freedst) {
    if (!dst) return -1;
    int status = surface ? nuv::guarded(-1, [&] { return nuv::video::bmp::save_bmp(surface, dst); })
                         : nuv::invalid_param("surface");
    // A failed close also counts as a failed save. The stream is closed even when surface was
    // null.
    if (freedst && NUV_RWclose(dst) < 0) status = -1;
    return status;
}
