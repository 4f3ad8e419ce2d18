// Run-length encoding of surfaces: the colour-key and alpha encodings, the
// blitters that replay them with clipping, and decoding back to pixels.
//
// Both encodings are rows of (skip, run) count pairs followed by the run's
// pixels; a row ends when its counts add up to the width, and a (0, 0) pair
// where a row would start ends the data (trailing empty rows are dropped).
#include <cstring>

#include "internal.h"
#include "video/blit_alpha.h"
#include "video/blit_pixel.h"

namespace nuv::video {
namespace {

// One byte for the pixel size, three zero bytes, four 4-byte masks and eight bytes of losses and
// shifts: 4 + 16 + 8 = 28. Being a multiple of four, it also starts the first row aligned.
constexpr int kHeaderBytes = 28;
// The colour-key encoding starts with the key it was made for, so that
// decoding restores the transparent pixels even after the key changed.
constexpr int kKeyPrefixBytes = 4;

// ---- byte-level reading and writing ------------------------------------

struct Writer {
    // Moves forward with every write and is not checked against an end, so the encoders must
    // allocate for the worst case beforehand.
    uint8_t* p;
    // Counts travel through write_pixel here and read_pixel in Reader, so the encoder and the
    // replay must use the same size for the same part of a row.
    void count(uint32_t v, int size) {
        write_pixel(p, size, v);
        p += size;
    }
    void pair(uint32_t skip, uint32_t run, int size) {
        count(skip, size);
        count(run, size);
    }
    void bytes(const void* src, size_t n) {
        std::memcpy(p, src, n);
        p += n;
    }
};

struct Reader {
    const uint8_t* p;
    uint32_t count(int size) {
        uint32_t v = read_pixel(p, size);
        p += size;
        return v;
    }
};

// Writes one part of a row: pixels for which keep(x) holds become runs,
// emit(x) writes pixel x's payload.
template <class Keep, class Emit>
void encode_runs(Writer& out, int width, int count_bytes, uint32_t max_count, Keep keep, Emit emit) {
    // Every pass consumes at least one column, so a row never begins with a (0, 0) pair and the
    // end marker stays unambiguous.
    int x = 0;
    while (x < width) {
        uint32_t skip = 0;
        while (x < width && !keep(x)) ++skip, ++x;
        int start = x;
        while (x < width && keep(x)) ++x;
        uint32_t run = uint32_t(x - start);
        // A gap too long for one count is split into pairs with an empty run: a skip of 600 with
        // max_count 255 becomes (255, 0), (255, 0) and then 90 with the run.
        while (skip > max_count) {
            out.pair(max_count, 0, count_bytes);
            skip -= max_count;
        }
        uint32_t first = run < max_count ? run : max_count;
        out.pair(skip, first, count_bytes);
        for (uint32_t i = 0; i < first; ++i) emit(start + int(i));
        // The rest of a long run continues in pairs with no skip: 600 pixels with max_count 255
        // are written as runs of 255, 255 and 90.
        for (uint32_t done = first; done < run;) {
            uint32_t n = run - done < max_count ? run - done : max_count;
            out.pair(0, n, count_bytes);
            for (uint32_t i = 0; i < n; ++i) emit(start + int(done + i));
            done += n;
        }
    }
}

// Walks one part of a row; visit(column, payload) gets every run pixel.
// Returns false when the data ends at this row.
template <class Visit>
bool walk_runs(Reader& in, int width, int count_bytes, int payload_bytes, bool first_part,
               Visit visit) {
    int x = 0;
    while (x < width) {
        uint32_t skip = in.count(count_bytes), run = in.count(count_bytes);
        // Only the first part of a row can hold the end marker, and only before any column has
        // been passed.
        if (first_part && x == 0 && skip == 0 && run == 0) return false;
        x += int(skip);
        // The payload pointer advances for every run pixel, even one that visit ignores, because
        // the next pair follows directly after the run.
        for (uint32_t i = 0; i < run; ++i, ++x, in.p += payload_bytes) visit(x, in.p);
    }
    return true;
}

// Rounds the offset from base up to a multiple of four, so 29 becomes 32 and 32 stays. Encoder and
// replay must both pass the start of the buffer, or they would disagree on where the second part
// begins.
const uint8_t* align4(const uint8_t* p, const uint8_t* base) {
    return base + ((p - base + 3) & ~ptrdiff_t(3));
}

// ---- encodings ------------------------------------------------------------

void install(NUV_Surface* surface, uint8_t* buffer, size_t used, SurfaceBlit blit, uint32_t flag) {
    // If shrinking yields null, the larger buffer simply stays in use.
    if (void* shrunk = NUV_realloc(buffer, used)) buffer = static_cast<uint8_t*>(shrunk);
    // Preallocated pixels are not the surface's to free. Others go back through the function
    // matching their allocation, and the aligned flag goes with them.
    if (!(surface->flags & NUV_SURFACE_PREALLOCATED)) {
        if (surface->flags & NUV_SURFACE_SIMD_ALIGNED) simd_free(surface->pixels);
        else NUV_free(surface->pixels);
        surface->pixels = nullptr;
        surface->flags &= ~NUV_SURFACE_SIMD_ALIGNED;
    }
    BlitMapping* map = surface->map;
    // The mapping owns the buffer from here on; DecodeSurfaceRLE frees it.
    map->data = buffer;
    map->blit = blit;
    map->info.flags |= flag;
    surface->flags |= NUV_SURFACE_RLE;
}

// Declared ahead because the encoders install these blitters in the mapping.
int rle_blit_colorkey(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect);
int rle_blit_alpha(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect);

int encode_colorkey(NUV_Surface* s) {
    const NUV_PixelFormat* f = s->format;
    // With 4-byte pixels a pair takes 2 + 2 bytes, so the pixels stay at offsets that are
    // multiples of four.
    const int bpp = f->bytes_per_pixel, cs = bpp == 4 ? 2 : 1;
    const uint32_t max_count = bpp == 4 ? 65535 : 255;
    // The worst case is a separate pair for every pixel: a row of 100 four-byte pixels needs at
    // most 100 * (4 + 4) + 4 = 804 bytes.
    const size_t row_bound = size_t(s->w) * size_t(bpp + 2 * cs) + size_t(2 * cs);
    auto* buffer =
        static_cast<uint8_t*>(NUV_malloc(kKeyPrefixBytes + size_t(s->h) * row_bound + 2 * cs));
    if (!buffer) return out_of_memory();
    const uint32_t key = s->map->info.colorkey;
    std::memcpy(buffer, &key, kKeyPrefixBytes);
    Writer out{buffer + kKeyPrefixBytes};
    uint8_t* end_of_content = out.p;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch;
        bool any = false;
        encode_runs(
            out, s->w, cs, max_count,
            [&](int x) { return !is_key(read_pixel(row + x * bpp, bpp), key, f->a_mask); },
            [&](int x) { any = true; out.bytes(row + x * bpp, size_t(bpp)); });
        // Moves only past rows that hold a visible pixel. Empty rows between them are kept, while
        // those at the end are overwritten by the end marker; a fully transparent surface leaves
        // just the key and the marker.
        if (any) end_of_content = out.p;
    }
    out.p = end_of_content;
    out.pair(0, 0, cs);
    install(s, buffer, size_t(out.p - buffer), rle_blit_colorkey, BLIT_RLE_COLORKEY);
    return 0;
}

// Accepts 32-bit formats with colour in the low 24 bits, which leaves the top byte free for alpha,
// and 16-bit 565 or 555 layouts. Green has to sit in the middle, since the packed words rely on
// its position; red and blue may be in either order.
bool alpha_destination_ok(const NUV_PixelFormat* df) {
    const uint32_t rgb = df->r_mask | df->g_mask | df->b_mask;
    if (df->bytes_per_pixel == 4) return rgb == 0xFFFFFF;
    if (df->bytes_per_pixel != 2) return false;
    if (rgb == 0xFFFF) return df->g_mask == 0x7E0;
    return rgb == 0x7FFF && df->g_mask == 0x3E0;
}

// Records the destination format in the data, so that decoding does not depend on the mapping's
// destination still being there. Readers use fixed offsets: 4 for the masks, 20 for the losses, 24
// for the shifts.
void write_header(uint8_t* p, const NUV_PixelFormat* df) {
    std::memset(p, 0, kHeaderBytes);
    p[0] = df->bytes_per_pixel;
    const uint32_t masks[4] = {df->r_mask, df->g_mask, df->b_mask, df->a_mask};
    std::memcpy(p + 4, masks, sizeof masks);
    const uint8_t rest[8] = {df->r_loss,  df->g_loss,  df->b_loss,  df->a_loss,
                             df->r_shift, df->g_shift, df->b_shift, df->a_shift};
    std::memcpy(p + 20, rest, sizeof rest);
}

int encode_alpha(NUV_Surface* s, const NUV_PixelFormat* df) {
    const NUV_PixelFormat* sf = s->format;
    const bool wide_dst = df->bytes_per_pixel == 4;
    const int cs = wide_dst ? 2 : 1, opaque_bytes = wide_dst ? 4 : 2;
    const bool is_565 = df->g_mask == 0x7E0;
    // A visible pixel lands in just one part of the row and costs at most 4 bytes of counts and 4
    // of payload. The rest of the allowance covers pairs that only skip, and the padding.
    const size_t row_bound = size_t(s->w) * 12 + 24;
    auto* buffer =
        static_cast<uint8_t*>(NUV_malloc(kHeaderBytes + size_t(s->h) * row_bound + 8));
    if (!buffer) return out_of_memory();
    write_header(buffer, df);
    Writer out{buffer + kHeaderBytes};
    uint8_t* end_of_content = out.p;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch;
        auto px = [&](int x) { return unpack(read_pixel(row + 4 * x, 4), sf); };
        bool any = false;
        encode_runs(out, s->w, cs, 255, [&](int x) { return px(x).a == 255; }, [&](int x) {
            any = true;
            Rgba c = px(x);
            uint32_t v = pack_rgb(df, c.r, c.g, c.b) | (wide_dst ? 0xFF000000u : 0);
            out.count(v, opaque_bytes);
        });
        // The translucent part starts at an aligned offset because its payload is 32-bit words.
        // The padding bytes are never read.
        out.p = const_cast<uint8_t*>(align4(out.p, buffer));
        // Pixels with alpha 0 satisfy neither part's test, so they exist only as skips and their
        // colour is not stored.
        encode_runs(out, s->w, 2, 65535, [&](int x) { int a = px(x).a; return a > 0 && a < 255; },
                    [&](int x) {
                        any = true;
                        Rgba c = px(x);
                        uint32_t p = pack_rgb(df, c.r, c.g, c.b);
                        // For 16-bit destinations green moves to the upper half of the word and
                        // the top five alpha bits take the place it left at bits 5 to 9. Alpha 128
                        // becomes 16, stored as 0x200.
                        uint32_t v = wide_dst ? p | uint32_t(c.a) << 24
                                   : is_565   ? (p & 0xF81F) | (p & 0x7E0) << 16 | uint32_t(c.a >> 3) << 5
                                              : (p & 0xFC1F) | (p & 0x3E0) << 16 | uint32_t(c.a >> 3) << 5;
                        out.count(v, 4);
                    });
        if (any) end_of_content = out.p;
    }
    out.p = end_of_content;
    out.pair(0, 0, cs);
    install(s, buffer, size_t(out.p - buffer), rle_blit_alpha, BLIT_RLE_ALPHAKEY);
    return 0;
}

