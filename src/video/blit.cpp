// The blit mapping: its lifetime, its translation tables, the order in which
// a row blitter is chosen, the software blit wrapper and the copy blitter.
#include "video/blit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace nuv::video {

// Prepares and runs blits through the mapping that the source surface holds. BuildBlitMapping
// compares the two formats, makes a translation table if one is needed and enters the mapping in
// the destination's list; ChooseBlitter then stores a row blitter in it. software_blit later fills
// in pointers and sizes and calls that row blitter. The list lets InvalidateMappingsTo cut the
// mappings that point at a surface. A mapping owns its table and its place in the list, so it is
// invalidated before it is freed or rebuilt.
BlitMapping* AllocBlitMapping() {
    auto* map = static_cast<BlitMapping*>(NUV_calloc(1, sizeof(BlitMapping)));
    if (!map) {
        out_of_memory();
        return nullptr;
    }
    map->info.r = map->info.g = map->info.b = map->info.a = 0xFF;
    return map;
}

// Can be called again on an empty mapping. The list entry goes first, because finding the list
// needs map->dst. Flags and modulation are kept for the next build.
void InvalidateBlitMapping(BlitMapping* map) {
    if (!map) return;
    if (map->dst) list_remove(blit_targets(map->dst), map);
    map->dst = nullptr;
    map->src_palette_version = 0;
    map->dst_palette_version = 0;
    NUV_free(map->info.table);
    map->info.table = nullptr;
}

void FreeBlitMapping(BlitMapping* map) {
    if (!map) return;
    InvalidateBlitMapping(map);
    NUV_free(map);
}

void InvalidateMappingsTo(NUV_Surface* surface) {
    ListNode* head = *blit_targets(surface);
    *blit_targets(surface) = nullptr;
    for (ListNode* node = head; node; node = node->next) {
        auto* map = static_cast<BlitMapping*>(node->entry);
        // The list is already detached: forget the destination first so that
        // invalidating does not search it.
        map->dst = nullptr;
        InvalidateBlitMapping(map);
    }
    list_clear(&head);
}

namespace {

bool is_indexed(const NUV_PixelFormat* f) { return NUV_ISPIXELFORMAT_INDEXED(f->format); }

// Entries past the source palette's end stay 0 from calloc, so a stray pixel value still reads
// inside the table.
uint8_t* index_to_index_table(const NUV_Palette* src, const NUV_Palette* dst) {
    auto* table = static_cast<uint8_t*>(NUV_calloc(256, 1));
    if (!table) {
        out_of_memory();
        return nullptr;
    }
    for (int i = 0; i < src->ncolors && i < 256; ++i) {
        const NUV_Color& c = src->colors[i];
        table[i] = NUV_NearestPaletteIndex(dst, c.r, c.g, c.b, c.a);
    }
    return table;
}

uint8_t* index_to_color_table(const NUV_Palette* pal, const NUV_PixelFormat* df,
                              const BlitParams& mod) {
    // A 3-byte pixel gets a 4-byte entry, so that the whole mapped value is stored in one piece at
    // 4 * i.
    const int entry_bytes = df->bytes_per_pixel == 3 ? 4 : df->bytes_per_pixel;
    auto* table = static_cast<uint8_t*>(NUV_calloc(256, entry_bytes));
    if (!table) {
        out_of_memory();
        return nullptr;
    }
    for (int i = 0; i < pal->ncolors && i < 256; ++i) {
        const NUV_Color& c = pal->colors[i];
        // Modulation is built into the table: a red of 200 with mod.r 128 becomes 200 * 128 / 255
        // = 100.
        uint32_t v = NUV_MapRGBA(df, uint8_t(c.r * mod.r / 255), uint8_t(c.g * mod.g / 255),
                                 uint8_t(c.b * mod.b / 255), uint8_t(c.a * mod.a / 255));
        switch (entry_bytes) {
        case 1: table[i] = uint8_t(v); break;
        case 2: { uint16_t h = uint16_t(v); std::memcpy(table + 2 * i, &h, 2); break; }
        default: std::memcpy(table + 4 * i, &v, 4); break;
        }
    }
    return table;
}

// An index for each of 256 coarse colours stands in for a palette search per pixel. The palette on
// the stack is needed only while the table is made, as the table keeps nothing but indices.
uint8_t* color_to_index_table(const NUV_Palette* dst) {
    NUV_Palette pal332;
    NUV_Color colors[256];
    NUV_Fill332Palette(colors, 8);
    pal332.ncolors = 256;
    pal332.colors = colors;
    pal332.version = 1;
    pal332.refcount = 1;
    return index_to_index_table(&pal332, dst);
}

// A source palette that is a prefix of the destination's matches: 16 colours against 256 pass if
// the first 16 are equal, as each index then means the same colour in both. The size test comes
// first and keeps memcmp inside dst->colors.
bool palettes_match(const NUV_Palette* src, const NUV_Palette* dst) {
    if (src->ncolors > dst->ncolors) return false;
    return src == dst ||
           std::memcmp(src->colors, dst->colors, sizeof(NUV_Color) * size_t(src->ncolors)) == 0;
}

// Drops the half-built mapping, so that it neither keeps its table nor stays in the destination's
// list.
int unsupported_combination(BlitMapping* map) {
    InvalidateBlitMapping(map);
    return NUV_SetError("Blit combination not supported");
}

}  // namespace

