// Rectangle fills.
#include <cstring>

#include "NUV_surface.h"
#include "internal.h"
#include "video/fill.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace nuv::video {

// Fills rectangles of a surface with one packed pixel value. Both exported functions end in
// fill_rects, which checks the surface, clips each rectangle to the surface's clip_rect and hands
// the rest to fill_rect. That turns the rectangle into rows, or one long row, and fill_row picks
// the filler for the pixel size. The 16-bit filler joins two pixels into one value and reuses the
// 32-bit filler. No state is kept between calls.
void fill_row_32_plain(uint8_t* dst, size_t pixels, uint32_t color) {
    for (size_t i = 0; i < pixels; ++i) std::memcpy(dst + i * 4, &color, 4);
}

// The row is written in shrinking steps. With vector stores, 25 pixels starting 4 bytes past a
// 16-byte boundary split into 3 head pixels, one block of 16, one of 4 and a tail of 2.
void fill_row_32(uint8_t* dst, size_t pixels, uint32_t color) {
    // Equal bytes: the C library's fill is as fast as it gets.
    if ((color & 0xFF) * 0x01010101u == color) {
        std::memset(dst, int(color & 0xFF), pixels * 4);
        return;
    }
    // Head pixels up to 16-byte alignment (a surface row is 4-byte aligned
    // at best, so the head may also be the whole row).
    while (pixels && (reinterpret_cast<uintptr_t>(dst) & 15)) {
        // An address that is not a multiple of 4 cannot reach 16-byte alignment in steps of 4, so
        // this loop then writes the whole row.
        std::memcpy(dst, &color, 4);
        dst += 4;
        --pixels;
    }
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(color));
    // _mm_store_si128 needs a 16-byte aligned address. The head loop ends either aligned or with
    // no pixels left, so these stores keep to that.
    for (; pixels >= 16; pixels -= 16, dst += 64) {
        _mm_store_si128(reinterpret_cast<__m128i*>(dst), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + 16), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + 32), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + 48), v);
    }
    for (; pixels >= 4; pixels -= 4, dst += 16) _mm_store_si128(reinterpret_cast<__m128i*>(dst), v);
#elif defined(__ARM_NEON)
    const uint32x4_t v = vdupq_n_u32(color);
    for (; pixels >= 16; pixels -= 16, dst += 64) {
        vst1q_u32(reinterpret_cast<uint32_t*>(dst), v);
        vst1q_u32(reinterpret_cast<uint32_t*>(dst + 16), v);
        vst1q_u32(reinterpret_cast<uint32_t*>(dst + 32), v);
        vst1q_u32(reinterpret_cast<uint32_t*>(dst + 48), v);
    }
    for (; pixels >= 4; pixels -= 4, dst += 16) vst1q_u32(reinterpret_cast<uint32_t*>(dst), v);
#else
    const uint64_t pair = uint64_t(color) << 32 | color;
    for (; pixels >= 2; pixels -= 2, dst += 8) std::memcpy(dst, &pair, 8);
#endif
    fill_row_32_plain(dst, pixels, color);
}

void fill_row_16_plain(uint8_t* dst, size_t pixels, uint16_t color) {
    for (size_t i = 0; i < pixels; ++i) std::memcpy(dst + i * 2, &color, 2);
}

void fill_row_16(uint8_t* dst, size_t pixels, uint16_t color) {
    if (pixels && (reinterpret_cast<uintptr_t>(dst) & 2)) {
        std::memcpy(dst, &color, 2);
        dst += 2;
        --pixels;
    }
    // 0x1234 becomes 0x12341234. The call does not move dst, so the odd last pixel is placed from
    // the same base: 7 pixels make 3 pairs, and the last one goes to byte 12.
    fill_row_32(dst, pixels / 2, uint32_t(color) * 0x10001u);
    if (pixels & 1) std::memcpy(dst + (pixels & ~size_t(1)) * 2, &color, 2);
}

