#!/usr/bin/env bash
# Editor start-up: from launching build/orbisk-studio to its first screen (the window taking the shown
# project's title, which the editor sets once its shell is up), on a fresh profile (new HOME, empty
# caches) and warm (the same profile started again), in its own Xvfb display. Goals: 1 s warm, 2 s fresh.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/orbisk-studio ] || { echo "build/orbisk-studio is missing: run make build"; exit 1; }
if [ -z "${ORBISK_STARTUP_BENCH_DISPLAY:-}" ]; then
  exec env ORBISK_STARTUP_BENCH_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
exec python3 bench/startup/run.py "$@"
