#!/usr/bin/env bash
# qtx_op's point operations, run band by band between two PPM files, give
# the bytes of the same operation on the whole picture held in memory, at
# one thread and at several; a cut-short file is refused.
#
#   bench/qtx_op_check.sh <path of qtx_op>
set -euo pipefail
op=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Many bands of rows, and a width that leaves a tail to every vector loop.
w=4099 h=150
{
  printf 'P6\n# noise\n%d %d\n255\n' "$w" "$h"
  LC_ALL=C awk -v n=$((w * h * 3)) 'BEGIN { srand(1); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'
} >"$work/in.ppm"

for spec in "io" "levels 25 230 1.3" "curves" "color-balance 30 -10 20" "color-balance 30 -10 20 1"; do
  set -- $spec
  name=$1
  shift
  QTX_THREADS=1 "$op" "$name" "$work/in.ppm" "$work/held.ppm" "$@"
  for t in 1 4; do
    QTX_BANDS=1 QTX_THREADS=$t "$op" "$name" "$work/in.ppm" "$work/streamed.ppm" "$@"
    cmp -s "$work/held.ppm" "$work/streamed.ppm" || {
      echo "qtx_op $spec, QTX_THREADS=$t: the pixels run band by band differ from the held picture's" >&2
      exit 1
    }
  done
  # A copy gives back the pixels it read.
  if [ "$name" = io ] && ! cmp -s <(tail -c $((w * h * 3)) "$work/in.ppm") <(tail -c $((w * h * 3)) "$work/held.ppm"); then
    echo "qtx_op io: the pixels written are not the pixels read" >&2
    exit 1
  fi
done
head -c $((w * h * 3)) "$work/in.ppm" >"$work/cut.ppm"
for bands in "" 1; do
  if QTX_BANDS=$bands "$op" io "$work/cut.ppm" "$work/out.ppm" 2>"$work/error.txt"; then
    echo "qtx_op io${bands:+ (bands)}: a cut-short file was taken" >&2
    exit 1
  fi
  grep -q "cut short" "$work/error.txt" || {
    echo "qtx_op io${bands:+ (bands)}: a cut-short file gave no clear error: $(cat "$work/error.txt")" >&2
    exit 1
  }
done
echo "qtx_op: streamed and held pixels match"
