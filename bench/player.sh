#!/usr/bin/env bash
# Time to the first frame and to the first sharp frame of an 8192 x 4096 panorama, and the page's own
# weight: the exported player page against Pannellum 2.5 showing the same picture, in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/tools/package-tour.mjs ] || node scripts/build-tools.mjs
exec node bench/player/run.mjs "$@"