uint32_t compute_cpu_features() {
    if (const char* env = NUV_getenv("NUV_BLIT_CPU_FEATURES")) {
        unsigned value = 0;
        // Text that does not start with a number switches the features off rather than falling
        // back to detection.
        if (std::sscanf(env, "%u", &value) != 1) value = 0;
        return value;
    }
    uint32_t features = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("mmx")) features |= 0x1;
    if (__builtin_cpu_supports("sse")) features |= 0x4;
    if (__builtin_cpu_supports("sse2")) features |= 0x8;
#endif
    return features;
}

uint32_t blit_cpu_features() {
    // Racing first calls compute the same value, so a plain static is enough.
    static uint32_t features = 0x7FFFFFFF;
    if (features == 0x7FFFFFFF) features = compute_cpu_features();
    return features;
}

int BuildBlitMapping(NUV_Surface* src, NUV_Surface* dst) {
    BlitMapping* map = src->map;
    if (src->flags & NUV_SURFACE_RLE) DecodeSurfaceRLE(src, true);
    InvalidateBlitMapping(map);
    map->identity = 0;

    const NUV_PixelFormat* sf = src->format;
    const NUV_PixelFormat* df = dst->format;
    const bool src_indexed = is_indexed(sf), dst_indexed = is_indexed(df);
    if ((src_indexed && !sf->palette) || (dst_indexed && !df->palette))
        return unsupported_combination(map);

    if (!src_indexed && !dst_indexed) {
        // Compares addresses, so equal formats held in two objects still go through a converting
        // blitter.
        map->identity = sf == df;
    } else if (!src_indexed) {
        map->info.table = color_to_index_table(df->palette);
        if (!map->info.table) return -1;
    } else if (!dst_indexed) {
        map->info.table = index_to_color_table(sf->palette, df, map->info);
        if (!map->info.table) return -1;
    } else if (palettes_match(sf->palette, df->palette)) {
        // A 1-bit source onto an 8-bit destination with the same colours
        // needs no table either: the bitmap blitters write the bit itself.
        map->identity = sf->bits_per_pixel == df->bits_per_pixel;
    } else {
        map->info.table = index_to_index_table(sf->palette, df->palette);
        if (!map->info.table) return -1;
    }

    map->dst = dst;
    if (list_add(blit_targets(dst), map) < 0) {
        // Cleared first, as the mapping is not in the list and the invalidation would search for
        // it.
        map->dst = nullptr;
        InvalidateBlitMapping(map);
        return -1;
    }
    map->dst_palette_version = df->palette ? df->palette->version : 0;
    map->src_palette_version = sf->palette ? sf->palette->version : 0;
    return ChooseBlitter(src);
}

int ChooseBlitter(NUV_Surface* src) {
    BlitMapping* map = src->map;
    NUV_Surface* dst = map->dst;
    if (!dst || dst->format->bits_per_pixel < 8) return unsupported_combination(map);
    if (src->flags & NUV_SURFACE_RLE) DecodeSurfaceRLE(src, true);

    map->blit = software_blit;
    BlitParams& info = map->info;
    info.src_fmt = src->format;
    info.src_pitch = src->pitch;
    info.dst_fmt = dst->format;
    info.dst_pitch = dst->pitch;
    const NUV_PixelFormat* sf = info.src_fmt;
    const NUV_PixelFormat* df = info.dst_fmt;

    // A successful encoding ends the choice here; otherwise an ordinary row blitter is picked
    // below.
    if ((info.flags & BLIT_RLE_WANTED) && EncodeSurfaceRLE(src) == 0) return 0;

    RowBlitter blitter = nullptr;
    // The RLE wish does not alter pixels, so it is masked out; any other flag, such as blending,
    // rules out a plain copy.
    if (map->identity && (info.flags & ~BLIT_RLE_WANTED) == 0) {
        blitter = blit_copy;
    } else if (sf->r_loss > 8 || df->r_loss > 8) {
        // 10-bit channels: only the slow blitter converts them, and it knows
        // nothing of palettes.
        if (is_indexed(sf) || is_indexed(df)) return unsupported_combination(map);
        blitter = blit_slow;
    } else {
        if (is_indexed(sf) && sf->bits_per_pixel < 8) blitter = choose_bitmap_blitter(map);
        else if (is_indexed(sf) && sf->bytes_per_pixel == 1) blitter = choose_index8_blitter(map);
        else if (info.flags & BLIT_BLEND) blitter = choose_alpha_blitter(map);
        else blitter = choose_convert_blitter(map);
        // Order matters: the specialised choosers come first, then the generated blitters, and the
        // slow one last. Palette and FOURCC formats get no slow path and fail instead.
        if (!blitter)
            blitter = choose_generated_blitter(sf->format, df->format, info.flags,
                                               blit_cpu_features());
        if (!blitter) {
            const bool special = is_indexed(sf) || is_indexed(df) ||
                                 NUV_ISPIXELFORMAT_FOURCC(sf->format) ||
                                 NUV_ISPIXELFORMAT_FOURCC(df->format);
            if (special) return unsupported_combination(map);
            blitter = blit_slow;
        }
    }
    map->data = reinterpret_cast<void*>(blitter);
    return 0;
}

