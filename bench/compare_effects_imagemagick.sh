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
bench=${BENCH:-"$build/bin/qtx_bench"}
convert=/usr/bin/convert
threads=${MAGICK_THREADS:-1}
runs=${RUNS:-5}

[[ -x "$bench" ]] || { echo "no $bench: build qtx_bench first" >&2; exit 1; }
[[ -x "$convert" ]] || { echo "no $convert" >&2; exit 1; }
"$bench" --benchmark_list_tests | grep -q '^BM_Median$' ||
  { echo "qtx_bench has no effect benchmarks (bench/effects.cmake not included)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$convert" -size "${side}x${side}" xc: +noise Random -alpha off "$work/in.mpc"

# Median wall time in ms of one convert run with the given operation.
im_time() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$convert" -limit thread "$threads" "$work/in.mpc" "$@" null:
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.3f", $1 / 1000 }'
}

# Our time in ms (real time) for one benchmark name.
our_time() {
  "$bench" --benchmark_filter="^$1\$" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.3f" % (b["real_time"] * {"ms":1,"us":1e-3,"ns":1e-6}[b["time_unit"]]))'
}

base=$(im_time)
printf '%-34s %10s %10s %8s\n' "operation (${side}^2)" "qtx ms" "IM ms" "qtx/IM"
compare() {
  local name=$1; shift
  local ours im
  ours=$(our_time "$name")
  im=$(im_time "$@")
  im=$(awk -v a="$im" -v b="$base" 'BEGIN { d = a - b; if (d < 0.001) d = 0.001; printf "%.3f", d }')
  printf '%-34s %10s %10s %8s\n' "$name" "$ours" "$im" "$(awk -v a="$ours" -v b="$im" 'BEGIN { printf "%.2f", a / b }')"
}

compare BM_GaussianBlurBitmap5 -blur 0x5
compare BM_Median -statistic Median 3x3
compare BM_UnsharpMask -unsharp 0x5+3+0
compare BM_MotionBlur10 -motion-blur 0x10+30
compare BM_MotionBlur50 -motion-blur 0x50+30
compare BM_Kuwahara -kuwahara 4
