// Pixel-format codes and their masks, the shared format records and their
// cache, palettes, and packing / unpacking of colours.
#include <cmath>
#include <cstring>

#include "NUV_atomic.h"
#include "internal.h"
#include "video/pixels_internal.h"

namespace nuv::video {
namespace {

// Translates between pixel-format codes, channel masks and packed pixel values. A code is first
// turned into four masks, and NUV_FillPixelFormat derives from each mask the shift and loss that
// map_rgba and get_rgba later use to pack and unpack colours. A format with a palette attached
// goes through palette lookup instead. alloc_format shares non-indexed records through a locked
// list, while indexed ones stay private to their holder. Records and palettes are reference
// counted, and a format holds one reference on its palette. The extern "C" functions at the end
// mostly forward to these helpers.
struct NamedFormat {
    uint32_t code;
    const char* name;
};

// The # operator takes the argument before macro expansion, so the stored name is the constant's
// spelling and not its value.
#define NUV_NAMED(x) {x, #x}
constexpr NamedFormat kNamedFormats[] = {
    NUV_NAMED(NUV_PIXELFORMAT_INDEX1LSB),   NUV_NAMED(NUV_PIXELFORMAT_INDEX1MSB),
    NUV_NAMED(NUV_PIXELFORMAT_INDEX4LSB),   NUV_NAMED(NUV_PIXELFORMAT_INDEX4MSB),
    NUV_NAMED(NUV_PIXELFORMAT_INDEX8),      NUV_NAMED(NUV_PIXELFORMAT_RGB332),
    NUV_NAMED(NUV_PIXELFORMAT_RGB444),      NUV_NAMED(NUV_PIXELFORMAT_RGB555),
    NUV_NAMED(NUV_PIXELFORMAT_RGB565),      NUV_NAMED(NUV_PIXELFORMAT_ARGB4444),
    NUV_NAMED(NUV_PIXELFORMAT_ARGB1555),    NUV_NAMED(NUV_PIXELFORMAT_RGBA4444),
    NUV_NAMED(NUV_PIXELFORMAT_RGBA5551),    NUV_NAMED(NUV_PIXELFORMAT_BGR444),
    NUV_NAMED(NUV_PIXELFORMAT_BGR555),      NUV_NAMED(NUV_PIXELFORMAT_BGR565),
    NUV_NAMED(NUV_PIXELFORMAT_ABGR4444),    NUV_NAMED(NUV_PIXELFORMAT_ABGR1555),
    NUV_NAMED(NUV_PIXELFORMAT_BGRA4444),    NUV_NAMED(NUV_PIXELFORMAT_BGRA5551),
    NUV_NAMED(NUV_PIXELFORMAT_RGB888),      NUV_NAMED(NUV_PIXELFORMAT_RGBX8888),
    NUV_NAMED(NUV_PIXELFORMAT_ARGB8888),    NUV_NAMED(NUV_PIXELFORMAT_ARGB2101010),
    NUV_NAMED(NUV_PIXELFORMAT_RGBA8888),    NUV_NAMED(NUV_PIXELFORMAT_BGR888),
    NUV_NAMED(NUV_PIXELFORMAT_BGRX8888),    NUV_NAMED(NUV_PIXELFORMAT_ABGR8888),
    NUV_NAMED(NUV_PIXELFORMAT_BGRA8888),    NUV_NAMED(NUV_PIXELFORMAT_RGB24),
    NUV_NAMED(NUV_PIXELFORMAT_BGR24),       NUV_NAMED(NUV_PIXELFORMAT_EXTERNAL_OES),
    NUV_NAMED(NUV_PIXELFORMAT_NV21),        NUV_NAMED(NUV_PIXELFORMAT_NV12),
    NUV_NAMED(NUV_PIXELFORMAT_YV12),        NUV_NAMED(NUV_PIXELFORMAT_YUY2),
    NUV_NAMED(NUV_PIXELFORMAT_YVYU),        NUV_NAMED(NUV_PIXELFORMAT_IYUV),
    NUV_NAMED(NUV_PIXELFORMAT_UYVY),
};
#undef NUV_NAMED

// Masks of each packed layout, first (most significant) to fourth.
constexpr uint32_t kLayoutMasks[9][4] = {
    {0, 0, 0, 0},
    {0x00000000, 0x000000E0, 0x0000001C, 0x00000003},
    {0x0000F000, 0x00000F00, 0x000000F0, 0x0000000F},
    {0x00008000, 0x00007C00, 0x000003E0, 0x0000001F},
    {0x0000F800, 0x000007C0, 0x0000003E, 0x00000001},
    {0x00000000, 0x0000F800, 0x000007E0, 0x0000001F},
    {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {0xC0000000, 0x3FF00000, 0x000FFC00, 0x000003FF},
    {0xFFC00000, 0x003FF000, 0x00000FFC, 0x00000003},
};

// Channel fed by each of the four masks per packed order: 0 R, 1 G, 2 B,
// 3 A, -1 unused.
constexpr int kOrderChannels[9][4] = {
    {-1, -1, -1, -1}, {-1, 0, 1, 2}, {0, 1, 2, -1}, {3, 0, 1, 2}, {0, 1, 2, 3},
    {-1, 2, 1, 0},    {2, 1, 0, -1}, {3, 2, 1, 0},  {2, 1, 0, 3},
};

// One row of a lookup from masks to a format code. A row matches only when all four masks are
// equal, alpha included.
struct MaskRule {
    uint32_t r, g, b, a;
    uint32_t format;
};

// Depths 15 and 16 both search this table, so 565 masks passed with a depth of 15 still give
// RGB565.
constexpr MaskRule kRules16[] = {
    {0x7C00, 0x03E0, 0x001F, 0, NUV_PIXELFORMAT_RGB555},
    {0x001F, 0x03E0, 0x7C00, 0, NUV_PIXELFORMAT_BGR555},
    {0x0F00, 0x00F0, 0x000F, 0xF000, NUV_PIXELFORMAT_ARGB4444},
    {0xF000, 0x0F00, 0x00F0, 0x000F, NUV_PIXELFORMAT_RGBA4444},
    {0x000F, 0x00F0, 0x0F00, 0xF000, NUV_PIXELFORMAT_ABGR4444},
    {0x00F0, 0x0F00, 0xF000, 0x000F, NUV_PIXELFORMAT_BGRA4444},
    {0x7C00, 0x03E0, 0x001F, 0x8000, NUV_PIXELFORMAT_ARGB1555},
    {0xF800, 0x07C0, 0x003E, 0x0001, NUV_PIXELFORMAT_RGBA5551},
    {0x001F, 0x03E0, 0x7C00, 0x8000, NUV_PIXELFORMAT_ABGR1555},
    {0x003E, 0x07C0, 0xF800, 0x0001, NUV_PIXELFORMAT_BGRA5551},
    {0xF800, 0x07E0, 0x001F, 0, NUV_PIXELFORMAT_RGB565},
    {0x001F, 0x07E0, 0xF800, 0, NUV_PIXELFORMAT_BGR565},
    {0x003F, 0x07C0, 0xF800, 0, NUV_PIXELFORMAT_RGB565},
};

// The alpha mask tells otherwise equal rows apart: the same colour masks give RGB888 with alpha 0
// and ARGB8888 with alpha 0xFF000000.
constexpr MaskRule kRules32[] = {
    {0x00FF0000, 0x0000FF00, 0x000000FF, 0, NUV_PIXELFORMAT_RGB888},
    {0xFF000000, 0x00FF0000, 0x0000FF00, 0, NUV_PIXELFORMAT_RGBX8888},
    {0x000000FF, 0x0000FF00, 0x00FF0000, 0, NUV_PIXELFORMAT_BGR888},
    {0x0000FF00, 0x00FF0000, 0xFF000000, 0, NUV_PIXELFORMAT_BGRX8888},
    {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, NUV_PIXELFORMAT_ARGB8888},
    {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, NUV_PIXELFORMAT_RGBA8888},
    {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, NUV_PIXELFORMAT_ABGR8888},
    {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, NUV_PIXELFORMAT_BGRA8888},
    {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, NUV_PIXELFORMAT_ARGB2101010},
};

// N is deduced from the table, so both rule tables can be searched whatever their length. A miss
// returns the unknown code without setting an error.
template <size_t N>
uint32_t match_rules(const MaskRule (&rules)[N], uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    for (const MaskRule& rule : rules) {
        if (rule.r == r && rule.g == g && rule.b == b && rule.a == a) return rule.format;
    }
    return NUV_PIXELFORMAT_UNKNOWN;
}

// The shift is the position of the lowest set bit, and the loss is 8 minus the number of ones.
// Mask 0x07E0 gives shift 5 and, with six ones, loss 2. The ten ones of 0x3FF00000 give shift 20
// and a loss of -2, stored as 254.
void channel_shift_loss(uint32_t mask, uint8_t* shift, uint8_t* loss) {
    *shift = 0;
    *loss = 8;
    // Without this return the loop below would never find a set bit and would not end. The loss of
    // 8 left behind makes pack_channel produce 0 for a missing channel.
    if (!mask) return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    // Only the run of ones at the lowest set bit counts.
    while (mask & 1) {
        mask >>= 1;
        --*loss;
    }
}

// Guards the g_formats list, the next links of its records and the reference counts changed by
// alloc_format and free_format.
NUV_SpinLock g_format_lock = 0;
// Head of the list of shared records, newest first. Indexed formats are not put on it.
NUV_PixelFormat* g_formats = nullptr;

// Holds the format lock for a scope, so the early returns in alloc_format and free_format release
// it too.
class SpinGuard {
public:
    SpinGuard() { NUV_AtomicLock(&g_format_lock); }
    ~SpinGuard() { NUV_AtomicUnlock(&g_format_lock); }
    // A copy would unlock a second time when it is destroyed.
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;
};

// Packing of one channel for MapRGB: wider-than-8-bit channels (loss stored
// as a wrapped negative) take the 8-bit value into their top bits.
inline uint32_t pack_channel(uint8_t v, uint8_t loss, uint8_t shift) {
    // For a 10-bit channel the loss is 254, and uint8_t(-254) is 2, so 255 becomes 1020 of a
    // possible 1023. In the usual case below, 255 with loss 3 and shift 11 gives 31 << 11, or
    // 0xF800.
    if (loss > 8) return (uint32_t(v) << uint8_t(-loss)) << shift;
    return (uint32_t(v) >> loss) << shift;
}

}  // namespace

const char* pixel_format_name(uint32_t format) {
    for (const NamedFormat& named : kNamedFormats) {
        if (named.code == format) return named.name;
    }
    return "NUV_PIXELFORMAT_UNKNOWN";
}

// Writes the masks in the order red, green, blue, alpha. On failure the outputs may already be
// partly written, which is why the callers here pass locals and copy them only on success.
bool pixel_format_to_masks(uint32_t format, int* bpp, uint32_t* masks) {
    if (NUV_ISPIXELFORMAT_FOURCC(format)) {
        NUV_SetError("FOURCC pixel formats are not supported");
        return false;
    }
    // From three bytes up the depth is the storage size, so a four-byte format reports 32 even
    // when fewer bits carry colour. Smaller formats report the bit count in their code.
    const uint32_t bytes = NUV_BYTESPERPIXEL(format);
    *bpp = bytes < 3 ? int(NUV_BITSPERPIXEL(format)) : int(bytes * 8);
    masks[0] = masks[1] = masks[2] = masks[3] = 0;
    // The two 24-bit byte-array formats are answered here, ahead of the packed test, with masks
    // written out by hand instead of taken from the layout table.
    if (format == NUV_PIXELFORMAT_BGR24) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        return true;
    }
    if (format == NUV_PIXELFORMAT_RGB24) {
        masks[0] = 0xFF, masks[1] = 0xFF00, masks[2] = 0xFF0000;
        return true;
    }
    // Other formats that are not packed, such as the indexed ones, succeed with all four masks
    // left at 0.
    if (!NUV_ISPIXELFORMAT_PACKED(format)) return true;
    const uint32_t layout = NUV_PIXELLAYOUT(format);
    const uint32_t order = NUV_PIXELORDER(format);
    // Both values index nine-row tables whose row 0 is only a filler, so anything outside 1 to 8
    // must stop here.
    if (layout < 1 || layout > 8 || order < 1 || order > 8) {
        NUV_SetError("Unknown pixel format");
        return false;
    }
    // Layout row 5 with order row 1 gives red 0xF800, green 0x07E0 and blue 0x001F; order row 5
    // swaps red and blue. A -1 drops the slot, so layout row 2 with order row 1 ignores 0xF000 and
    // alpha stays 0.
    for (int i = 0; i < 4; ++i) {
        const int channel = kOrderChannels[order][i];
        if (channel >= 0) masks[channel] = kLayoutMasks[layout][i];
    }
    return true;
}

// The reverse of pixel_format_to_masks. From 8 bits up, a red mask of 0 asks for the default
// format of that depth, and the other masks are then not looked at. Depths 1 and 4 ignore the
// masks and give the MSB variant.
uint32_t masks_to_pixel_format(int bpp, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    switch (bpp) {
    case 1: return NUV_PIXELFORMAT_INDEX1MSB;
    case 4: return NUV_PIXELFORMAT_INDEX4MSB;
    case 8:
        if (r == 0) return NUV_PIXELFORMAT_INDEX8;
        if (r == 0xE0 && g == 0x1C && b == 0x03 && a == 0) return NUV_PIXELFORMAT_RGB332;
        return NUV_PIXELFORMAT_UNKNOWN;
    case 12:
        if (r == 0) return NUV_PIXELFORMAT_RGB444;
        if (r == 0xF00 && g == 0xF0 && b == 0xF && a == 0) return NUV_PIXELFORMAT_RGB444;
        if (r == 0xF && g == 0xF0 && b == 0xF00 && a == 0) return NUV_PIXELFORMAT_BGR444;
        return NUV_PIXELFORMAT_UNKNOWN;
    case 15:
    case 16:
        if (r == 0) return bpp == 15 ? NUV_PIXELFORMAT_RGB555 : NUV_PIXELFORMAT_RGB565;
        return match_rules(kRules16, r, g, b, a);
    case 24:
        // At 24 bits the red mask alone decides.
        if (r == 0 || r == 0xFF0000) return NUV_PIXELFORMAT_BGR24;
        if (r == 0xFF) return NUV_PIXELFORMAT_RGB24;
        return NUV_PIXELFORMAT_UNKNOWN;
    case 32:
        if (r == 0) return NUV_PIXELFORMAT_RGB888;
        return match_rules(kRules32, r, g, b, a);
    default: return NUV_PIXELFORMAT_UNKNOWN;
    }
}

// The masks are worked out before the record is touched, so a bad code returns -1 and leaves it as
// it was.
int NUV_FillPixelFormat(NUV_PixelFormat* format, uint32_t pixel_format) {
    int bpp = 0;
    uint32_t masks[4];
    if (!pixel_format_to_masks(pixel_format, &bpp, masks)) return -1;
    // Clearing also sets the palette and next pointers to null; alloc_format and free_format rely
    // on both.
    std::memset(format, 0, sizeof(*format));
    format->format = pixel_format;
    format->bits_per_pixel = uint8_t(bpp);
    // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, and 1 bit gives 1.
    format->bytes_per_pixel = uint8_t((bpp + 7) / 8);
    format->r_mask = masks[0];
    format->g_mask = masks[1];
    format->b_mask = masks[2];
    format->a_mask = masks[3];
    channel_shift_loss(masks[0], &format->r_shift, &format->r_loss);
    channel_shift_loss(masks[1], &format->g_shift, &format->g_loss);
    channel_shift_loss(masks[2], &format->b_shift, &format->b_loss);
    channel_shift_loss(masks[3], &format->a_shift, &format->a_loss);
    // This first reference belongs to whoever asked for the record.
    format->refcount = 1;
    return 0;
}

// The lock is held from the search to the insertion. If it were dropped in between, two threads
// could both miss and add the same format twice.
NUV_PixelFormat* alloc_format(uint32_t pixel_format) {
    SpinGuard guard;
    for (NUV_PixelFormat* f = g_formats; f; f = f->next) {
        if (f->format == pixel_format) {
            // The caller gets the same record as the other holders, so each successful call needs
            // its own free_format.
            ++f->refcount;
            return f;
        }
    }
    auto* format = static_cast<NUV_PixelFormat*>(NUV_malloc(sizeof(NUV_PixelFormat)));
    if (!format) {
        out_of_memory();
        return nullptr;
    }
    // The record is not on the list yet, so it can be freed without unlinking.
    if (NUV_FillPixelFormat(format, pixel_format) < 0) {
        NUV_free(format);
        return nullptr;
    }
    // Indexed records carry their own palette, so each holder gets its own.
    if (!NUV_ISPIXELFORMAT_INDEXED(pixel_format)) {
        format->next = g_formats;
        g_formats = format;
    }
    return format;
}

void free_palette(NUV_Palette* palette);

// The count drop and the unlinking share one lock scope. Otherwise alloc_format could find a
// record whose count had reached 0 and hand it out just before it is freed.
void free_format(NUV_PixelFormat* format) {
    if (!format) {
        invalid_param("format");
        return;
    }
    {
        SpinGuard guard;
        // The test sees the count before the decrement: 2 leaves one holder and returns, while 1
        // goes on to destroy the record.
        if (format->refcount-- > 1) return;
        // Walking by the address of each link lets the head be removed like any other entry. An
        // indexed record is not found, and the list stays as it is.
        for (NUV_PixelFormat** link = &g_formats; *link; link = &(*link)->next) {
            if (*link == format) {
                *link = format->next;
                break;
            }
        }
    }
    // Runs after the lock is released; the record is off the list by now, so alloc_format can no
    // longer return it.
    if (format->palette) free_palette(format->palette);
    NUV_free(format);
}

// The caller owns the first reference. At least one colour is required.
NUV_Palette* alloc_palette(int ncolors) {
    if (ncolors < 1) {
        invalid_param("ncolors");
        return nullptr;
    }
    auto* palette = static_cast<NUV_Palette*>(NUV_malloc(sizeof(NUV_Palette)));
    if (!palette) {
        out_of_memory();
        return nullptr;
    }
    palette->colors =
        static_cast<NUV_Color*>(NUV_malloc(sizeof(NUV_Color) * size_t(unsigned(ncolors))));
    // The palette header is already allocated at this point and has to be released before failing.
    if (!palette->colors) {
        NUV_free(palette);
        out_of_memory();
        return nullptr;
    }
    palette->ncolors = ncolors;
    palette->version = 1;
    palette->refcount = 1;
    // Every byte is 0xFF, so a new palette starts as opaque white throughout.
    std::memset(palette->colors, 0xFF, sizeof(NUV_Color) * size_t(unsigned(ncolors)));
    return palette;
}

// Drops one reference; the colours and the palette go together when the last one is released.
void free_palette(NUV_Palette* palette) {
    if (!palette) {
        invalid_param("palette");
        return;
    }
    if (palette->refcount-- > 1) return;
    NUV_free(palette->colors);
    NUV_free(palette);
}

// The format takes its own reference, so the caller still has to release the one it holds. A null
// palette just detaches the current one. At 4 bits the capacity is 16, so a palette of 17 colours
// is refused and the current one stays.
int set_format_palette(NUV_PixelFormat* format, NUV_Palette* palette) {
    if (!format) return invalid_param("NUV_SetPixelFormatPalette(): format");
    if (palette) {
        // A 32-bit shift: 0 at 32 bits and negative at 31, so such formats
        // refuse every palette.
        const int capacity = int(uint32_t(1) << (format->bits_per_pixel & 31));
        const bool too_wide = format->bits_per_pixel >= 32 || palette->ncolors > capacity;
        if (too_wide) {
            return NUV_SetError(
                "NUV_SetPixelFormatPalette() passed a palette that doesn't match the format");
        }
    }
    // This must come before the release below: if the format held the last reference, setting the
    // same palette again would free it and then store a dead pointer.
    if (format->palette == palette) return 0;
    if (format->palette) free_palette(format->palette);
    format->palette = palette;
    if (palette) ++palette->refcount;
    return 0;
}

// A range running past the end is cut short but still written, and the call then returns -1. With
// 256 colours, 10 entries from index 250 store 6. firstcolor must not be negative.
int set_palette_colors(NUV_Palette* palette, const NUV_Color* colors, int firstcolor,
                       int ncolors) {
    if (!palette) return -1;
    int status = 0;
    if (ncolors > palette->ncolors - firstcolor) {
        ncolors = palette->ncolors - firstcolor;
        status = -1;
    }
    // Passing the palette's own entries skips the copy, so a caller can edit them in place and
    // call this just to raise the version. memmove also allows a source that overlaps the target.
    if (ncolors > 0 && colors != palette->colors + firstcolor) {
        std::memmove(palette->colors + firstcolor, colors, sizeof(NUV_Color) * size_t(ncolors));
    }
    // The version rises even when nothing was copied. It skips 0 on wrap-around, so 0 does not
    // appear as a version here.
    if (++palette->version == 0) palette->version = 1;
    return status;
}

// Finds the smallest sum of squared channel differences, alpha included. The largest sum is 4 *
// 255 * 255 = 260100, well below the starting value, so the first entry is taken as a candidate.
// The strict comparison keeps the lowest index on a tie.
uint8_t NUV_NearestPaletteIndex(const NUV_Palette* palette, uint8_t r, uint8_t g, uint8_t b,
                                uint8_t a) {
    uint32_t best_distance = 0xFFFFFFFFu;
    int best = 0;
    for (int i = 0; i < palette->ncolors; ++i) {
        const NUV_Color& c = palette->colors[i];
        const int dr = int(c.r) - r, dg = int(c.g) - g, db = int(c.b) - b, da = int(c.a) - a;
        const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db + da * da);
        if (distance < best_distance) {
            best = i;
            // An exact match cannot be beaten, so the rest of the palette is skipped.
            if (distance == 0) break;
            best_distance = distance;
        }
    }
    return uint8_t(best);
}

