#!/usr/bin/env bash
# The panorama view in a project of 500 scenes and 5,000 hotspots in headless Chromium: commit latency of
# a drag and a rename, and the view's frame time with 100 hotspots against the same view with none.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/panorama/run.mjs "$@"
