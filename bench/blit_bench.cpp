// Blitter throughput beside its peers in the same run: memcpy for the copy
// blitter, pixman's OVER and libyuv's ARGBBlend for per-pixel alpha, and
// libyuv's RGB24ToARGB for the 24-to-32-bit shuffle. Every case processes
// width x height source pixels, reported as bytes of 32-bit pixels.
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "NUV_surface.h"
#include "video/blit_alpha.h"

namespace {

// Measures the library's blits and row kernels against memcpy, pixman and libyuv over images of
// pseudo-random pixels. Surfaces come from random_surface or, for sprite cases, sprite_surface,
// which then replaces only the alpha. Shared drivers such as nuv_blit and pixman_over read width
// and height from the benchmark's two arguments, build both images before the timed loop and
// report through finish. Fixed seeds repeat the same pixels in every run, and partners use the
// same source seed, so they blend identical input. The blends write onto their own earlier output,
// since destinations are not reset between passes.
NUV_Surface* random_surface(uint32_t format, int w, int h, uint32_t seed) {
    NUV_Surface* s = NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, format);
    std::mt19937 rng(seed);
    auto* bytes = static_cast<uint8_t*>(s->pixels);
    for (int i = 0; i < s->h * s->pitch; ++i) bytes[i] = uint8_t(rng());
    return s;
}

// Sprite-like alpha over random colours: discs on a 256-pixel grid, opaque
// inside, clear outside, with a ramp of a few pixels at the rim. Peers blend
// every pixel the same way, so only the library's times change with it.
NUV_Surface* sprite_surface(int w, int h, uint32_t seed) {
    NUV_Surface* s = random_surface(NUV_PIXELFORMAT_ARGB8888, w, h, seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // Offsets from the centre of the pixel's 256 by 256 cell, each from -128 to 127.
            const int dx = x % 256 - 128, dy = y % 256 - 128;
            // Needs no square root: alpha falls from 255 at radius 96, where 10000 - 9216 = 784,
            // to 0 at radius 100. At radius 98 the difference is 396, and 396 * 255 / 784 gives
            // 128.
            const int edge = (100 * 100 - (dx * dx + dy * dy)) * 255 / 784;  // > 0 inside
            const uint32_t alpha = uint32_t(edge <= 0 ? 0 : edge >= 255 ? 255 : edge);
            // Replaces the top byte, which is alpha in ARGB8888, and keeps the random colour below
            // it.
            row[x] = (row[x] & 0x00FFFFFF) | alpha << 24;
        }
    }
    return s;
}

void finish(benchmark::State& state, int w, int h) {
    // Always 4 bytes a pixel, even for 565 or 24-bit formats, so that cases of one size compare
    // directly; 1920 x 1080 counts 8294400 bytes a pass. Widening first keeps the product out of
    // int.
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

void nuv_blit(benchmark::State& state, uint32_t src_format, uint32_t dst_format, bool blend,
              bool sprite = false) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // The sprite path ignores src_format and always makes an ARGB8888 surface, so callers that ask
    // for sprites must pass that format.
    NUV_Surface* src = sprite ? sprite_surface(w, h, 1) : random_surface(src_format, w, h, 1);
    NUV_Surface* dst = random_surface(dst_format, w, h, 2);
    // Set in both cases, so a plain copy does not depend on the mode a new surface starts with.
    NUV_SetSurfaceBlendMode(src, blend ? NUV_BLENDMODE_BLEND : NUV_BLENDMODE_NONE);
    for (auto _ : state) {
        // Both rectangles are passed by non-const pointer, so each pass starts with fresh ones
        // covering the full image.
        NUV_Rect rect = {0, 0, w, h};
        NUV_Rect out = rect;
        NUV_LowerBlit(src, &rect, dst, &out);
        benchmark::DoNotOptimize(dst->pixels);
    }
    finish(state, w, h);
    NUV_FreeSurface(src);
    NUV_FreeSurface(dst);
}

void BM_Copy_nuv(benchmark::State& state) {
    nuv_blit(state, NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_ARGB8888, false);
}

