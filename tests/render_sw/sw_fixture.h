// Shared pieces of the software renderer tests: owning handles, pixel
// access, and an image comparison that names the first differing pixel.
#ifndef NUV_TESTS_RENDER_SW_SW_FIXTURE_H_
#define NUV_TESTS_RENDER_SW_SW_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "NUV_render.h"
#include "NUV_surface.h"

namespace nuv::test {

// Stateless deleter, so the handle stays as small as a raw pointer. unique_ptr skips it when the
// pointer is null.
struct SurfaceFree {
    void operator()(NUV_Surface* s) const { NUV_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<NUV_Surface, SurfaceFree>;

struct RendererFree {
    void operator()(NUV_Renderer* r) const { NUV_DestroyRenderer(r); }
};
using RendererPtr = std::unique_ptr<NUV_Renderer, RendererFree>;

inline SurfacePtr make_surface(uint32_t format, int w, int h) {
    return SurfacePtr(NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, format));
}

// Returns the raw value in the surface's own format, not RGBA. Rows are stepped by pitch because
// they may carry padding beyond w * bpp. The coordinates must lie inside the surface, since
// nothing here checks them.
inline uint32_t get_pixel(const NUV_Surface* s, int x, int y) {
    const int bpp = s->format->bytes_per_pixel;
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    // Zeroed first because a pixel of 2 or 3 bytes fills only the low part: bytes 34 12 read as
    // 0x1234.
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bpp));  // little-endian host and target
    return v;
}

// Stores the low bpp bytes of v and drops the rest, so v must already be mapped to the surface's
// format.
inline void put_pixel(NUV_Surface* s, int x, int y, uint32_t v) {
    const int bpp = s->format->bytes_per_pixel;
    uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    std::memcpy(p, &v, size_t(bpp));
}

// Equal pixel by pixel; on failure the message names the first difference.
inline ::testing::AssertionResult same_image(const NUV_Surface* actual,
                                             const NUV_Surface* expected) {
    // Must come first: the loops below use actual's size to index both images. Raw values are
    // compared, so both need the same pixel format.
    if (actual->w != expected->w || actual->h != expected->h) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < actual->h; ++y) {
        for (int x = 0; x < actual->w; ++x) {
            const uint32_t a = get_pixel(actual, x, y), e = get_pixel(expected, x, y);
            if (a != e) {
                // The post-increment lets only the first mismatch see 0 and be formatted; later
                // ones are just counted.
                if (differing++ == 0) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "at (%d, %d): 0x%08X, expected 0x%08X", x, y,
                                  a, e);
                    first = buf;
                }
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, first " << first;
}

}  // namespace nuv::test

#endif
