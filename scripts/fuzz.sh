#!/usr/bin/env bash
# Builds the fuzz program with clang (libFuzzer, address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs every reader's target for a short,
# bounded time on seeds made by the program's own writers. Any finding fails
# the run; its input is kept in build-fuzz/findings/. Then the readers bench
# of the main build checks a metafile bitmap's peak memory, which no fuzz
# input is large enough to reach.
#
#   QTX_FUZZ_BUDGET    seconds of fuzzing the targets share, in equal whole
#                      seconds (default 150: a new target takes its share of
#                      the step's time instead of adding to it)
#   QTX_FUZZ_SECONDS   seconds per target instead of a share of the budget
#   QTX_FUZZ_RSS_MB    memory limit of each run in MB (default 1024)
#   QTX_FUZZ_JOBS      targets run at once (default: the number of cores, at most 4)
#
# With --build, the fuzz program is only built (scripts/test.sh builds it
# beside the tests).
#
# Without clang or its libFuzzer runtime the step is skipped with a message.
# A finding is replayed with: build-fuzz/bin/qtx_fuzz --target=NAME FILE
set -euo pipefail
cd "$(dirname "$0")/.."

budget="${QTX_FUZZ_BUDGET:-150}"
rss_mb="${QTX_FUZZ_RSS_MB:-1024}"
jobs="${QTX_FUZZ_JOBS:-$(nproc)}"
[ "$jobs" -gt 4 ] && jobs=4

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped (clang++ is not installed; scripts/setup.sh installs it)"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1; then
  echo "fuzz: skipped (clang's libFuzzer runtime is missing; scripts/setup.sh installs it)"
  exit 0
fi

start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DQTX_FUZZ=ON \
  -DQTX_BUILD_TESTS=OFF -DQTX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target qtx_fuzz qtx_fuzz_seeds --parallel "$(nproc)"
built=$(date +%s)
[ "${1:-}" != --build ] || exit 0

fuzz=build-fuzz/bin/qtx_fuzz
rm -rf build-fuzz/seeds build-fuzz/logs
mkdir -p build-fuzz/logs build-fuzz/findings build-fuzz/corpus
build-fuzz/bin/qtx_fuzz_seeds build-fuzz/seeds

# The sanitizers stop at their first report (a leak is one too).
export UBSAN_OPTIONS="print_stacktrace=1"

# The time one input may take: 10 s, or a target's own limit. Opening a
# document is linear in its layers: its seed of 4096 empty layers (32 KB)
# opens in well under a second. A 3DS object's normals are linear in the
# faces of a vertex: its seeds of about 65,535 faces on one corner (a cone's
# tip, two normals alternating, copies of one face) take 1 to 3 s each here
# (read and prepared twice, from bytes and from a file), where summing each
# face's neighbours one by one took far beyond the limit.
input_seconds() {
  case "$1" in
    document_open) echo 2 ;;
    *) echo 10 ;;
  esac
}

# The longest input of a target, where its seeds need more than the 1 MiB
# the fuzzer takes at most otherwise (it cuts longer seeds): a document of
# 1,048,576 empty layers (8 MiB) must be refused within the limits.
input_max_len() {
  case "$1" in
    document_open) echo "-max_len=$((9 << 20))" ;;
  esac
}

# A fixed seed: each run tries the same inputs, so a finding is reproducible.
run_target() {
  local target="$1" seconds="$2"
  mkdir -p "build-fuzz/corpus/$target"
  # shellcheck disable=SC2046 # no length, or one word
  if "$fuzz" "--target=$target" -max_total_time="$seconds" -seed=1 -timeout="$(input_seconds "$target")" \
      -rss_limit_mb="$rss_mb" $(input_max_len "$target") \
      -artifact_prefix="build-fuzz/findings/$target-" -print_final_stats=1 \
      "build-fuzz/corpus/$target" "build-fuzz/seeds/$target" >"build-fuzz/logs/$target.log" 2>&1; then
    echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$target.log" |
      grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $target: FINDING (log: build-fuzz/logs/$target.log)"
    tail -n 40 "build-fuzz/logs/$target.log" | sed "s/^/fuzz: $target: /"
    return 1
  fi
}
export -f run_target input_seconds input_max_len
export fuzz rss_mb

# Each target's seconds: its share of the budget, the seconds left over going
# to the first targets one each.
mapfile -t targets < <("$fuzz" --list)
count=${#targets[@]}
plan=()
for i in "${!targets[@]}"; do
  share=$((budget / count + (i < budget % count ? 1 : 0)))
  plan+=("${targets[$i]} ${QTX_FUZZ_SECONDS:-$((share > 0 ? share : 1))}")
done
failed=0
printf '%s\n' "${plan[@]}" | xargs -P "$jobs" -L1 bash -c 'run_target "$@"' _ || failed=1

# Memory no fuzz input reaches: a metafile's embedded bitmap is decoded once
# and never copied. The readers bench of the main build (scripts/build.sh)
# decodes one of 4000 x 4000 pixels and fails the case when the decode held
# more than 1.5 times the picture at its peak.
bench=build/bin/qtx_readers_bench
if [ -x "$bench" ]; then
  if out=$("$bench" --benchmark_filter='^BM_DecodeEmfBitmap/4000/' 2>&1) && ! grep -q "ERROR OCCURRED" <<<"$out"; then
    echo "fuzz: metafile bitmap: $(grep -o 'peak_per_picture=[0-9.]*' <<<"$out" | head -n1) at its peak, no finding"
  else
    echo "fuzz: metafile bitmap: FINDING (its peak memory through $bench)"
    sed 's/^/fuzz: metafile bitmap: /' <<<"$out"
    failed=1
  fi
else
  echo "fuzz: metafile bitmap: skipped ($bench is not built)"
fi
end=$(date +%s)
echo "fuzz: build $((built - start)) s, runs $((end - built)) s"
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings are in build-fuzz/findings/ (replay: $fuzz --target=NAME FILE)" >&2
  exit 1
fi
