#!/usr/bin/env bash
# Hotspots in the exported player page: a scene of 100 mixed hotspots against the same scene with none,
# in headless Chromium: scene build time, pan frame times, live GPU objects after scene changes, and the
# style writes the layout makes while the view stands still.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/tools/package-tour.mjs ] || node scripts/build-tools.mjs
exec node bench/player/hotspots.mjs "$@"
