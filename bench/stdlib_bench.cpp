// CRC-32 beside zlib's, UTF-8 to UTF-16LE conversion beside glibc's iconv,
// and the formatted print beside libc's.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "NUV_stdinc.h"

namespace {

// Measures three library routines against their system counterparts, feeding both sides of a pair
// the same input. The two generators use fixed seeds, so checksum data and text repeat from run to
// run, and they run before the timed loops. Checksums and conversions report input bytes per
// second, while the print benchmarks report time per call.
std::vector<uint8_t> random_bytes(size_t n) {
    std::mt19937 rng(7);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

// The argument counts characters, not bytes. The six pieces take 1, 1, 1, 2, 3 and 4 bytes, 2 on
// average, so 1000 characters come to roughly 2000 bytes. Mixing lengths at random keeps a
// converter from settling into a run of single-byte text.
std::string mixed_utf8(size_t chars) {
    static const char* const kPieces[] = {"a", "Z", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    std::mt19937 rng(9);
    std::string s;
    for (size_t i = 0; i < chars; ++i) s += kPieces[rng() % 6];
    return s;
}

void BM_Crc32_nuv(benchmark::State& state) {
    auto data = random_bytes(size_t(state.range(0)));
    // The leading 0 starts a new checksum, so iterations do not depend on one another.
    for (auto _ : state) benchmark::DoNotOptimize(NUV_crc32(0, data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
void BM_Crc32_zlib(benchmark::State& state) {
    auto data = random_bytes(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// The short input shows setup cost, the long one sustained speed.
BENCHMARK(BM_Crc32_nuv)->Arg(64)->Arg(4096);
BENCHMARK(BM_Crc32_zlib)->Arg(64)->Arg(4096);

void BM_Utf8ToUtf16_nuv(benchmark::State& state) {
    std::string text = mixed_utf8(size_t(state.range(0)));
    // UTF-16 needs at most 2 bytes per UTF-8 byte, reached by single-byte characters, so four
    // times the input cannot run out.
    std::vector<char> out(text.size() * 4);
    NUV_iconv_t cd = NUV_iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        // The conversion moves these pointers and lowers the counts, so they are reset in each
        // iteration; otherwise the second would find no input left.
        const char* in = text.data();
        size_t inleft = text.size();
        char* o = out.data();
        size_t outleft = out.size();
        benchmark::DoNotOptimize(NUV_iconv(cd, &in, &inleft, &o, &outleft));
    }
    NUV_iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_Utf8ToUtf16_glibc(benchmark::State& state) {
    std::string text = mixed_utf8(size_t(state.range(0)));
    std::vector<char> out(text.size() * 4);
    // Opened once outside the loop, so the lookup of the encodings is not timed.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        // iconv wants a pointer to non-const input, which is why text is not const.
        char* in = text.data();
        size_t inleft = text.size();
        char* o = out.data();
        size_t outleft = out.size();
        benchmark::DoNotOptimize(iconv(cd, &in, &inleft, &o, &outleft));
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16_nuv)->Arg(1000);
BENCHMARK(BM_Utf8ToUtf16_glibc)->Arg(1000);

void BM_Asprintf_nuv(benchmark::State& state) {
    for (auto _ : state) {
        char* out = nullptr;
        // Allocation and release are part of the measured time, and the string goes back through
        // the library's own NUV_free.
        NUV_asprintf(&out, "%s %d %f", "value", 12345, 3.25);
        NUV_free(out);
    }
}
void BM_Asprintf_libc(benchmark::State& state) {
    for (auto _ : state) {
        char* out = nullptr;
        // On failure asprintf may leave out undefined, so it is freed only after success.
        if (asprintf(&out, "%s %d %f", "value", 12345, 3.25) >= 0) free(out);
    }
}
BENCHMARK(BM_Asprintf_nuv);
BENCHMARK(BM_Asprintf_libc);

}  // namespace

BENCHMARK_MAIN();
