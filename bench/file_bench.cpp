// Memory-stream reads against the plain copies they wrap, and stream-backed
// endian reads against decoding straight from the buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "NUV.h"

namespace {

// Pairs a stream benchmark with a direct one for block reads and for big-endian words, so a
// difference within a pair is the cost of going through the stream calls. Both sides of a pair use
// an equally large, constant-filled source and report the same amount of work per iteration. The
// stream is opened before the timed loop and closed after it, so only reads and rewinds are
// measured.
constexpr int kBufferBytes = 1 << 20;

void BM_MemRead_nuv(benchmark::State& state) {
    std::vector<unsigned char> source(kBufferBytes, 0x5A), out(state.range(0));
    NUV_RWops* stream = NUV_RWFromConstMem(source.data(), kBufferBytes);
    for (auto _ : state) {
        // A zero result is taken as end of stream and the iteration only rewinds. With 4096-byte
        // blocks, 256 reads use up the buffer and the 257th call gets 0.
        if (NUV_RWread(stream, out.data(), 1, out.size()) == 0) {
            NUV_RWseek(stream, 0, NUV_RW_SEEK_SET);
        }
        benchmark::DoNotOptimize(out.data());
    }
    NUV_RWclose(stream);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_MemRead_memcpy(benchmark::State& state) {
    std::vector<unsigned char> source(kBufferBytes, 0x5A), out(state.range(0));
    size_t at = 0;
    for (auto _ : state) {
        // Wraps before copying, so the copy stays inside the source. With 4096-byte blocks, at
        // reaches 1048576 after 256 copies and goes back to 0.
        if (at + out.size() > source.size()) at = 0;
        std::memcpy(out.data(), source.data() + at, out.size());
        at += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadBE32_nuv(benchmark::State& state) {
    std::vector<unsigned char> source(kBufferBytes, 0x12);
    NUV_RWops* stream = NUV_RWFromConstMem(source.data(), kBufferBytes);
    for (auto _ : state) {
        // Rewinding first keeps the stream from running dry: one iteration consumes 1024 * 4 =
        // 4096 bytes.
        NUV_RWseek(stream, 0, NUV_RW_SEEK_SET);
        uint32_t sum = 0;
        // The sum wraps, which is well defined for unsigned values; it exists to keep the reads in
        // use.
        for (int i = 0; i < 1024; ++i) sum += NUV_ReadBE32(stream);
        benchmark::DoNotOptimize(sum);
    }
    NUV_RWclose(stream);
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_ReadBE32_direct(benchmark::State& state) {
    std::vector<unsigned char> source(kBufferBytes, 0x12);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < 1024; ++i) {
            uint32_t raw;
            // memcpy reads the word without alignment or aliasing trouble. The last one starts at
            // 4 * 1023 = 4092.
            std::memcpy(&raw, source.data() + 4 * i, 4);
            sum += NUV_SwapBE32(raw);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

}  // namespace

// Small blocks bring out the cost per call, large ones the cost of copying.
BENCHMARK(BM_MemRead_nuv)->Arg(16)->Arg(4096);
BENCHMARK(BM_MemRead_memcpy)->Arg(16)->Arg(4096);
BENCHMARK(BM_ReadBE32_nuv);
BENCHMARK(BM_ReadBE32_direct);

BENCHMARK_MAIN();
