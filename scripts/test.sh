#!/usr/bin/env bash
# Builds everything and runs every test (form tests run on Qt's offscreen
# platform), then fuzzes every reader of outside data for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# With a virtual display the offscreen platform also gets a GL context, so the
# 3D preview's drawing tests run too (they skip without one).
run=()
command -v xvfb-run >/dev/null && run=(xvfb-run -a)
"${run[@]}" ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
bash scripts/fuzz.sh
