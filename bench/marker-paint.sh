#!/usr/bin/env bash
# The marker painter in headless Chromium: the time of one snapshot of a disc marker with its label
# (and of the other forms), and of every form's anchor at once. Goal: a disc with a label well under 1 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/marker-paint/run.mjs "$@"
