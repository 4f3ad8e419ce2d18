// Bitmap family: 1- and 4-bit indexed sources. The source start has moved
// by whole bytes (the wrapper treats these formats as 1 byte per pixel), so
// every row starts reading at bit 0 of its first byte.
#include "video/blit_pixel.h"

namespace nuv::video {
namespace {

template <int kBits, bool kLsbFirst, IndexMode kMode>
void blit_bitmap(BlitParams* info) {
    constexpr unsigned kMask = (1u << kBits) - 1;
    constexpr int kPerByte = 8 / kBits;
    const int dbpp = info->dst_fmt->bytes_per_pixel;
    const uint8_t* src = info->src;
    uint8_t* dst = info->dst;
    for (int y = 0; y < info->dst_h; ++y, src += info->src_pitch, dst += info->dst_pitch) {
        const uint8_t* s = src;
        uint8_t* d = dst;
        unsigned byte = 0;
        for (int x = 0; x < info->dst_w; ++x, d += dbpp) {
            const int slot = x % kPerByte;
            if (slot == 0) byte = *s++;
            const int shift = kLsbFirst ? slot * kBits : 8 - kBits - slot * kBits;
            put_index<kMode>(info, d, byte >> shift & kMask);
        }
    }
}

template <int kBits, bool kLsbFirst>
RowBlitter pick(unsigned flags, int dst_bytes) {
    const bool blend_ok = kBits == 1 && dst_bytes >= 2;
    const bool table_ok = kBits == 1 || dst_bytes == 4;
    switch (flags) {
    case 0:
        return table_ok ? blit_bitmap<kBits, kLsbFirst, IndexMode::kCopy> : nullptr;
    case BLIT_COLORKEY:
        return table_ok ? blit_bitmap<kBits, kLsbFirst, IndexMode::kKeyed> : nullptr;
    case BLIT_MODULATE_ALPHA | BLIT_BLEND:
        return blend_ok ? blit_bitmap<kBits, kLsbFirst, IndexMode::kBlend> : nullptr;
    case BLIT_COLORKEY | BLIT_MODULATE_ALPHA | BLIT_BLEND:
        return blend_ok ? blit_bitmap<kBits, kLsbFirst, IndexMode::kKeyedBlend> : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

RowBlitter choose_bitmap_blitter(const BlitMapping* map) {
    const NUV_PixelFormat* sf = map->info.src_fmt;
    const unsigned flags = plain_flags(&map->info);
    const int dst_bytes = map->info.dst_fmt->bytes_per_pixel;
    // Both bit orders are honoured: LSB formats keep their first pixel in the
    // low bits, 4-bit ones included.
    const bool lsb = sf->format == NUV_PIXELFORMAT_INDEX1LSB ||
                     sf->format == NUV_PIXELFORMAT_INDEX4LSB;
    if (sf->bits_per_pixel == 1)
        return lsb ? pick<1, true>(flags, dst_bytes) : pick<1, false>(flags, dst_bytes);
    if (sf->bits_per_pixel == 4)
        return lsb ? pick<4, true>(flags, dst_bytes) : pick<4, false>(flags, dst_bytes);
    return nullptr;
}

}  // namespace nuv::video
