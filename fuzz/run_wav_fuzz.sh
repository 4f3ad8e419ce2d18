#!/usr/bin/env bash
# Builds the WAV loader fuzzer with clang (libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs it over the seed corpus.
# Usage: fuzz/run_wav_fuzz.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-600}
shift || true
build=$root/build/fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DNUV_SANITIZE=address,undefined \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target nuv_objects android_host -j4 >/dev/null
objs=$(find "$build/CMakeFiles/nuv_objects.dir" -name '*.o')
hostlib=$(find "$build" -name 'libandroid_host.so' | head -n1)
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I"$root/include" -I"$root/src" \
  "$here/wav_fuzz.cpp" $objs "$hostlib" -Wl,-rpath,"$(dirname "$hostlib")" -lpthread -ldl -lm \
  -o "$build/wav_fuzz"
corpus=$build/corpus
mkdir -p "$corpus"
cp -n "$here"/corpus/* "$corpus"/ 2>/dev/null || true
"$build/wav_fuzz" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=1024 "$@" \
  "$corpus" "$here/corpus"