// The lowest byte goes first in memory whatever the machine's byte order: 0x123456 is stored as 56
// 34 12.
void fill_row_24(uint8_t* dst, size_t pixels, uint32_t color) {
    const uint8_t b0 = uint8_t(color), b1 = uint8_t(color >> 8), b2 = uint8_t(color >> 16);
    for (size_t i = 0; i < pixels; ++i, dst += 3) {
        dst[0] = b0;
        dst[1] = b1;
        dst[2] = b2;
    }
}

namespace {

void fill_row(uint8_t* dst, size_t pixels, int bpp, uint32_t color) {
    switch (bpp) {
    case 1: std::memset(dst, int(color & 0xFF), pixels); break;
    case 2: fill_row_16(dst, pixels, uint16_t(color)); break;
    case 3: fill_row_24(dst, pixels, color); break;
    default: fill_row_32(dst, pixels, color); break;
    }
}

// The rectangle must already be clipped: its coordinates are converted to size_t, where a negative
// one would become huge.
void fill_rect(NUV_Surface* dst, const NUV_Rect& r, int bpp, uint32_t color) {
    auto* row = static_cast<uint8_t*>(dst->pixels) + size_t(r.y) * size_t(dst->pitch) +
                size_t(r.x) * size_t(bpp);
    const size_t row_bytes = size_t(r.w) * size_t(bpp);
    // Rows that follow each other without a gap fill as one long row.
    if (size_t(dst->pitch) == row_bytes) {
        fill_row(row, size_t(r.w) * size_t(r.h), bpp, color);
        return;
    }
    for (int y = 0; y < r.h; ++y, row += dst->pitch) fill_row(row, size_t(r.w), bpp, color);
}

int fill_rects(NUV_Surface* dst, const NUV_Rect* rects, int count, uint32_t color) {
    if (!dst) return invalid_param("NUV_FillRects(): dst");
    // An empty surface succeeds before its pixels pointer is looked at, so it may be null.
    if (dst->w == 0 || dst->h == 0) return 0;
    if (!dst->pixels) return NUV_SetError("NUV_FillRects(): You must lock the surface");
    if (!rects) return invalid_param("NUV_FillRects(): rects");
    const NUV_PixelFormat* f = dst->format;
    if (f->bits_per_pixel < 8) {
        if (count == 1 && f->bits_per_pixel == 4 && rects[0].x == 0 && rects[0].y == 0 &&
            rects[0].w == dst->w && rects[0].h == dst->h) {
            // Two pixels share a byte, so colour 3 becomes 0x33.
            const uint8_t byte = uint8_t(color | color << 4);
            std::memset(dst->pixels, byte, size_t(dst->h) * size_t(dst->pitch));
            return 1;
        }
        return NUV_SetError("NUV_FillRects(): Unsupported surface format");
    }
    const int bpp = f->bytes_per_pixel;
    if (bpp < 1 || bpp > 4) return NUV_SetError("Unsupported pixel format");
    if (bpp == 1) color = (color & 0xFF) * 0x01010101u;
    if (bpp == 2) color = (color & 0xFFFF) * 0x10001u;
    for (int i = 0; i < count; ++i) {
        NUV_Rect clipped;
        // A rectangle with nothing inside the clip area is skipped and does not fail the call.
        if (!NUV_IntersectRect(&rects[i], &dst->clip_rect, &clipped)) continue;
        fill_rect(dst, clipped, bpp, color);
    }
    return 0;
}

}  // namespace
}  // namespace nuv::video

extern "C" {

int NUV_FillRect(NUV_Surface* dst, const NUV_Rect* rect, uint32_t color) {
    if (!dst) return nuv::invalid_param("NUV_FillRect(): dst");
    if (!rect) {
        // With an empty clip area there is nothing to draw, so the call succeeds before the pixel
        // and format checks in fill_rects.
        if (dst->clip_rect.w <= 0 || dst->clip_rect.h <= 0) return 0;
        rect = &dst->clip_rect;
    }
    return nuv::video::fill_rects(dst, rect, 1, color);
}

int NUV_FillRects(NUV_Surface* dst, const NUV_Rect* rects, int count, uint32_t color) {
    return nuv::video::fill_rects(dst, rects, count, color);
}

}  // extern "C"
