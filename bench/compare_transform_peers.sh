#!/usr/bin/env bash
# Times the coordinate transforms against the nearest equivalents of two peer
# tools on a noise image of the same size and prints our time, the peer's
# and their ratio (ours over the peer's: below 1 means we are faster).
#
#   bench/compare_transform_peers.sh [build-dir] [side]
#
# side is 1024 (default) or 4096 (then only the slow routines). Needs qtx_bench
# (with coordinate_transforms_bench.cpp) in <build-dir>/bin (or BENCH=path).
# Peers: ImageMagick (/usr/bin/convert; on MAGICK_THREADS threads, default 1)
# and G'MIC (gmic; on GMIC_THREADS threads through OMP_NUM_THREADS, default
# all cores); a peer that is not installed is skipped. A peer's time is that
# of the operation alone: a plain read of the same input is subtracted. Our
# routines use every core.
#
# Equivalents, not equals: ImageMagick's Polar/DePolar, SRT rotation, affine
# shear, wave and displacement, and G'MIC's polar transforms, rotation,
# ripple, kaleidoscope and warp move pixels the same way with their own
# mappings; both peers sample bilinearly here (ImageMagick: -filter point
# -interpolate bilinear). Swirl, implode, G'MIC's deform and twirl have no
# counterpart of ours: they stand beside the kaleidoscope and marble as
# warps of like cost (trigonometry, noise) per pixel.
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=${2:-1024}
bench=${BENCH:-"$build/bin/qtx_bench"}
runs=${RUNS:-5}
[[ -x "$bench" ]] || { echo "no $bench: build qtx_bench first" >&2; exit 1; }
probe="BM_TransformPlainCopy/$side"
"$bench" --benchmark_list_tests | grep -q "^$probe\$" || { echo "qtx_bench has no $probe benchmark" >&2; exit 1; }

# Whether our benchmark NAME/side exists (the 4096 runs cover the slow ones only).
have() { "$bench" --benchmark_list_tests | grep -q "^BM_Transform$1/$side\$"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# ---------------------------------------------------------------- ImageMagick
if [[ -x /usr/bin/convert ]]; then
  probe="BM_TransformPlainCopy/$side"
  # shellcheck source=bench/imagemagick_compare.sh
  source "$(dirname "$0")/imagemagick_compare.sh"
  "$convert" -size "${side}x${side}" xc: +noise Random -colorspace gray -blur 0x3 "$work/map.mpc"
  bl=(-filter point -interpolate bilinear)
  im() { if have "$1"; then compare "BM_Transform$1/$side" "${@:2}"; fi; }
  im Rotate "${bl[@]}" -virtual-pixel tile -distort SRT 30
  im Shear "${bl[@]}" -virtual-pixel tile -distort AffineProjection 1,0.29,0.19,1,0,0
  im RippleSine "${bl[@]}" -virtual-pixel edge -wave 10x251
  im PolarRectToPolar "${bl[@]}" -virtual-pixel tile -distort Polar 0
  im PolarPolarToRect "${bl[@]}" -virtual-pixel tile -distort DePolar 0
  im Kaleidoscope -interpolate bilinear -swirl 90
  im KaleidoRadius -interpolate bilinear -implode 0.5
  im Glass "$work/map.mpc" -compose displace -define compose:args=10x10 -composite
  im Refraction "$work/map.mpc" -compose displace -define compose:args=10x10 -composite
else
  echo "ImageMagick (/usr/bin/convert) not installed: skipped"
fi

# ---------------------------------------------------------------- G'MIC
if command -v gmic > /dev/null; then
  gwork=$(mktemp -d)
  trap 'rm -rf "$gwork" "${work:-}"' EXIT
  export OMP_NUM_THREADS=${GMIC_THREADS:-$(nproc)}
  gmic -v -1 "$side,$side,1,4" rand 0,255 o "$gwork/in.cimg" \
    rm "$side,$side,1,2" rand -3,3 blur 4 o "$gwork/field.cimg"
  reps=${GMIC_REPEATS:-10}
  # shellcheck source=bench/bench_timing.sh
  source "$(dirname "$0")/bench_timing.sh"
  # Median wall time in ms of one gmic run on the inputs that applies the
  # command (to a copy of the first image) n times.
  gm_time() {
    local inputs=$1 n=$2; shift 2
    # shellcheck disable=SC2086
    median_ms gmic -v -1 $inputs repeat "$n" "+$1[0]" "${@:2}" rm[-1] "done" rm
  }
  one="$gwork/in.cimg" two="$gwork/in.cimg $gwork/field.cimg"
  printf '%-34s %10s %10s %8s\n' "operation (${side}^2, G'MIC)" "qtx ms" "gmic ms" "qtx/gmic"
  # One line: our time, G'MIC's per run of the command (start-up and reading
  # cancel out between n runs and none) and their ratio.
  gm() {
    local name=$1 inputs=$2; shift 2
    have "$name" || return 0
    local ours none many peer
    ours=$(our_time "BM_Transform$name/$side")
    none=$(gm_time "$inputs" 0 "$@")
    many=$(gm_time "$inputs" "$reps" "$@")
    peer=$(awk -v a="$many" -v b="$none" -v n="$reps" 'BEGIN { d = (a - b) / n; if (d < 0.001) d = 0.001; printf "%.3f", d }')
    printf '%-34s %10s %10s %8s\n' "BM_Transform$name/$side" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  }
  gm Rotate "$one" rotate 30,1,2,50%,50%
  gm RippleSine "$one" ripple 10,40,2
  gm PolarRectToPolar "$one" polar2euclidean 0.5,0.5,1,2
  gm PolarPolarToRect "$one" euclidean2polar 0.5,0.5,1,2
  gm Kaleidoscope "$one" kaleidoscope 0.5,0.5,100,30,2
  gm KaleidoRadius "$one" twirl 1
  gm Marble "$one" deform 20
  gm Glass "$two" warp [1],1,1,2
  gm Refraction "$two" warp [1],1,1,2
else
  echo "G'MIC (gmic) not installed: skipped"
fi