// The rectangles are used as given, without clipping, so they must lie inside both surfaces. An
// empty source rectangle succeeds without drawing.
int software_blit(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect) {
    int result = 0;
    const bool lock_dst = dst->flags & NUV_SURFACE_RLE;
    const bool lock_src = src->flags & NUV_SURFACE_RLE;
    // The destination is locked first and unlocked last, so a failed source lock has just this one
    // to undo.
    if (lock_dst && NUV_LockSurface(dst) < 0) return -1;
    if (lock_src && NUV_LockSurface(src) < 0) {
        if (lock_dst) NUV_UnlockSurface(dst);
        return -1;
    }
    // Locking an encoded source decodes it and drops its blitter.
    if (!src->map->data || src->map->blit != software_blit) result = -1;
    if (result == 0 && srcrect->w > 0 && srcrect->h > 0) {
        BlitParams& info = src->map->info;
        const int sbpp = src->format->bytes_per_pixel, dbpp = dst->format->bytes_per_pixel;
        info.src = static_cast<uint8_t*>(src->pixels) + ptrdiff_t(srcrect->y) * src->pitch +
                   ptrdiff_t(srcrect->x) * sbpp;
        info.src_w = srcrect->w;
        info.src_h = srcrect->h;
        // Bytes from the end of one row to the start of the next: pitch 256 and 50 pixels of 4
        // bytes give 56.
        info.src_skip = src->pitch - info.src_w * sbpp;
        info.dst = static_cast<uint8_t*>(dst->pixels) + ptrdiff_t(dstrect->y) * dst->pitch +
                   ptrdiff_t(dstrect->x) * dbpp;
        info.dst_w = dstrect->w;
        info.dst_h = dstrect->h;
        info.dst_skip = dst->pitch - info.dst_w * dbpp;
        reinterpret_cast<RowBlitter>(src->map->data)(&info);
    }
    if (lock_src) NUV_UnlockSurface(src);
    if (lock_dst) NUV_UnlockSurface(dst);
    return result;
}

void blit_copy(BlitParams* info) {
    const size_t row_bytes = size_t(info->dst_w) * info->dst_fmt->bytes_per_pixel;
    const int rows = info->dst_h;
    uint8_t* src = info->src;
    uint8_t* dst = info->dst;
    // Spans count whole pitches, so two side-by-side areas of one surface also test as
    // overlapping; that costs just the memmove path.
    const size_t src_span = size_t(rows) * info->src_pitch;
    const size_t dst_span = size_t(rows) * info->dst_pitch;
    const bool overlap = dst < src + src_span && src < dst + dst_span;
    if (!overlap && size_t(info->src_pitch) == row_bytes && size_t(info->dst_pitch) == row_bytes) {
        std::memcpy(dst, src, row_bytes * size_t(rows));  // both sides contiguous
    } else if (!overlap) {
        for (int y = 0; y < rows; ++y, src += info->src_pitch, dst += info->dst_pitch)
            std::memcpy(dst, src, row_bytes);
    } else if (dst < src) {
        for (int y = 0; y < rows; ++y, src += info->src_pitch, dst += info->dst_pitch)
            std::memmove(dst, src, row_bytes);
    } else {
        // Moving down: with dst one row below src, going from the top would overwrite row 1 before
        // it is read, so the last row goes first. memmove handles a row that overlaps itself.
        src += ptrdiff_t(rows - 1) * info->src_pitch;
        dst += ptrdiff_t(rows - 1) * info->dst_pitch;
        for (int y = 0; y < rows; ++y, src -= info->src_pitch, dst -= info->dst_pitch)
            std::memmove(dst, src, row_bytes);
    }
}

}  // namespace nuv::video
