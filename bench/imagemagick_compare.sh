# Shared part of the ImageMagick comparisons; sourced by the compare scripts,
# which set `build`, `side` and `probe` (a benchmark name that must exist)
# before sourcing it, then call `compare NAME convert-arguments...`.
#
# ImageMagick runs on MAGICK_THREADS threads (default 1) and its time is that
# of the operation alone: a plain read of the same input is subtracted. Each
# time is the median of RUNS runs (default 5).

bench=${BENCH:-"$build/bin/qtx_bench"}
convert=/usr/bin/convert
threads=${MAGICK_THREADS:-1}
runs=${RUNS:-5}

[[ -x "$bench" ]] || { echo "no $bench: build qtx_bench first" >&2; exit 1; }
[[ -x "$convert" ]] || { echo "no $convert" >&2; exit 1; }
"$bench" --benchmark_list_tests | grep -q "^$probe" ||
  { echo "qtx_bench has no $probe benchmark" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The input in ImageMagick's own cache format, so reading it costs little.
"$convert" -size "${side}x${side}" xc: +noise Random -alpha off "$work/in.mpc"

# shellcheck source=bench/bench_timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_timing.sh"

# Median wall time in ms of one convert run with the given operation.
im_time() { median_ms "$convert" -limit thread "$threads" "$work/in.mpc" "$@" null:; }

base=$(im_time)
printf '%-34s %10s %10s %8s\n' "operation (${side}^2)" "qtx ms" "IM ms" "qtx/IM"

# One line: our time, ImageMagick's, and their ratio.
compare() {
  local name=$1; shift
  local ours im
  ours=$(our_time "$name")
  im=$(im_time "$@")
  im=$(awk -v a="$im" -v b="$base" 'BEGIN { d = a - b; if (d < 0.001) d = 0.001; printf "%.3f", d }')
  printf '%-34s %10s %10s %8s\n' "$name" "$ours" "$im" "$(awk -v a="$ours" -v b="$im" 'BEGIN { printf "%.2f", a / b }')"
}
