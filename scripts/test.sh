#!/usr/bin/env bash
# Builds everything and runs every test (form tests run on Qt's offscreen
# platform), then fuzzes every reader of outside data for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/build.sh
built=$(date +%s)
echo "test: built in $((built - start)) s"
export QT_QPA_PLATFORM=offscreen
# With a virtual display the offscreen platform also gets a GL context, so the
# 3D preview's drawing tests run too (they skip without one).
run=()
command -v xvfb-run >/dev/null && run=(xvfb-run -a)
# The test lists are read out of the test programs once, here: two ctest runs
# that both found them out of date would write them at the same time, and
# one would read a list half written and leave tests out.
ctest --test-dir build -N >/dev/null
# The tests that drive the built program through a window system of their
# own mostly wait on it: they run in a lane of their own beside the others
# (two at a time), holding none of the others' slots. Their report follows.
ctest --test-dir build --output-on-failure -L process --parallel 2 --timeout 600 >build/process-tests.log 2>&1 &
process=$!
# The fuzz program (a build of its own, with the sanitizers) is built beside
# the tests at the lowest priority: on the processor time they leave, which
# on a machine of few cores is a good part of it (many tests mostly wait).
# (A process group of its own, so that what is left of it can be stopped.)
set -m
nice -n 19 bash scripts/fuzz.sh --build </dev/null >build/fuzz-build.log 2>&1 &
fuzz_build=$!
set +m
trap 'kill -TERM -- -"$fuzz_build" 2>/dev/null || true' EXIT
status=0
"${run[@]}" ctest --test-dir build --output-on-failure -LE process --parallel "$(nproc)" --timeout 600 || status=$?
wait "$process" || status=$?
cat build/process-tests.log
# What the tests left of the fuzz build is built by the fuzz step below at
# the usual priority (the build goes on from where it was stopped).
kill -TERM -- -"$fuzz_build" 2>/dev/null || true
wait "$fuzz_build" 2>/dev/null || true
[ "$status" -eq 0 ] || exit "$status"
tested=$(date +%s)
echo "test: tests ran in $((tested - built)) s"
bash scripts/fuzz.sh
echo "test: all done in $(($(date +%s) - start)) s"