// With a palette the result is an index, and a call without alpha searches for an opaque colour.
// Otherwise the channels are packed and combined: for RGB565, the colour (255, 128, 0) gives
// 0xF800 | 0x0400 = 0xFC00.
uint32_t map_rgba(const NUV_PixelFormat* f, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                  bool with_alpha) {
    if (f->palette) return NUV_NearestPaletteIndex(f->palette, r, g, b, with_alpha ? a : 255);
    uint32_t pixel = pack_channel(r, f->r_loss, f->r_shift) |
                     pack_channel(g, f->g_loss, f->g_shift) |
                     pack_channel(b, f->b_loss, f->b_shift);
    // Setting all alpha bits makes the pixel opaque; a format without alpha has a mask of 0 and is
    // unaffected.
    if (!with_alpha) return pixel | f->a_mask;
    return pixel | (pack_channel(a, f->a_loss, f->a_shift) & f->a_mask);
}

// The reverse of map_rgba. The alpha pointer may be null, as it is when NUV_GetRGB calls; the
// other three are written without a check.
void get_rgba(uint32_t pixel, const NUV_PixelFormat* f, uint8_t* r, uint8_t* g, uint8_t* b,
              uint8_t* a) {
    if (f->palette) {
        // An index beyond the palette reads as black with alpha 0 instead of reaching past the
        // colour array.
        if (pixel < uint32_t(f->palette->ncolors)) {
            const NUV_Color& c = f->palette->colors[pixel];
            *r = c.r, *g = c.g, *b = c.b;
            if (a) *a = c.a;
        } else {
            *r = *g = *b = 0;
            if (a) *a = 0;
        }
        return;
    }
    *r = expand_channel((pixel & f->r_mask) >> f->r_shift, f->r_loss);
    *g = expand_channel((pixel & f->g_mask) >> f->g_shift, f->g_loss);
    *b = expand_channel((pixel & f->b_mask) >> f->b_shift, f->b_loss);
    if (a) *a = expand_channel((pixel & f->a_mask) >> f->a_shift, f->a_loss);
}

