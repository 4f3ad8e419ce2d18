#!/usr/bin/env bash
# Builds and runs every test suite: the host build, the host build again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the 32-bit ARM
# build under qemu-arm. NUV_TEST_SUITES picks a subset (host asan armhf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" test
jobs=$(nproc)
suites=${NUV_TEST_SUITES:-host asan armhf}
failed=()

run_suite() {
  local name=$1; shift
  echo "=== $name: configure and build"
  cmake -S "$root" -B "$root/build/$name" -G Ninja "$@" >"$root/build/$name.configure.log" 2>&1 ||
    { cat "$root/build/$name.configure.log"; return 1; }
  cmake --build "$root/build/$name" -j"$jobs" || return 1
  echo "=== $name: run tests"
  (cd "$root/build/$name" && ctest --output-on-failure -j"$jobs") || return 1
}

mkdir -p "$root/build"
for suite in $suites; do
  case $suite in
    host) run_suite host -DCMAKE_BUILD_TYPE=RelWithDebInfo || failed+=(host) ;;
    asan) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            run_suite asan -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=address,undefined \
            -DNUV_BUILD_EXAMPLES=OFF || failed+=(asan) ;;
    armhf) run_suite armhf -DCMAKE_BUILD_TYPE=RelWithDebInfo \
             -DCMAKE_TOOLCHAIN_FILE="$root/cmake/armhf-toolchain.cmake" \
             -DNUV_BUILD_EXAMPLES=OFF || failed+=(armhf) ;;
    tsan) run_suite tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_SANITIZE=thread \
            -DNUV_BUILD_EXAMPLES=OFF || failed+=(tsan) ;;
    *) echo "unknown suite $suite"; exit 2 ;;
  esac
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed: $suites"