// ---- blitters -------------------------------------------------------------

// Skips the rows above the source rectangle, then replays each row into the
// destination, clipped to the rectangle's columns.
template <class Row>
void replay(const NUV_Rect* sr, Row row) {
    // Rows vary in length and cannot be jumped to, so those above the rectangle are walked with y
    // = -1, which consumes their data without drawing.
    for (int y = 0; y < sr->y; ++y)
        if (!row(-1)) return;
    for (int y = 0; y < sr->h; ++y)
        if (!row(y)) return;
}

struct Target {
    uint8_t* pixels;
    int pitch, bpp;
    int dx, dy;
    int x0, x1;  // source columns kept
    // Columns are source columns, so x0 is taken off first: with x0 = 10 and dx = 50, column 12
    // lands on 52.
    uint8_t* at(int y, int column) const {
        return pixels + ptrdiff_t(dy + y) * pitch + ptrdiff_t(dx + column - x0) * bpp;
    }
};

// Only the position of dr is used; the size comes from sr.
Target target_of(NUV_Surface* dst, const NUV_Rect* sr, const NUV_Rect* dr) {
    return {static_cast<uint8_t*>(dst->pixels), dst->pitch, dst->format->bytes_per_pixel,
            dr->x, dr->y, sr->x, sr->x + sr->w};
}

