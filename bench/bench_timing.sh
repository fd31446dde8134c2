# shellcheck shell=bash
# Timing helpers of the peer comparison scripts; sourced by them after they
# set `bench` (the qtx_bench executable) and `runs` (runs per median).

# Median wall time in ms of RUNS runs of a command.
median_ms() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@"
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
