// NUV_FillRect on 32-bit surfaces beside memset of the same bytes, libyuv's
// ARGBRect and pixman_fill, all on the same buffer size.
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <pixman.h>

#include <cstring>

#include "NUV.h"

namespace {

// Overwrites one surface again and again with four different fill routines. A benchmark builds its
// own Target from the size arguments, fills it inside the timed loop, and hands it to finish for
// the byte count. Since the four share allocation, sizes and accounting, their byte rates compare
// directly.
constexpr uint32_t kColor = 0x80402010u;  // bytes differ: no byte-fill shortcut

// Owns the surface for one benchmark run; the first argument is the width and the second the
// height.
struct Target {
    NUV_Surface* surface;
    explicit Target(benchmark::State& state)
        : surface(NUV_CreateRGBSurfaceWithFormat(0, int(state.range(0)), int(state.range(1)), 32,
                                                 NUV_PIXELFORMAT_ARGB8888)) {}
    ~Target() { NUV_FreeSurface(surface); }
    uint8_t* pixels() const { return static_cast<uint8_t*>(surface->pixels); }
    // Pitch times height includes any padding at the row ends, so memset covers the whole block.
    size_t bytes() const { return size_t(surface->pitch) * surface->h; }
};

void finish(benchmark::State& state, const Target& t) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes()));
}

void BM_Fill_nuv(benchmark::State& state) {
    Target t(state);
    for (auto _ : state) {
        NUV_FillRect(t.surface, nullptr, kColor);
        // Makes the compiler treat the written pixels as observed, so that repeated fills are not
        // dropped as dead stores.
        benchmark::ClobberMemory();
    }
    finish(state, t);
}

void BM_Fill_memset(benchmark::State& state) {
    Target t(state);
    for (auto _ : state) {
        // memset can repeat just one byte, so this writes a different value from kColor and serves
        // as a yardstick for raw write speed.
        std::memset(t.pixels(), 0x5A, t.bytes());
        benchmark::ClobberMemory();
    }
    finish(state, t);
}

void BM_Fill_libyuv(benchmark::State& state) {
    Target t(state);
    for (auto _ : state) {
        libyuv::ARGBRect(t.pixels(), t.surface->pitch, 0, 0, t.surface->w, t.surface->h, kColor);
        benchmark::ClobberMemory();
    }
    finish(state, t);
}

void BM_Fill_pixman(benchmark::State& state) {
    Target t(state);
    for (auto _ : state) {
        // pixman counts the stride in 32-bit words, hence the division: a pitch of 7680 bytes
        // becomes 1920. libyuv above takes bytes.
        pixman_fill(reinterpret_cast<uint32_t*>(t.pixels()), t.surface->pitch / 4, 32, 0, 0,
                    t.surface->w, t.surface->h, kColor);
        benchmark::ClobberMemory();
    }
    finish(state, t);
}

// At 4 bytes a pixel these are about 8.3 million and 262144 bytes, so cache effects can differ
// between them.
void sizes(benchmark::internal::Benchmark* b) { b->Args({1920, 1080})->Args({256, 256}); }

BENCHMARK(BM_Fill_nuv)->Apply(sizes);
BENCHMARK(BM_Fill_memset)->Apply(sizes);
BENCHMARK(BM_Fill_libyuv)->Apply(sizes);
BENCHMARK(BM_Fill_pixman)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