// Builds the 256 colours of a layout with red in bits 7 to 5, green in bits 4 to 2 and blue in
// bits 1 and 0. The array must hold 256 entries; for any depth but 8 it is left untouched.
void NUV_Fill332Palette(NUV_Color* colors, int bpp) {
    if (bpp != 8) return;
    for (int i = 0; i < 256; ++i) {
        int r = (i & 0xE0);
        // Repeating the bits downwards stretches three bits over the full range, so 0xE0 becomes
        // 0xFF and not 0xE0. Entry 0x6D comes out as red 109, green 109 and blue 85.
        r |= r >> 3 | r >> 6;
        int g = (i << 3) & 0xE0;
        g |= g >> 3 | g >> 6;
        int b = i & 0x3;
        // The two blue bits are repeated four times: 1 becomes 0x55 and 3 becomes 0xFF.
        b |= b << 2 | b << 4 | b << 6;
        colors[i] = NUV_Color{uint8_t(r), uint8_t(g), uint8_t(b), 255};
    }
}

// Sorts a palette into all opaque, all clear or mixed. An entry with any alpha between 0 and 255
// rules out both uniform cases.
void NUV_ClassifyPaletteAlpha(const NUV_Palette* palette, bool* is_opaque,
                              bool* has_alpha_channel) {
    bool all_opaque = true, all_clear = true;
    for (int i = 0; i < palette->ncolors; ++i) {
        all_opaque = all_opaque && palette->colors[i].a == 255;
        all_clear = all_clear && palette->colors[i].a == 0;
    }
    if (all_opaque) {
        *is_opaque = true, *has_alpha_channel = true;
    } else if (all_clear) {
        // Alphas that were never set: treat the palette as opaque.
        *is_opaque = true, *has_alpha_channel = false;
    } else {
        *is_opaque = false, *has_alpha_channel = true;
    }
}

