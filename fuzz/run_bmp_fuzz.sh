#!/usr/bin/env bash
# Builds the library with coverage for libFuzzer plus AddressSanitizer and
# UndefinedBehaviorSanitizer, then fuzzes the BMP loader.
#   fuzz/run_bmp_fuzz.sh [seconds] [jobs]     default 600 seconds, 1 job
# The seed corpus fuzz/corpus/bmp is only read; what the fuzzer finds goes to
# build/fuzz/corpus_bmp, crashes to build/fuzz/artifacts/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
build=$repo/build/fuzz
# clang refuses the blitters' AVX2 helpers unless the whole unit may use
# AVX2 (GCC accepts them per function); fuzzing machines have it.
arch=-mavx2

cmake -S "$repo" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUV_SANITIZE=address,undefined \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $arch" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $arch" \
  -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_EXAMPLES=OFF -DNUV_BUILD_BENCH=OFF >/dev/null
# The fuzzer links the library's objects itself: a sanitized shared object
# would need the sanitizer runtimes that only executables carry.
cmake --build "$build" --target nuv_objects android_host -j4
mapfile -t objects < <(find "$build/CMakeFiles/nuv_objects.dir" -name '*.o' | sort)
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all $arch \
  -I"$repo/include" "$repo/fuzz/bmp_fuzz.cpp" "${objects[@]}" -o "$build/bmp_fuzz" \
  -L"$build/android-host" -landroid_host -Wl,-rpath,"$build/android-host" -lpthread -ldl -lm

mkdir -p "$build/corpus_bmp" "$build/artifacts"
cd "$build"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
exec ./bmp_fuzz -max_total_time="$seconds" "${parallel[@]}" -print_final_stats=1 \
  -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
  -artifact_prefix="$build/artifacts/" \
  "$build/corpus_bmp" "$repo/fuzz/corpus/bmp"
