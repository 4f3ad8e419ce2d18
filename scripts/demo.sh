#!/usr/bin/env bash
# Builds the library and runs the head-less demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" demo
cmake -S "$root" -B "$root/build/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/host" --target nuv_demo -j"$(nproc)"
cd "$root/build/host" && ./examples/nuv_demo "$@"
