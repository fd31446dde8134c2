#!/usr/bin/env bash
# Times the engine's operations against ImageMagick's nearest equivalents on
# the same noise image and prints our time, ImageMagick's and their ratio.
#
#   bench/compare_imagemagick.sh [build-dir] [side]
#
# Needs the qtx_bench executable (with engine_bench.cpp) in <build-dir>/bin (or
# BENCH=path) and /usr/bin/convert. ImageMagick runs on one thread unless MAGICK_THREADS says
# otherwise (the engine's loops are serial). ImageMagick's time is that of
# the operation alone: a plain read-and-discard of the same input is
# subtracted. The engine's GaussianBlur cuts its kernel at 9 taps a side, so
# for large radii it does less work than ImageMagick's full Gaussian.
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=${2:-1024}
probe='BM_GaussianBlur/'
# shellcheck source=bench/imagemagick_compare.sh
source "$(dirname "$0")/imagemagick_compare.sh"
half=$((side / 2)) double=$((side * 2))

compare "BM_Kernel3x3/$side/0" -define convolve:scale=0.125 -morphology Convolve '3x3: -1,-1,-1,-1,16,-1,-1,-1,-1'
compare "BM_Kernel3x3/$side/2" -define convolve:scale=0.0625 -morphology Convolve '3x3: 1,2,1,2,4,2,1,2,1'
for r in 2 10 50; do
  compare "BM_GaussianBlur/$side/$r" -blur "0x$r"
done
compare "BM_SmoothResize/$side/50" -filter Triangle -resize "${half}x${half}!"
compare "BM_SmoothResize/$side/200" -filter Triangle -resize "${double}x${double}!"
compare "BM_NearestResize/$side/50" -sample "${half}x${half}!"
compare "BM_NearestResize/$side/200" -sample "${double}x${double}!"