// Source and destination pixels are both read through f, so the two surfaces must share one
// format.
void put_keyed(const BlitParams& info, const NUV_PixelFormat* f, const uint8_t* s, uint8_t* d,
               bool blend) {
    const int bpp = f->bytes_per_pixel;
    if (!blend) {
        std::memcpy(d, s, size_t(bpp));
        return;
    }
    const uint32_t sv = read_pixel(s, bpp), dv = read_pixel(d, bpp);
    // The 565 and 555 layouts take a dedicated 16-bit blend; other formats go through unpacking
    // and packing.
    if (bpp == 2 && (f->g_mask == 0x7E0 || f->g_mask == 0x3E0)) {
        write_pixel(d, 2, blend_surface_alpha_16(uint16_t(sv), uint16_t(dv), info.a, f->g_mask == 0x7E0));
        return;
    }
    Rgba c = unpack(sv, f), b = unpack(dv, f);
    const int a = info.a;
    write_pixel(d, bpp, pack_rgba(f, blend_channel(c.r, b.r, a), blend_channel(c.g, b.g, a),
                                  blend_channel(c.b, b.b, a), blend_alpha(a, b.a)));
}

void replay_colorkey(NUV_Surface* src, const NUV_Rect* sr, const Target& t, bool blend) {
    const BlitParams& info = src->map->info;
    const NUV_PixelFormat* f = src->format;
    const int bpp = f->bytes_per_pixel, cs = bpp == 4 ? 2 : 1;
    // The data starts after the stored key, and the count size must be derived exactly as in
    // encode_colorkey.
    Reader in{static_cast<const uint8_t*>(src->map->data) + kKeyPrefixBytes};
    replay(sr, [&](int y) {
        return walk_runs(in, src->w, cs, bpp, true, [&](int x, const uint8_t* p) {
            if (y >= 0 && x >= t.x0 && x < t.x1) put_keyed(info, f, p, t.at(y, x), blend);
        });
    });
}

