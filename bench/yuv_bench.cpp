// YUV conversion throughput at 1920 x 1080 beside libyuv in the same run:
// I420, NV12 and YUY2 to ARGB8888 and ARGB8888 to I420, all through
// NUV_ConvertPixels with the library's own arithmetic (BT.601). Bytes are
// counted as the ARGB side, so the reports compare directly.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <random>
#include <vector>

#include "NUV_pixels.h"
#include "NUV_surface.h"
#include "NUV_video.h"

namespace {

// Converts one full frame per iteration, with a library benchmark and a libyuv one for each
// direction and format. Both members of a pair draw the same random input from the same seed and
// write to a buffer allocated before timing starts. The main difference in the calls is that
// NUV_ConvertPixels gets one pointer and pitch per image, while libyuv is told where the separate
// planes lie.
constexpr int kW = 1920, kH = 1080;
// Bytes in the brightness plane, 2073600, and in one quarter-size colour plane, 960 * 540 =
// 518400. Halving is exact because both dimensions are even. A whole I420 frame is kLuma + 2 *
// kChroma = 3110400 bytes.
constexpr size_t kLuma = size_t(kW) * kH, kChroma = size_t(kW / 2) * (kH / 2);

// Random bytes keep the input from being one flat colour. Use the same size and seed on both sides
// of a pair.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

void finish(benchmark::State& state) {
    // Charges 8294400 bytes per frame in both directions, even where the ARGB image is the input.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLuma) * 4);
}

void BM_I420ToARGB_nuv(benchmark::State& state) {
    // The mode is set without any handle, as library-wide state, so the benchmarks that use it set
    // it themselves and do not depend on which ran before.
    NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_BT601);
    const auto src = random_bytes(kLuma + 2 * kChroma, 1);
    std::vector<uint8_t> dst(kLuma * 4);
    for (auto _ : state) {
        // Only the brightness pitch is passed. The colour planes must follow directly in the
        // buffer, U and then V, with rows of 960 bytes.
        NUV_ConvertPixels(kW, kH, NUV_PIXELFORMAT_IYUV, src.data(), kW, NUV_PIXELFORMAT_ARGB8888,
                          dst.data(), kW * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_I420ToARGB_libyuv(benchmark::State& state) {
    const auto src = random_bytes(kLuma + 2 * kChroma, 1);
    std::vector<uint8_t> dst(kLuma * 4);
    // U starts at byte 2073600 and V at 2592000, the same layout that the call above works out for
    // itself.
    const uint8_t* u = src.data() + kLuma;
    const uint8_t* v = u + kChroma;
    for (auto _ : state) {
        libyuv::I420ToARGB(src.data(), kW, u, kW / 2, v, kW / 2, dst.data(), kW * 4, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_NV12ToARGB_nuv(benchmark::State& state) {
    NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_BT601);
    // NV12 is as large as I420, but its second plane interleaves U and V.
    const auto src = random_bytes(kLuma + 2 * kChroma, 2);
    std::vector<uint8_t> dst(kLuma * 4);
    for (auto _ : state) {
        NUV_ConvertPixels(kW, kH, NUV_PIXELFORMAT_NV12, src.data(), kW, NUV_PIXELFORMAT_ARGB8888,
                          dst.data(), kW * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_NV12ToARGB_libyuv(benchmark::State& state) {
    const auto src = random_bytes(kLuma + 2 * kChroma, 2);
    std::vector<uint8_t> dst(kLuma * 4);
    for (auto _ : state) {
        // An interleaved row holds 960 pairs, or 1920 bytes, so its stride is kW and not kW / 2.
        libyuv::NV12ToARGB(src.data(), kW, src.data() + kLuma, kW, dst.data(), kW * 4, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_YUY2ToARGB_nuv(benchmark::State& state) {
    NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_BT601);
    // YUY2 packs two pixels into 4 bytes in a single plane, so the frame takes 4147200 bytes.
    const auto src = random_bytes(kLuma * 2, 3);
    std::vector<uint8_t> dst(kLuma * 4);
    for (auto _ : state) {
        // The source pitch is therefore 1920 * 2 = 3840 bytes.
        NUV_ConvertPixels(kW, kH, NUV_PIXELFORMAT_YUY2, src.data(), kW * 2,
                          NUV_PIXELFORMAT_ARGB8888, dst.data(), kW * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_YUY2ToARGB_libyuv(benchmark::State& state) {
    const auto src = random_bytes(kLuma * 2, 3);
    std::vector<uint8_t> dst(kLuma * 4);
    for (auto _ : state) {
        libyuv::YUY2ToARGB(src.data(), kW * 2, dst.data(), kW * 4, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_ARGBToI420_nuv(benchmark::State& state) {
    NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_BT601);
    // The alpha bytes are random as well, but I420 has nowhere to store them.
    const auto src = random_bytes(kLuma * 4, 4);
    std::vector<uint8_t> dst(kLuma + 2 * kChroma);
    for (auto _ : state) {
        // In this direction the planar side is the output: dst receives brightness, U and V back
        // to back, and kW is its brightness pitch.
        NUV_ConvertPixels(kW, kH, NUV_PIXELFORMAT_ARGB8888, src.data(), kW * 4,
                          NUV_PIXELFORMAT_IYUV, dst.data(), kW);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

void BM_ARGBToI420_libyuv(benchmark::State& state) {
    const auto src = random_bytes(kLuma * 4, 4);
    std::vector<uint8_t> dst(kLuma + 2 * kChroma);
    // These split dst the same way, so both benchmarks write the same number of bytes to the same
    // layout.
    uint8_t* u = dst.data() + kLuma;
    uint8_t* v = u + kChroma;
    for (auto _ : state) {
        libyuv::ARGBToI420(src.data(), kW * 4, dst.data(), kW, u, kW / 2, v, kW / 2, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    finish(state);
}

}  // namespace

// Registered in pairs, so each library result is followed by its libyuv counterpart in the report.
BENCHMARK(BM_I420ToARGB_nuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_I420ToARGB_libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NV12ToARGB_nuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NV12ToARGB_libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YUY2ToARGB_nuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YUY2ToARGB_libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ARGBToI420_nuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ARGBToI420_libyuv)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
