// 8-bit indexed family: every source byte indexes the mapping's table (or
// the source palette when blending).
#include "video/blit_pixel.h"

namespace nuv::video {
namespace {

// Runs over both rectangles with one source byte per pixel. The mode is a template argument, so
// each chosen blitter has its own fixed put_index variant.
template <IndexMode kMode>
void blit_index8(BlitParams* info) {
    for_each_pixel(info, 1, info->dst_fmt->bytes_per_pixel,
                   [&](const uint8_t* s, uint8_t* d) { put_index<kMode>(info, d, *s); });
}

}  // namespace

RowBlitter choose_index8_blitter(const BlitMapping* map) {
    const int dst_bytes = map->info.dst_fmt->bytes_per_pixel;
    switch (plain_flags(&map->info)) {
    case 0:
        return blit_index8<IndexMode::kCopy>;
    case BLIT_COLORKEY:
        return blit_index8<IndexMode::kKeyed>;
    // With alpha 255 the blend reduces to the keyed copy; another alpha value gets null.
    case BLIT_COLORKEY | BLIT_BLEND:
        return map->info.a == 255 ? blit_index8<IndexMode::kKeyed> : nullptr;
    // The blending modes need a destination of at least 2 bytes per pixel, so 1-byte destinations
    // get null here.
    case BLIT_MODULATE_ALPHA | BLIT_BLEND:
        return dst_bytes >= 2 ? blit_index8<IndexMode::kBlend> : nullptr;
    case BLIT_COLORKEY | BLIT_MODULATE_ALPHA | BLIT_BLEND:
        return dst_bytes >= 2 ? blit_index8<IndexMode::kKeyedBlend> : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace nuv::video
