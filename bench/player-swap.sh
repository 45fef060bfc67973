#!/usr/bin/env bash
# The light panorama swapped for the full one while the view is dragged: the longest frame, the p95
# frame and the longest upload call meanwhile. BENCH_BASE_TOOL=<package-tour.mjs of another build>
# measures that build's page too, interleaved.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/tools/package-tour.mjs ] || node scripts/build-tools.mjs
exec node bench/player/swap.mjs "$@"