// The same two pixel buffers as the blit, so that only the copying differs.
void BM_Copy_memcpy(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    NUV_Surface* src = random_surface(NUV_PIXELFORMAT_ARGB8888, w, h, 1);
    NUV_Surface* dst = random_surface(NUV_PIXELFORMAT_ARGB8888, w, h, 2);
    // Whole rows including any padding. Both surfaces share format and width, so the source pitch
    // serves for both.
    const size_t bytes = size_t(h) * size_t(src->pitch);
    for (auto _ : state) {
        std::memcpy(dst->pixels, src->pixels, bytes);
        benchmark::DoNotOptimize(dst->pixels);
    }
    finish(state, w, h);
    NUV_FreeSurface(src);
    NUV_FreeSurface(dst);
}

void BM_BlendArgbOnRgb888_nuv(benchmark::State& state) {
    nuv_blit(state, NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB888, true);
}

void BM_BlendArgbOnRgb565_nuv(benchmark::State& state) {
    nuv_blit(state, NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB565, true);
}

void BM_SpriteOnRgb888_nuv(benchmark::State& state) {
    nuv_blit(state, NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB888, true, true);
}

void BM_SpriteOnRgb565_nuv(benchmark::State& state) {
    nuv_blit(state, NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB565, true, true);
}

void pixman_over(benchmark::State& state, pixman_format_code_t dst_format, int dst_bytes,
                 bool sprite = false) {
    const int w = int(state.range(0)), h = int(state.range(1));
    NUV_Surface* src = sprite ? sprite_surface(w, h, 1) : random_surface(NUV_PIXELFORMAT_ARGB8888, w, h, 1);
    // At 4 bytes a pixel this is one word per pixel plus 16 spare, and the 2-byte format gets more
    // than it fills. Word storage also gives the alignment pixman expects.
    std::vector<uint32_t> dst(size_t(w) * size_t(h) * 4 / size_t(dst_bytes) + 16, 0x12345678);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h,
                                                 static_cast<uint32_t*>(src->pixels), src->pitch);
    // pixman wants a stride that is a multiple of 4 bytes, so the 2-byte format needs an even
    // width; 1920 gives 3840.
    pixman_image_t* d = pixman_image_create_bits(dst_format, w, h, dst.data(), w * dst_bytes);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state, w, h);
    // The images only borrow the pixel memory, so they are released before the surface that owns
    // it.
    pixman_image_unref(s);
    pixman_image_unref(d);
    NUV_FreeSurface(src);
}

void BM_BlendArgbOnRgb888_pixman(benchmark::State& state) { pixman_over(state, PIXMAN_x8r8g8b8, 4); }
void BM_BlendArgbOnRgb565_pixman(benchmark::State& state) { pixman_over(state, PIXMAN_r5g6b5, 2); }
void BM_SpriteOnRgb565_pixman(benchmark::State& state) { pixman_over(state, PIXMAN_r5g6b5, 2, true); }

void libyuv_blend(benchmark::State& state, bool sprite) {
    const int w = int(state.range(0)), h = int(state.range(1));
    NUV_Surface* src = sprite ? sprite_surface(w, h, 1) : random_surface(NUV_PIXELFORMAT_ARGB8888, w, h, 1);
    NUV_Surface* dst = random_surface(NUV_PIXELFORMAT_RGB888, w, h, 2);
    for (auto _ : state) {
        // The destination is passed as both background and output, which makes this an in-place
        // blend like the library's blit.
        libyuv::ARGBBlend(static_cast<uint8_t*>(src->pixels), src->pitch,
                          static_cast<uint8_t*>(dst->pixels), dst->pitch,
                          static_cast<uint8_t*>(dst->pixels), dst->pitch, w, h);
        benchmark::DoNotOptimize(dst->pixels);
    }
    finish(state, w, h);
    NUV_FreeSurface(src);
    NUV_FreeSurface(dst);
}

void BM_BlendArgbOnRgb888_libyuv(benchmark::State& state) { libyuv_blend(state, false); }
void BM_SpriteOnRgb888_libyuv(benchmark::State& state) { libyuv_blend(state, true); }

void BM_Rgb24ToArgb_nuv(benchmark::State& state) {
    nuv_blit(state, NUV_PIXELFORMAT_BGR24, NUV_PIXELFORMAT_ARGB8888, false);
}

