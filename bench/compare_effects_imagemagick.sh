#!/usr/bin/env bash
# Times effect routines against ImageMagick's nearest equivalents on the same
# noise image and prints our time, ImageMagick's and their ratio.
#
#   bench/compare_effects_imagemagick.sh [build-dir]
#
# Needs qtx_bench (with effects_bench.cpp) in <build-dir>/bin (or BENCH=path)
# and /usr/bin/convert. ImageMagick runs on MAGICK_THREADS threads (default 1);
# its time is that of the operation alone: a plain read of the same input is
# subtracted. Equivalents, not equals: our median is a 3 x 3 vector median,
# ImageMagick's a per-channel one; our unsharp mask thresholds softly.
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=1024
probe='BM_Median$'
# shellcheck source=bench/imagemagick_compare.sh
source "$(dirname "$0")/imagemagick_compare.sh"

compare BM_GaussianBlurBitmap5 -blur 0x5
compare BM_Median -statistic Median 3x3
compare BM_UnsharpMask -unsharp 0x5+3+0
compare BM_MotionBlur10 -motion-blur 0x10+30
compare BM_MotionBlur50 -motion-blur 0x50+30
compare BM_Kuwahara -kuwahara 4
