// Surfaces with random pixels and palettes for the blit tests, and the
// comparison that names the first differing pixel.
#ifndef NUV_TESTS_BLIT_BLIT_FIXTURE_H_
#define NUV_TESTS_BLIT_BLIT_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NUV_surface.h"
#include "reference.h"

namespace nuv::test {

struct SurfaceDeleter {
    void operator()(NUV_Surface* s) const { NUV_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<NUV_Surface, SurfaceDeleter>;

extern const uint32_t kAllFormats[31];

std::string format_short_name(uint32_t format);

// Random bytes over the whole pixel memory; indexed formats get a random
// palette of their full size.
SurfacePtr random_surface(uint32_t format, int w, int h, std::mt19937& rng);
// Picks a key from the source's pixels and copies it to a few more places.
uint32_t plant_key(NUV_Surface* s, std::mt19937& rng);
std::vector<uint8_t> pixels_of(NUV_Surface* s);
// The blit settings the surface code stored for src.
RefSettings settings_of(NUV_Surface* src, NUV_Surface* dst);
void expect_same_pixels(NUV_Surface* s, const std::vector<uint8_t>& expected);

}  // namespace nuv::test

#endif
