#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Every package
# goes through the project's apt-install wrapper, which refuses packages the
# project must never bring in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
apt_install=$(cd "$here/../.." && pwd)/shared/tools/apt-install
[ -f "$apt_install" ] || apt_install="$here/../../shared/tools/apt-install"

what=${1:-test}
base=(cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev zlib1g-dev)
test_extra=(clang g++-arm-linux-gnueabihf libc6-dev-armhf-cross qemu-user
            libbenchmark-dev sox imagemagick python3-pil openjdk-17-jdk-headless
            libpixman-1-dev libyuv-dev libsamplerate0 libsamplerate0-dev
            libswresample-dev libsoxr-dev)

packages=("${base[@]}")
[ "$what" = test ] && packages+=("${test_extra[@]}")
# The demo started through the Java launcher needs a JDK.
[ "$what" = demo-java ] && packages+=(openjdk-17-jdk-headless)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  bash "$apt_install" "${missing[@]}"
fi
