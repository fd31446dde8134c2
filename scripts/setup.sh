#!/usr/bin/env bash
# Installs the Debian packages the build, the tests (clang and its libFuzzer
# runtime for the fuzz step; the mingw-w64 cross compiler and resource
# compiler, 64-bit and 32-bit, for the Windows launcher and plug-in modules;
# wine64 to run the 64-bit plug-in's round trip; a window manager, xdotool, xclip
# and ImageMagick to run the built program as a user does) and the
# screenshots need.
# Does nothing when everything is present; needs root (or sudo) otherwise.
#
#   scripts/setup.sh           what the build and the tests need
#   scripts/setup.sh --bench   also the image tools the speed comparisons
#                              run side by side with ours (bench/compare_peers.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev qt6-translations-l10n libxcb1-dev
  libpng-dev libjpeg-dev zlib1g-dev cimg-dev libgif-dev libtiff-dev libcurl4-openssl-dev libssl-dev libuemf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev lld
  mingw-w64 gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
  wine64 wine
  fonts-liberation fonts-dejavu-core
  xvfb xauth openbox xdotool x11-utils xclip imagemagick
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libvips-tools gmic hyperfine)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: missing packages (${missing[*]}) and not root; install them and run again" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || $SUDO apt-get update
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