struct LockGuard {
    NUV_Surface* s;
    bool locked;
    // The decision is stored, so the destructor unlocks exactly when the constructor locked,
    // whatever happens to the flag in between.
    explicit LockGuard(NUV_Surface* surface) : s(surface), locked(surface->flags & NUV_SURFACE_RLE) {
        if (locked) NUV_LockSurface(s);
    }
    ~LockGuard() {
        if (locked) NUV_UnlockSurface(s);
    }
};

int rle_blit_colorkey(NUV_Surface* src, NUV_Rect* sr, NUV_Surface* dst, NUV_Rect* dr) {
    // Must come before target_of, which copies dst->pixels: a destination that is itself
    // run-length encoded may have no pixel buffer until it is locked.
    LockGuard lock(dst);
    const BlitParams& info = src->map->info;
    const bool blend = info.a != 255 && (info.flags & BLIT_BLEND) && !src->format->palette;
    replay_colorkey(src, sr, target_of(dst, sr, dr), blend);
    return 0;
}

// Blends all three channels with one multiplication. Doubling d and masking it spreads its
// channels like those of the word, with gaps that take the product's extra bits. For blue 31 over
// 0 with alpha 16 the result is 31 * 16 >> 5 = 15.
uint16_t blend_spread_word(uint32_t word, uint16_t d, bool is_565) {
    const uint32_t mask = is_565 ? 0x07E0F81F : 0x03E07C1F;
    const uint32_t a5 = word >> 5 & 0x1F;
    const uint32_t s = word & mask, dw = (d * 0x10001u) & mask;
    uint32_t v = (dw + ((s - dw) * a5 >> 5)) & mask;
    // Folds green from the upper half back between red and blue.
    return uint16_t(v | v >> 16);
}

