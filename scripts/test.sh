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
"${run[@]}" ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
tested=$(date +%s)
echo "test: tests ran in $((tested - built)) s"
bash scripts/fuzz.sh
echo "test: all done in $(($(date +%s) - start)) s"
