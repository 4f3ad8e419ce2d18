// Queued audio's data queue and the S16 mixer, each beside memcpy moving
// the same bytes, so the figures read as ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio/data_queue.h"
#include "audio/mix.h"

namespace {

// One device buffer in and out of a warm queue, as queued playback does.
void BM_QueueRoundTrip_nuv(benchmark::State& state) {
    const size_t len = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> in(len, 0x5A), out(len);
    // Created once and reused. Each pass reads back as many bytes as it wrote, so the queue ends a
    // pass as empty as it began and does not grow from pass to pass.
    nuv::audio::DataQueue* queue = nuv::audio::NewDataQueue(8192, 2 * len);
    for (auto _ : state) {
        nuv::audio::WriteToDataQueue(queue, in.data(), len);
        benchmark::DoNotOptimize(nuv::audio::ReadFromDataQueue(queue, out.data(), len));
        benchmark::ClobberMemory();
    }
    nuv::audio::FreeDataQueue(queue);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len));
}

void BM_QueueRoundTrip_memcpy(benchmark::State& state) {
    const size_t len = static_cast<size_t>(state.range(0));
    // The middle buffer plays the queue's part, giving one copy in and one out. A 4096-byte case
    // moves 8192 bytes but counts 4096, just as the queue case does.
    std::vector<uint8_t> in(len, 0x5A), middle(len), out(len);
    for (auto _ : state) {
        std::memcpy(middle.data(), in.data(), len);
        std::memcpy(out.data(), middle.data(), len);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len));
}

void BM_MixS16_nuv(benchmark::State& state) {
    const uint32_t len = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> src(len), dst(len);
    for (uint32_t i = 0; i < len; ++i) {
        // Wraps at 256 to give varied sample bytes; index 20 gives 260, stored as 4.
        src[i] = static_cast<uint8_t>(i * 13);
    }
    for (auto _ : state) {
        // The length is in bytes, so 4096 means 2048 samples and a registered size should be even.
        // dst is not cleared between passes, so each one mixes onto the last result.
        nuv::audio::mix_s16(dst.data(), src.data(), len, 96, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * len);
}

void BM_MixS16_memcpy(benchmark::State& state) {
    const size_t len = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> src(len, 1), dst(len);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), len);
        // Makes the compiler treat memory as read here, so the repeated identical copies are not
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len));
}

}  // namespace

// Each Arg is a buffer size in bytes, read back through state.range(0); partners need the same
// list.
BENCHMARK(BM_QueueRoundTrip_nuv)->Arg(4096)->Arg(65536);
BENCHMARK(BM_QueueRoundTrip_memcpy)->Arg(4096)->Arg(65536);
BENCHMARK(BM_MixS16_nuv)->Arg(4096);
BENCHMARK(BM_MixS16_memcpy)->Arg(4096);

BENCHMARK_MAIN();