// Fills 256 entries of 16 bits. A negative gamma or a null ramp sets an error and writes nothing.
void calculate_gamma_ramp(float gamma, uint16_t* ramp) {
    if (gamma < 0.0f) {
        invalid_param("gamma");
        return;
    }
    if (!ramp) {
        invalid_param("ramp");
        return;
    }
    // Handled apart because the exponent below is 1 / gamma; the ramp is all black.
    if (gamma == 0.0f) {
        std::memset(ramp, 0, 256 * sizeof(uint16_t));
        return;
    }
    if (gamma == 1.0f) {
        // Repeating the byte reaches both ends exactly: 0 stays 0, 128 gives 0x8080 and 255 gives
        // 65535.
        for (int i = 0; i < 256; ++i) ramp[i] = uint16_t((i << 8) | i);
        return;
    }
    const float exponent = 1.0f / gamma;
    for (int i = 0; i < 256; ++i) {
        // The factor is 1 / 256, and adding 0.5 rounds to nearest. With gamma 2, entry 64 is the
        // root of 0.25, or 0.5, which scales to 32768.
        int value = int(std::pow(double(i) * 0.00390625, double(exponent)) * 65535.0 + 0.5);
        if (value > 65535) value = 65535;
        ramp[i] = uint16_t(value);
    }
}

}  // namespace nuv::video

