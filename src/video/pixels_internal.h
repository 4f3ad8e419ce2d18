// Pixel-format helpers shared inside src/video: the format record filler,
// nearest-colour search, the 3-3-2 palette, palette alpha classification and
// the channel expansion tables the blitters use to widen channels to 8 bits.
#ifndef NUV_SRC_VIDEO_PIXELS_INTERNAL_H_
#define NUV_SRC_VIDEO_PIXELS_INTERNAL_H_

#include <cstdint>

#include "NUV_pixels.h"

namespace nuv::video {

// Table that widens a channel of (8 - loss) bits to 8 bits, loss 0..8;
// entry i is i * 255 / (2^(8 - loss) - 1), and loss 8 (a missing channel) has
// the single entry 255.
const uint8_t* expansion_table(int loss);

// Widens channel value v of a channel with the given loss; safe for every
// loss value a record can hold (wider channels keep their top 8 bits).
inline uint8_t expand_channel(uint32_t v, uint8_t loss) {
    if (loss > 8) return static_cast<uint8_t>(v >> static_cast<uint8_t>(-loss));
    return expansion_table(loss)[v];
}

int NUV_FillPixelFormat(NUV_PixelFormat* format, uint32_t pixel_format);
uint8_t NUV_NearestPaletteIndex(const NUV_Palette* palette, uint8_t r, uint8_t g, uint8_t b,
                                uint8_t a);
void NUV_Fill332Palette(NUV_Color* colors, int bpp);
void NUV_ClassifyPaletteAlpha(const NUV_Palette* palette, bool* is_opaque,
                              bool* has_alpha_channel);

}  // namespace nuv::video

#endif
