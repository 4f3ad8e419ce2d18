// Frames of 2,000 alpha-blended 64 x 64 sprites on a 1280 x 720 target:
// through the software renderer, and the same blits straight through the
// surface calls. The ratio of the two is the renderer's overhead.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "NUV.h"
#include "render/render_internal.h"

namespace {

// Draws the same scene by three routes: direct surface blits, renderer copies, and renderer copies
// with batching switched on. Scene supplies the target, the sprite and a fixed list of positions,
// and report turns the iteration count into frames and sprites per second. One iteration is one
// frame. The target is not cleared between frames, so blending continues over the previous result.
constexpr int kTargetW = 1280, kTargetH = 720;
constexpr int kSpriteSize = 64;
constexpr int kSprites = 2000;

// Owns both surfaces. A renderer made on target must be destroyed before the Scene goes out of
// scope, which the benchmarks do by hand ahead of returning.
struct Scene {
    NUV_Surface* target = nullptr;
    NUV_Surface* sprite = nullptr;
    std::vector<NUV_Rect> places;

    Scene() {
        target = NUV_CreateRGBSurfaceWithFormat(0, kTargetW, kTargetH, 32, NUV_PIXELFORMAT_RGB888);
        sprite = NUV_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32,
                                                NUV_PIXELFORMAT_ARGB8888);
        // A disc with a soft edge: every alpha from 0 to 255 occurs.
        for (int y = 0; y < kSpriteSize; ++y) {
            // Rows are found through the pitch in bytes, since it may be larger than 64 * 4.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sprite->pixels) +
                                                    y * sprite->pitch);
            for (int x = 0; x < kSpriteSize; ++x) {
                const int dx = x - 32, dy = y - 32;
                const int d2 = dx * dx + dy * dy;
                // Alpha falls with the squared distance from (32, 32). The centre gives 255; x =
                // 48, y = 32 gives d2 = 256 and 255 - 63 = 192; from radius 32 outwards it is 0,
                // which also keeps the subtraction from going negative.
                const uint32_t a = d2 >= 1024 ? 0 : uint32_t(255 - d2 * 255 / 1024);
                // x * 4 and y * 4 reach at most 252, so neither colour spills into the
                // neighbouring channel.
                row[x] = (a << 24) | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x80;
            }
        }
        // Set before the sprite is used, so direct blits and the texture made from it start from
        // the same setting.
        NUV_SetSurfaceBlendMode(sprite, NUV_BLENDMODE_BLEND);
        // The fixed seed gives the three benchmarks identical positions, and so the same amount of
        // clipping and overlap.
        std::mt19937 rng(1234);
        // x runs from -32 to 1248, so a sprite may hang over an edge but keeps at least half its
        // width on the target. The next line does the same for the height.
        std::uniform_int_distribution<int> px(-kSpriteSize / 2, kTargetW - kSpriteSize / 2);
        std::uniform_int_distribution<int> py(-kSpriteSize / 2, kTargetH - kSpriteSize / 2);
        for (int i = 0; i < kSprites; ++i) {
            places.push_back({px(rng), py(rng), kSpriteSize, kSpriteSize});
        }
    }
    ~Scene() {
        NUV_FreeSurface(sprite);
        NUV_FreeSurface(target);
    }
};

void report(benchmark::State& state) {
    // kIsRate divides the count by the elapsed time, which makes frames into frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void BM_Sprites_Renderer(benchmark::State& state) {
    Scene scene;
    NUV_Renderer* renderer = NUV_CreateSoftwareRenderer(scene.target);
    if (!renderer) {
        state.SkipWithError(NUV_GetError());
        return;
    }
    NUV_Texture* texture = NUV_CreateTextureFromSurface(renderer, scene.sprite);
    if (!texture) {
        state.SkipWithError(NUV_GetError());
        // The renderer already exists on this path and needs releasing by hand; the Scene cleans
        // up after itself.
        NUV_DestroyRenderer(renderer);
        return;
    }
    for (auto _ : state) {
        for (const NUV_Rect& place : scene.places) NUV_RenderCopy(renderer, texture, nullptr, &place);
        // Flushing inside the timed loop charges any drawing still queued to the frame that asked
        // for it.
        NUV_RenderFlush(renderer);
        benchmark::DoNotOptimize(scene.target->pixels);
    }
    report(state);
    // The texture belongs to the renderer, so it goes first.
    NUV_DestroyTexture(texture);
    NUV_DestroyRenderer(renderer);
}

void BM_Sprites_SurfaceBlit(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (const NUV_Rect& place : scene.places) {
            // The blit takes a modifiable rectangle. Passing a copy keeps places unchanged for the
            // next frame, whatever the call writes back.
            NUV_Rect dst = place;
            NUV_BlitSurface(scene.sprite, nullptr, scene.target, &dst);
        }
        benchmark::DoNotOptimize(scene.target->pixels);
    }
    report(state);
}

// The same with the whole frame in one queue, as window renderers chosen
// automatically do (surface renderers flush after every call).
void BM_Sprites_RendererBatched(benchmark::State& state) {
    Scene scene;
    NUV_Renderer* renderer = NUV_CreateSoftwareRenderer(scene.target);
    // A failed renderer leaves texture null too, so one check below handles both failures, and the
    // renderer is destroyed only if it was made.
    NUV_Texture* texture = renderer ? NUV_CreateTextureFromSurface(renderer, scene.sprite) : nullptr;
    if (!texture) {
        state.SkipWithError(NUV_GetError());
        if (renderer) NUV_DestroyRenderer(renderer);
        return;
    }
    // Reaches into the renderer's internal struct, which is why render_internal.h is included. It
    // must be set before the first copy for the whole run to be batched.
    renderer->batching = true;
    for (auto _ : state) {
        for (const NUV_Rect& place : scene.places) NUV_RenderCopy(renderer, texture, nullptr, &place);
        // With batching on, this is where the frame's 2000 queued copies get carried out.
        NUV_RenderFlush(renderer);
        benchmark::DoNotOptimize(scene.target->pixels);
    }
    report(state);
    NUV_DestroyTexture(texture);
    NUV_DestroyRenderer(renderer);
}

BENCHMARK(BM_Sprites_SurfaceBlit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites_Renderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites_RendererBatched)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
