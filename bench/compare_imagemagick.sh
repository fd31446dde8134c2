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
bench=${BENCH:-"$build/bin/qtx_bench"}
convert=/usr/bin/convert
threads=${MAGICK_THREADS:-1}
runs=${RUNS:-5}

[[ -x "$bench" ]] || { echo "no $bench: build qtx_bench first" >&2; exit 1; }
[[ -x "$convert" ]] || { echo "no $convert" >&2; exit 1; }
"$bench" --benchmark_list_tests | grep -q '^BM_GaussianBlur/' ||
  { echo "qtx_bench has no engine benchmarks (bench/engine.cmake not included)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The input in ImageMagick's own cache format, so reading it costs little.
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
half=$((side / 2)) double=$((side * 2))
printf '%-34s %10s %10s %8s\n' "operation (${side}^2)" "qtx ms" "IM ms" "qtx/IM"
compare() {
  local name=$1; shift
  local ours im
  ours=$(our_time "$name")
  im=$(im_time "$@")
  im=$(awk -v a="$im" -v b="$base" 'BEGIN { d = a - b; if (d < 0.001) d = 0.001; printf "%.3f", d }')
  printf '%-34s %10s %10s %8s\n' "$name" "$ours" "$im" "$(awk -v a="$ours" -v b="$im" 'BEGIN { printf "%.2f", a / b }')"
}

compare "BM_Kernel3x3/$side/0" -define convolve:scale=0.125 -morphology Convolve '3x3: -1,-1,-1,-1,16,-1,-1,-1,-1'
compare "BM_Kernel3x3/$side/2" -define convolve:scale=0.0625 -morphology Convolve '3x3: 1,2,1,2,4,2,1,2,1'
for r in 2 10 50; do
  compare "BM_GaussianBlur/$side/$r" -blur "0x$r"
done
compare "BM_SmoothResize/$side/50" -filter Triangle -resize "${half}x${half}!"
compare "BM_SmoothResize/$side/200" -filter Triangle -resize "${double}x${double}!"
compare "BM_NearestResize/$side/50" -sample "${half}x${half}!"
compare "BM_NearestResize/$side/200" -sample "${double}x${double}!"
