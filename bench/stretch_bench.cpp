// Nearest-neighbour scaling 640x480 -> 1920x1080 of ARGB8888: NUV_SoftStretch
// beside pixman's nearest-filter SRC composite and our own plain stretcher.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>

#include "NUV.h"
#include "video/stretch.h"

namespace {

// Scales one random image to a larger one by three implementations. Pair sets up both surfaces, a
// benchmark writes the whole destination per iteration, and finish counts the bytes written. The
// factors are 3 across and 2.25 down, so source rows are not all repeated equally often.
constexpr int kSrcW = 640, kSrcH = 480, kDstW = 1920, kDstH = 1080;

// Owns both surfaces for one run. The fixed seed gives the three benchmarks the same source
// pixels.
struct Pair {
    NUV_Surface* src = NUV_CreateRGBSurfaceWithFormat(0, kSrcW, kSrcH, 32, NUV_PIXELFORMAT_ARGB8888);
    NUV_Surface* dst = NUV_CreateRGBSurfaceWithFormat(0, kDstW, kDstH, 32, NUV_PIXELFORMAT_ARGB8888);
    Pair() {
        std::mt19937 rng(1);
        auto* p = static_cast<uint32_t*>(src->pixels);
        // Writes the pixels as one unbroken run, which relies on a source pitch of exactly 640 * 4
        // = 2560 bytes.
        for (int i = 0; i < kSrcW * kSrcH; ++i) p[i] = uint32_t(rng());
    }
    ~Pair() {
        NUV_FreeSurface(src);
        NUV_FreeSurface(dst);
    }
};

void finish(benchmark::State& state) {
    // Counts output only: 1920 * 1080 * 4 = 8294400 bytes per iteration. The 64-bit cast comes
    // first so that the product does not overflow int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kDstW * kDstH * 4);
}

void BM_StretchNearest_nuv(benchmark::State& state) {
    Pair p;
    for (auto _ : state) {
        // Null rectangles select the whole of both surfaces, matching the areas used by the other
        // two.
        NUV_SoftStretch(p.src, nullptr, p.dst, nullptr);
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_StretchNearest_nuv_plain(benchmark::State& state) {
    Pair p;
    // Describes the same pixels by raw pointer, pitch and size. The pointers stay valid because p
    // lives until the function returns.
    const nuv::video::StretchArea area{static_cast<const uint8_t*>(p.src->pixels), p.src->pitch,
                                       kSrcW, kSrcH, static_cast<uint8_t*>(p.dst->pixels),
                                       p.dst->pitch, kDstW, kDstH};
    for (auto _ : state) {
        nuv::video::stretch_nearest_plain(area, 4);
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_StretchNearest_pixman(benchmark::State& state) {
    Pair p;
    // pixman wraps the surface memory without taking ownership, so p must outlive both images.
    // Here the stride is given in bytes.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSrcW, kSrcH,
                                                   static_cast<uint32_t*>(p.src->pixels), p.src->pitch);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDstW, kDstH,
                                                   static_cast<uint32_t*>(p.dst->pixels), p.dst->pitch);
    pixman_transform_t scale;
    // The transform maps destination positions back to the source, so the factors are source over
    // destination: 640 / 1920 is a third, or 21845 in 16.16 fixed point.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kSrcW) / kDstW),
                                pixman_double_to_fixed(double(kSrcH) / kDstH));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        // SRC with no mask replaces the destination outright, so no blending is timed.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kDstW, kDstH);
        benchmark::ClobberMemory();
    }
    // Drops the image wrappers only; the pixels are freed later by Pair.
    pixman_image_unref(src);
    pixman_image_unref(dst);
    finish(state);
}

BENCHMARK(BM_StretchNearest_nuv);
BENCHMARK(BM_StretchNearest_nuv_plain);
BENCHMARK(BM_StretchNearest_pixman);

}  // namespace

BENCHMARK_MAIN();
