#!/usr/bin/env bash
# Imports of a 1 GB file in the real desktop window (dropped from another application, and chosen in
# the native file dialog) against `cp` of the same file. BENCH_IMPORT_MB sets the size.
set -euo pipefail
cd "$(dirname "$0")/.."
run() { npx vitest run --config bench/imports/vitest.config.ts --reporter=dot --silent=false "$@"; }
if [ -n "${DISPLAY:-}" ]; then run; else xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$(declare -f run); run"; fi
