#!/usr/bin/env bash
# Times the texture effects against the nearest equivalents of ImageMagick and
# G'MIC at 1024^2 and prints our time, the peer's and their ratio. A peer that
# is not installed is skipped.
#
#   bench/compare_textures_peers.sh [build-dir]
#
# Needs qtx_bench (with textures_bench.cpp) in <build-dir>/bin (or BENCH=path).
# ImageMagick (/usr/bin/convert) runs on MAGICK_THREADS threads (default 1),
# its time that of the operation alone (a plain read of the same input is
# subtracted; see imagemagick_compare.sh). G'MIC runs on its own threads and
# times the operation itself (tic/toc inside one run), the median of RUNS runs.
#
# Equivalents, not equals: crystallize and pointillize against ImageMagick's
# Voronoi fill (-sparse-color Voronoi) of the same square grid of points at
# 20 pixels (each pixel takes the colour of its nearest point, the core of
# both effects, without their edges); Perlin noise and Brownian motion against
# the peers' fractal noise generators; texture against G'MIC's turbulence;
# brushed metal against noise followed by a horizontal blur. Wood, caustics
# and the cell texture have no counterpart in either peer.
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=1024
probe='BM_Crystallize/1024/1$'
bench=${BENCH:-"$build/bin/qtx_bench"}
[[ -x "$bench" ]] || { echo "no $bench: build qtx_bench first" >&2; exit 1; }

# The grid of crystallize and pointillize at size 20: one point per cell
# centre, each with a colour.
points=$(awk -v n=$((side / 20 + 1)) 'BEGIN {
  srand(7)
  for (j = 0; j < n; j++) for (i = 0; i < n; i++)
    printf "%d,%d #%02x%02x%02x ", i * 20 + 10, j * 20 + 10, int(rand() * 256), int(rand() * 256), int(rand() * 256)
}')

if [[ -x /usr/bin/convert ]]; then
  (
    # shellcheck source=bench/imagemagick_compare.sh
    source "$(dirname "$0")/imagemagick_compare.sh"
    compare 'BM_Crystallize/1024/1' -sparse-color Voronoi "$points"
    compare 'BM_Pointillize/1024' -sparse-color Voronoi "$points"
    compare 'BM_PerlinNoise/1024' -size "${side}x${side}" plasma:fractal
    compare 'BM_BrownianMotion/1024/1' -size "${side}x${side}" plasma:fractal
    compare 'BM_BrushedMetal/1024/0' +noise Uniform -motion-blur 0x30+0
  )
else
  echo "ImageMagick (/usr/bin/convert) not installed: skipped"
fi

if command -v gmic >/dev/null 2>&1; then
  runs=${RUNS:-5}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  gmic -v - "${side},${side},1,3,u(0,255)" -o "$work/in.cimg" >/dev/null 2>&1

  # Our time in ms (real time) for one benchmark name.
  ours() {
    "$bench" --benchmark_filter="^$1\$" --benchmark_format=json 2>/dev/null |
      python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.3f" % (b["real_time"] * {"ms":1,"us":1e-3,"ns":1e-6}[b["time_unit"]]))'
  }
  # Median in ms of G'MIC's own timing of one operation on the input.
  gmic_time() {
    for ((i = 0; i < runs; i++)); do
      gmic "$work/in.cimg" tic "$@" toc rm 2>&1 | sed -n 's/.*Elapsed time: \([0-9.]*\) s.*/\1/p'
    done | sort -n | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.3f", $1 * 1000 }'
  }
  printf '%-34s %10s %10s %8s\n' "operation (${side}^2)" "qtx ms" "G'MIC ms" "qtx/G'MIC"
  gcompare() {
    local name=$1; shift
    local a b
    a=$(ours "$name")
    b=$(gmic_time "$@")
    printf '%-34s %10s %10s %8s\n' "$name" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
  }
  gcompare 'BM_PerlinNoise/1024' noise_perlin 20,20
  gcompare 'BM_BrownianMotion/1024/1' plasma 1
  gcompare 'BM_Texture/1024' turbulence 20,4,4
  gcompare 'BM_BrushedMetal/1024/0' noise 40 blur_x 30
else
  echo "G'MIC not installed: skipped"
fi
