#!/usr/bin/env bash
# The explorer with 500 scenes against 10 in headless Chromium: draw time, long tasks, search keystroke.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/explorer/run.mjs "$@"
