#!/usr/bin/env bash
# Builds QTX and starts it (arguments are passed to the program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/qtx "$@"
