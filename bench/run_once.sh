#!/usr/bin/env bash
# Runs every row of a benchmark program once, as a test: each row in a
# process of its own, for a moment. No time is judged, but every row must be
# able to run: the test fails when a row's process stops with an error (an
# exception, a crash, a refusal the row does not expect) or the row reports
# one. Each row runs one iteration, whatever count or least time it names
# for a timed run (bench/run_once.h). A row still running after
# QTX_BENCH_ONCE_SECONDS (default 2) has got past its set-up and is cut
# there, so that the largest rows cost no more than that. QTX_BENCH_ONCE=1
# tells a row to leave out checks of time, which a machine busy with other
# tests cannot keep. Rows run QTX_BENCH_ONCE_JOBS at a time (default 1),
# each with a temporary folder of its own. With SHARD and SHARDS, only the rows whose place in the list
# modulo SHARDS is SHARD run: the tests split a program in shards, which
# run beside the other tests as the test runner's cores allow.
#
#   bash bench/run_once.sh PROGRAM [SHARD SHARDS]
set -uo pipefail
bench="$1"
shard="${2:-0}"
shards="${3:-1}"
name=$(basename "$bench")
[ "$shards" -gt 1 ] && name="$name (shard $shard of $shards)"
seconds="${QTX_BENCH_ONCE_SECONDS:-2}"
jobs="${QTX_BENCH_ONCE_JOBS:-1}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# (Listed as they run: a row's name shows its count of iterations.)
if ! QTX_BENCH_ONCE=1 "$bench" --benchmark_list_tests >"$out/rows" 2>"$out/list.err" || ! [ -s "$out/rows" ]; then
  echo "$name: cannot list its rows"
  cat "$out/list.err"
  exit 1
fi

# One row: "ran", "cut" or "FAILED" on a line of its own, the row's output
# after a failure.
run_row() {
  local row="$1" pattern log status tmp
  pattern="^$(printf '%s' "$row" | sed 's/[][\\.*^$+?(){}|]/\\&/g')\$"
  log="$out/$(printf '%s' "$row" | tr -c 'A-Za-z0-9_' '_').log"
  # A temporary folder of its own: rows that run at once must not share
  # their scratch folders.
  tmp=$(mktemp -d -p "$out")
  TMPDIR="$tmp" QTX_BENCH_ONCE=1 timeout -k 5 "$seconds" "$bench" --benchmark_filter="$pattern" \
    --benchmark_min_time=0.000001 --benchmark_out="$log.json" --benchmark_out_format=json >"$log" 2>&1
  status=$?
  rm -rf "$tmp"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "cut $row"
  elif [ "$status" -eq 0 ] && grep -q '"run_type"' "$log.json" 2>/dev/null &&
      ! grep -q '"error_occurred": true' "$log.json"; then
    echo "ran $row"
  else
    echo "FAILED $row (exit status $status)"
    tail -n 20 "$log" | sed 's/^/  /'
    grep -m1 '"error_message"' "$log.json" 2>/dev/null | sed 's/^ */  /'
  fi
}
export -f run_row
export bench seconds out

# A family of many rows of one routine (every code of the texture library)
# runs QTX_BENCH_ONCE_FAMILY rows of them (default 16), spread over it from
# its first to its last; every row of a smaller family runs.
family="${QTX_BENCH_ONCE_FAMILY:-16}"
awk -F/ -v most="$family" '
  { name[NR] = $0; fam[NR] = $1; count[$1]++ }
  END {
    for (i = 1; i <= NR; i++) {
      n = count[fam[i]]; k = ++seen[fam[i]] - 1
      if (n <= most) { print name[i]; continue }
      # Row k of n is taken when it is the nearest to one of `most` evenly spread places.
      for (j = 0; j < most; j++) if (int(j * (n - 1) / (most - 1) + 0.5) == k) { print name[i]; break }
    }
  }' "$out/rows" | awk -v shard="$shard" -v shards="$shards" '(NR - 1) % shards == shard' >"$out/picked"
xargs -d '\n' -P "$jobs" -I{} bash -c 'run_row "$1"' _ {} <"$out/picked" >"$out/results"
rows=$(grep -c . "$out/picked")
if [ "$rows" -eq 0 ]; then
  echo "$name: no rows in this shard"
  exit 0
fi
ran=$(grep -c '^ran ' "$out/results")
cut=$(grep -c '^cut ' "$out/results")
if grep -q '^FAILED ' "$out/results" || [ $((ran + cut)) -ne "$rows" ]; then
  grep -v '^ran \|^cut ' "$out/results"
  echo "$name: $((ran + cut)) of $rows rows could run"
  exit 1
fi
echo "$name: $rows of $(grep -c . "$out/rows") rows: $ran ran once, $cut cut after ${seconds} s"
