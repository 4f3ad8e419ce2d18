// A deliberately plain blitter for the tests: it decides which documented
// rule applies to a source/destination/settings combination and then does
// that rule's arithmetic one channel at a time, with no tables, pairs,
// spreads or vectors. The real blitters must match it bit for bit.
#ifndef NUV_TESTS_BLIT_REFERENCE_H_
#define NUV_TESTS_BLIT_REFERENCE_H_

#include <cstdint>

#include "NUV_pixels.h"

namespace nuv::test {

struct RefSettings {
    const NUV_PixelFormat* src_fmt;
    const NUV_PixelFormat* dst_fmt;
    uint32_t flags;  // blit flags of the source
    uint32_t colorkey;
    uint8_t r, g, b, a;
    // Replaying a colour-key run-length encoding with surface alpha: the
    // 16-bit surface-alpha rule applies to keyed pixels too.
    bool rle_colorkey = false;
};

struct RefRect {
    int x, y, w, h;
};

// Blits src_rect of src onto dst_rect of dst (sizes differ only for scaled
// blits, which carry the scaling flag). Returns false when no blitter
// exists for the combination.
bool reference_blit(const RefSettings& s, const uint8_t* src, int src_pitch, RefRect src_rect,
                    uint8_t* dst, int dst_pitch, RefRect dst_rect);

// Expansion of a channel of (8 - loss) bits, from its formula.
int ref_expand(uint32_t value, int loss);

}  // namespace nuv::test

#endif
