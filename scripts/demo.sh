#!/usr/bin/env bash
# Builds the library and runs the head-less demo: an animated scene drawn by
# the software renderer, every frame written as a BMP file.
#   scripts/demo.sh [FRAMES [OUTPUT_DIR]]          the demo executable
#   scripts/demo.sh --java [FRAMES [OUTPUT_DIR]]   the demo library, started by
#                                                  the Java launcher as an
#                                                  Android process starts it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/host"
java=false
if [ "${1:-}" = --java ]; then
  java=true
  shift
fi
frames=${1:-60}
out=${2:-$build/demo-frames}

if $java; then
  bash "$root/scripts/install-deps.sh" demo-java
else
  bash "$root/scripts/install-deps.sh" demo
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! $java; then
  cmake --build "$build" --target nuv_demo -j"${NUV_BUILD_JOBS:-$(nproc)}" >/dev/null
  exec "$build/examples/nuv_demo" "$frames" "$out"
fi

cmake --build "$build" --target nuv nuv_demo_app nuv_java_classes -j"${NUV_BUILD_JOBS:-$(nproc)}" >/dev/null
# The launcher prints the entry's status after the demo's own line.
exec java -cp "$build/java-classes" org.nuv.app.Launcher "$build/libnuv.so" \
  "$build/examples/libnuv_demo.so" NUV_main "$frames" "$out"
