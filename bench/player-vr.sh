#!/usr/bin/env bash
# VR in the exported player page: frame times of an emulated immersive session (stereo, 100 hotspots,
# the dock shown and pointed at) against the flat view of the same scene, in the same run, in headless
# Chromium with the iwer headset emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/tools/package-tour.mjs ] || node scripts/build-tools.mjs
exec node bench/player/vr.mjs "$@"
