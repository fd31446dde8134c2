#!/usr/bin/env bash
# Times the stroke and paint effects against their nearest peers and prints
# our time, the peer's and their ratio (ours / peer's):
#   ImageMagick  -paint r       oil paint        (BM_OilFilter, range r, 255 levels)
#   G'MIC        sketchbw       hatching strokes (BM_SmearHatching)
#   G'MIC        cubism         painted strokes  (BM_Painterly)
#   G'MIC        brushify       painted strokes  (BM_Painterly)
#
#   bench/compare_stroke_peers.sh [build-dir]
#
# Needs qtx_bench (with stroke_effects_bench.cpp) in <build-dir>/bin (or
# BENCH=path). A peer that is not installed is skipped. ImageMagick runs on
# MAGICK_THREADS threads (default 1, see imagemagick_compare.sh); G'MIC on
# all cores, as it does by default. Each peer time is that of the operation
# alone: a plain read of the same input is subtracted. Equivalents, not
# equals: the peers' strokes follow rules of their own.
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=1024
runs=${RUNS:-3}

if [[ -x /usr/bin/convert ]]; then
  (
    probe='BM_OilFilter/1024/3$'
    # shellcheck source=bench/imagemagick_compare.sh
    source "$(dirname "$0")/imagemagick_compare.sh"
    compare BM_OilFilter/1024/3 -paint 3
    compare BM_OilFilter/1024/10 -paint 10
  )
else
  echo "ImageMagick (/usr/bin/convert) not installed: oil paint comparison skipped"
fi

gmic=$(command -v gmic || true)
if [[ -z "$gmic" ]]; then
  echo "G'MIC not installed: stroke comparisons skipped"
  exit 0
fi
bench=${BENCH:-"$build/bin/qtx_bench"}
[[ -x "$bench" ]] || { echo "no $bench: build qtx_bench first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The benchmarks' scene picture by the same formula (soft waves and a grain
# of -8 .. 8), in G'MIC's own format so that reading it costs little.
"$gmic" -v - "$side,$side,1,3,u=6*x/w;v=6*y/h;n=u(-8,8);c==0?128+100*sin(u)*cos(v*0.7)+n:c==1?128+100*sin(u*0.5+v)+n:128+100*cos(u+v*0.3)+n" \
  cut 0,255 round -o "$work/scene.cimg,uchar"

# Median wall time in ms of one G'MIC run of the given commands on the scene.
gmic_time() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$gmic" -v - "$work/scene.cimg" "$@"
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.3f", $1 / 1000 }'
}

# Our real times in ms, one run of the benchmarks compared here.
declare -A ours
while read -r name ms; do ours[$name]=$ms; done < <(
  "$bench" --benchmark_filter='^BM_(SmearHatching/1024|Painterly/1024)$' --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
for b in json.load(sys.stdin)["benchmarks"]:
    print(b["name"], "%.3f" % (b["real_time"] * {"ms":1,"us":1e-3,"ns":1e-6}[b["time_unit"]]))')

base=$(gmic_time)
# The brush of the brushify example: a soft 40 x 40 dab, spread.
brush=(40,40 gaussian[-1] 10,4 spread[-1] 10,0)
brush_base=$(gmic_time "${brush[@]}")
printf '%-34s %10s %10s %8s\n' "operation (${side}^2)" "qtx ms" "G'MIC ms" "qtx/G'MIC"
row() {
  local label=$1 name=$2 peer=$3 against=$4
  local t
  t=$(awk -v a="$peer" -v b="$against" 'BEGIN { d = a - b; if (d < 0.001) d = 0.001; printf "%.3f", d }')
  printf '%-34s %10s %10s %8s\n' "$label" "${ours[$name]}" "$t" \
    "$(awk -v a="${ours[$name]}" -v b="$t" 'BEGIN { printf "%.2f", a / b }')"
}
row "BM_SmearHatching / sketchbw" BM_SmearHatching/1024 "$(gmic_time sketchbw)" "$base"
row "BM_Painterly / cubism" BM_Painterly/1024 "$(gmic_time cubism)" "$base"
row "BM_Painterly / brushify" BM_Painterly/1024 "$(gmic_time "${brush[@]}" brushify[0] [1],1)" "$brush_base"
