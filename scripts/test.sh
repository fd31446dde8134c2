#!/usr/bin/env bash
# Builds everything and runs every test (form tests run on Qt's offscreen
# platform), then fuzzes every reader of outside data for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
bash scripts/fuzz.sh