using namespace nuv::video;

extern "C" {

const char* NUV_GetPixelFormatName(uint32_t format) { return pixel_format_name(format); }

// Each output pointer may be null when the caller doesn't need that value. On failure none of them
// is written.
NUV_bool NUV_PixelFormatEnumToMasks(uint32_t format, int* bpp, uint32_t* r_mask,
                                    uint32_t* g_mask, uint32_t* b_mask, uint32_t* a_mask) {
    int bits = 0;
    uint32_t masks[4];
    if (!pixel_format_to_masks(format, &bits, masks)) return NUV_FALSE;
    if (bpp) *bpp = bits;
    if (r_mask) *r_mask = masks[0];
    if (g_mask) *g_mask = masks[1];
    if (b_mask) *b_mask = masks[2];
    if (a_mask) *a_mask = masks[3];
    return NUV_TRUE;
}

uint32_t NUV_MasksToPixelFormatEnum(int bpp, uint32_t r_mask, uint32_t g_mask, uint32_t b_mask,
                                    uint32_t a_mask) {
    return masks_to_pixel_format(bpp, r_mask, g_mask, b_mask, a_mask);
}

NUV_PixelFormat* NUV_AllocFormat(uint32_t pixel_format) { return alloc_format(pixel_format); }
void NUV_FreeFormat(NUV_PixelFormat* format) { free_format(format); }
NUV_Palette* NUV_AllocPalette(int ncolors) { return alloc_palette(ncolors); }
void NUV_FreePalette(NUV_Palette* palette) { free_palette(palette); }

int NUV_SetPixelFormatPalette(NUV_PixelFormat* format, NUV_Palette* palette) {
    return set_format_palette(format, palette);
}

int NUV_SetPaletteColors(NUV_Palette* palette, const NUV_Color* colors, int firstcolor,
                         int ncolors) {
    return set_palette_colors(palette, colors, firstcolor, ncolors);
}

uint32_t NUV_MapRGB(const NUV_PixelFormat* format, uint8_t r, uint8_t g, uint8_t b) {
    // The & 0 turns the error code into pixel 0. Since 0 is also a valid pixel, only the error
    // that was set tells the two apart.
    if (!format) return uint32_t(nuv::invalid_param("format") & 0);
    return map_rgba(format, r, g, b, 255, false);
}

uint32_t NUV_MapRGBA(const NUV_PixelFormat* format, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!format) return uint32_t(nuv::invalid_param("format") & 0);
    return map_rgba(format, r, g, b, a, true);
}

void NUV_GetRGB(uint32_t pixel, const NUV_PixelFormat* format, uint8_t* r, uint8_t* g,
                uint8_t* b) {
    get_rgba(pixel, format, r, g, b, nullptr);
}

void NUV_GetRGBA(uint32_t pixel, const NUV_PixelFormat* format, uint8_t* r, uint8_t* g,
                 uint8_t* b, uint8_t* a) {
    get_rgba(pixel, format, r, g, b, a);
}

void NUV_CalculateGammaRamp(float gamma, uint16_t* ramp) { calculate_gamma_ramp(gamma, ramp); }

}  // extern "C"