// Walks the two parts of every row; opaque(y, x, payload) and
// translucent(y, x, word) get the pixels of rows at y >= 0.
template <class Opaque, class Translucent>
void replay_alpha(NUV_Surface* src, const NUV_Rect* sr, Opaque opaque, Translucent translucent) {
    const uint8_t* base = static_cast<const uint8_t*>(src->map->data);
    // Count and payload sizes follow the header, not the surface being drawn to. Column clipping
    // is left to the callbacks.
    const bool wide_dst = base[0] == 4;
    const int cs = wide_dst ? 2 : 1, opaque_bytes = wide_dst ? 4 : 2;
    Reader in{base + kHeaderBytes};
    replay(sr, [&](int y) {
        if (!walk_runs(in, src->w, cs, opaque_bytes, true,
                       [&](int x, const uint8_t* p) { if (y >= 0) opaque(y, x, p); }))
            return false;
        // Repeats the encoder's padding step; without it the second part would be read from the
        // wrong offset.
        in.p = align4(in.p, base);
        return walk_runs(in, src->w, 2, 4, false, [&](int x, const uint8_t* p) {
            if (y >= 0) translucent(y, x, read_pixel(p, 4));
        });
    });
}

int rle_blit_alpha(NUV_Surface* src, NUV_Rect* sr, NUV_Surface* dst, NUV_Rect* dr) {
    LockGuard lock(dst);
    const Target t = target_of(dst, sr, dr);
    const uint8_t* base = static_cast<const uint8_t*>(src->map->data);
    const bool wide_dst = base[0] == 4;
    uint32_t g_mask;
    // Offset 8 is the green mask, the second of the four that begin at offset 4; it tells 565 from
    // 555.
    std::memcpy(&g_mask, base + 8, 4);
    const bool is_565 = g_mask == 0x7E0;
    replay_alpha(
        src, sr,
        [&](int y, int x, const uint8_t* p) {
            // Opaque pixels were packed for the destination when encoded, so they are copied
            // without conversion.
            if (x >= t.x0 && x < t.x1) std::memcpy(t.at(y, x), p, wide_dst ? 4 : 2);
        },
        [&](int y, int x, uint32_t word) {
            if (x < t.x0 || x >= t.x1) return;
            uint8_t* d = t.at(y, x);
            if (wide_dst) write_pixel(d, 4, blend_argb_over(word, read_pixel(d, 4)));
            else write_pixel(d, 2, blend_spread_word(word, uint16_t(read_pixel(d, 2)), is_565));
        });
    return 0;
}

// ---- decoding -------------------------------------------------------------

NUV_PixelFormat header_format(const uint8_t* base) {
    NUV_PixelFormat f{};
    f.bytes_per_pixel = base[0];
    f.bits_per_pixel = uint8_t(base[0] * 8);
    uint32_t masks[4];
    std::memcpy(masks, base + 4, sizeof masks);
    f.r_mask = masks[0], f.g_mask = masks[1], f.b_mask = masks[2], f.a_mask = masks[3];
    f.r_loss = base[20], f.g_loss = base[21], f.b_loss = base[22], f.a_loss = base[23];
    f.r_shift = base[24], f.g_shift = base[25], f.b_shift = base[26], f.a_shift = base[27];
    return f;
}

// Converts the stored pixels back to the surface's own format. They had been packed for the
// destination, so precision dropped by a 16-bit format does not return.
void rebuild_alpha(NUV_Surface* s) {
    const NUV_PixelFormat* sf = s->format;
    const NUV_PixelFormat df = header_format(static_cast<const uint8_t*>(s->map->data));
    const bool wide_dst = df.bytes_per_pixel == 4;
    const NUV_Rect all = {0, 0, s->w, s->h};
    auto at = [&](int y, int x) { return static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch + 4 * x; };
    replay_alpha(
        s, &all,
        [&](int y, int x, const uint8_t* p) {
            Rgba c = unpack(read_pixel(p, df.bytes_per_pixel), &df);
            // Alpha is not stored for this part; a pixel being in it means 255.
            write_pixel(at(y, x), 4, pack_rgba(sf, c.r, c.g, c.b, 255));
        },
        [&](int y, int x, uint32_t word) {
            int a;
            uint32_t p;
            if (wide_dst) {
                a = int(word >> 24);
                p = word & 0xFFFFFF;
            } else {
                const uint32_t mask = df.g_mask == 0x7E0 ? 0x07E0F81F : 0x03E07C1F;
                // Only five bits of alpha survive in 16-bit words: 100 was stored as 12 and comes
                // back as 96.
                a = int(word >> 5 & 0x1F) << 3;
                uint32_t v = word & mask;
                p = (v | v >> 16) & 0xFFFF;
            }
            Rgba c = unpack(p, &df);
            write_pixel(at(y, x), 4, pack_rgba(sf, c.r, c.g, c.b, a));
        });
}