void BM_Rgb24ToArgb_libyuv(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // libyuv's RGB24 stores its bytes in the order B, G, R, which is why the surface is BGR24 and
    // not RGB24.
    NUV_Surface* src = random_surface(NUV_PIXELFORMAT_BGR24, w, h, 1);
    NUV_Surface* dst = random_surface(NUV_PIXELFORMAT_ARGB8888, w, h, 2);
    for (auto _ : state) {
        libyuv::RGB24ToARGB(static_cast<uint8_t*>(src->pixels), src->pitch,
                            static_cast<uint8_t*>(dst->pixels), dst->pitch, w, h);
        benchmark::DoNotOptimize(dst->pixels);
    }
    finish(state, w, h);
    NUV_FreeSurface(src);
    NUV_FreeSurface(dst);
}

// The kernel is a template argument, so each registration names its own function and the loop has
// no dispatch to time.
template <void (*kRow)(const uint32_t*, uint16_t*, int)>
void BM_Blend565Row(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint32_t> src(size_t(w) * size_t(h));
    std::vector<uint16_t> dst(src.size());
    std::mt19937 rng(1);
    for (auto& v : src) v = rng();
    for (auto& v : dst) v = uint16_t(rng());
    for (auto _ : state) {
        // Rows are packed with no padding: row y starts at element y * w in both buffers, whatever
        // the element size.
        for (int y = 0; y < h; ++y) kRow(&src[size_t(y) * size_t(w)], &dst[size_t(y) * size_t(w)], w);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state, w, h);
}

// The row kernels alone, one contiguous buffer per side.
template <void (*kRow)(const uint32_t*, uint32_t*, int)>
void BM_BlendRow(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint32_t> src(size_t(w) * size_t(h)), dst(src.size());
    std::mt19937 rng(1);
    for (auto& v : src) v = rng();
    for (auto& v : dst) v = rng();
    for (auto _ : state) {
        // Takes the kernel one row at a time, so its cost per call is included; the 256-wide case
        // makes that share larger.
        for (int y = 0; y < h; ++y) kRow(&src[size_t(y) * size_t(w)], &dst[size_t(y) * size_t(w)], w);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state, w, h);
}

void sizes(benchmark::internal::Benchmark* b) {
    // A full-HD frame and a small square of 262144 bytes. Both arguments are needed, because the
    // cases read the height from range(1).
    b->Args({1920, 1080})->Args({256, 256});
}

BENCHMARK(BM_Copy_nuv)->Apply(sizes);
BENCHMARK(BM_Copy_memcpy)->Apply(sizes);
BENCHMARK(BM_BlendArgbOnRgb888_nuv)->Apply(sizes);
BENCHMARK(BM_BlendArgbOnRgb888_pixman)->Apply(sizes);
BENCHMARK(BM_BlendArgbOnRgb888_libyuv)->Apply(sizes);
BENCHMARK(BM_BlendArgbOnRgb565_nuv)->Apply(sizes);
BENCHMARK(BM_BlendArgbOnRgb565_pixman)->Apply(sizes);
BENCHMARK(BM_SpriteOnRgb888_nuv)->Apply(sizes);
BENCHMARK(BM_SpriteOnRgb888_libyuv)->Apply(sizes);
BENCHMARK(BM_SpriteOnRgb565_nuv)->Apply(sizes);
BENCHMARK(BM_SpriteOnRgb565_pixman)->Apply(sizes);
// The entry the library exposes, followed by the individual variants, so the one it ends up using
// can be compared with each.
BENCHMARK_TEMPLATE(BM_BlendRow, nuv::video::blend_argb_row)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_BlendRow, nuv::video::blend_argb_row_plain)->Apply(sizes);
#if defined(__SSE2__)
// These call each kernel directly with no processor check here, so the machine running them must
// support the named instruction set.
BENCHMARK_TEMPLATE(BM_BlendRow, nuv::video::blend_argb_row_sse2)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_BlendRow, nuv::video::blend_argb_row_sse41)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_BlendRow, nuv::video::blend_argb_row_avx2)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Blend565Row, nuv::video::blend_argb_to_565_row_sse2)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Blend565Row, nuv::video::blend_argb_to_565_row_sse41)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Blend565Row, nuv::video::blend_argb_to_565_row_avx2)->Apply(sizes);
#endif
BENCHMARK(BM_Rgb24ToArgb_nuv)->Apply(sizes);
BENCHMARK(BM_Rgb24ToArgb_libyuv)->Apply(sizes);

}  // namespace

// Defines main, so it belongs at global scope, after the namespace closes.
BENCHMARK_MAIN();