// Gives every pixel the key saved with the data, so the columns that the replay skips end up
// transparent.
void fill_with_key(NUV_Surface* s) {
    const int bpp = s->format->bytes_per_pixel;
    uint32_t key;
    std::memcpy(&key, s->map->data, sizeof key);
    for (int y = 0; y < s->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) write_pixel(row + x * bpp, bpp, key);
    }
}

}  // namespace

int EncodeSurfaceRLE(NUV_Surface* surface) {
    const NUV_PixelFormat* sf = surface->format;
    BlitMapping* map = surface->map;
    if (sf->bits_per_pixel < 8 || !surface->pixels || surface->w <= 0 || surface->h <= 0)
        return -1;
    const uint32_t flags = map->info.flags;
    // When both apply, per-pixel alpha takes precedence over the colour key.
    const bool alpha_key = (flags & BLIT_BLEND) && sf->a_mask;
    if (!(flags & BLIT_COLORKEY) && !alpha_key) return -1;
    // The replay only copies or alpha-blends pixels, so surfaces with these effects stay plain.
    if (flags & (BLIT_MODULATE_COLOR | BLIT_ADD | BLIT_MOD | BLIT_MUL | BLIT_NEAREST)) return -1;
    if ((flags & BLIT_MODULATE_ALPHA) && sf->a_mask) return -1;
    // Both encodings describe the pixels relative to the mapping's
    // destination; without one (a rebuilt mapping will come) stay plain.
    if (!map->dst) return -1;
    if (alpha_key) {
        const NUV_PixelFormat* df = map->dst->format;
        // Channels wider than 8 bits have a loss that wraps above 8, and they are refused here.
        if (sf->bytes_per_pixel != 4 || sf->r_loss > 8 || !alpha_destination_ok(df)) return -1;
        return encode_alpha(surface, df);
    }
    // Colour-key runs hold raw source pixels that are copied unconverted, which needs an identity
    // mapping.
    if (!map->identity) return -1;
    return encode_colorkey(surface);
}

void DecodeSurfaceRLE(NUV_Surface* surface, bool rebuild) {
    if (!(surface->flags & NUV_SURFACE_RLE)) return;
    // Cleared before the replay writes into the surface, and set again if allocation fails, so the
    // encoded data stays in use.
    surface->flags &= ~NUV_SURFACE_RLE;
    BlitMapping* map = surface->map;
    // Preallocated pixels were never freed, so they need no rebuilding. When rebuild is false the
    // encoded data is dropped and no pixel buffer is created.
    if (rebuild && !(surface->flags & NUV_SURFACE_PREALLOCATED)) {
        const size_t bytes = size_t(surface->h) * size_t(surface->pitch);
        surface->pixels = simd_alloc(bytes);
        if (!surface->pixels) {
            surface->flags |= NUV_SURFACE_RLE;
            return;
        }
        surface->flags |= NUV_SURFACE_SIMD_ALIGNED;
        if (map->info.flags & BLIT_RLE_COLORKEY) {
            fill_with_key(surface);
            const NUV_Rect all = {0, 0, surface->w, surface->h};
            // Blending is off, so the runs replace the key colour instead of mixing with it.
            replay_colorkey(surface, &all, target_of(surface, &all, &all), false);
        } else {
            // Skipped pixels had alpha 0, which a zeroed buffer already expresses; only the stored
            // runs need writing.
            std::memset(surface->pixels, 0, bytes);
            rebuild_alpha(surface);
        }
    }
    // These flags choose the decoder above and the replay reads map->data, so both are cleared
    // only once the pixels are back.
    map->info.flags &= ~(BLIT_RLE_COLORKEY | BLIT_RLE_ALPHAKEY);
    NUV_free(map->data);
    map->data = nullptr;
    // The run-length blitter is gone with its data: the next blit rebuilds.
    map->blit = software_blit;
    InvalidateBlitMapping(map);
}

}  // namespace nuv::video
