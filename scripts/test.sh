#!/usr/bin/env bash
# Every test: host (ctest), web units (vitest), end-to-end (headless Chromium and the real window under Xvfb).
# Runs all groups even when one fails, prints each runner's summary, and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
only="${1:-all}"
failed=()

if [ "$only" = all ]; then
  echo "== Host unit tests (ctest)"
  (cd build/host && ctest --output-on-failure -j "$(nproc)") || failed+=(host)

  echo "== Web unit tests (vitest)"
  npx vitest run || failed+=(unit)
fi

echo "== End-to-end tests (Chromium and the desktop window under Xvfb)"
export ORBISK_EXECUTABLE="$PWD/build/orbisk-studio"
xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest run --config vitest.e2e.config.ts || failed+=(e2e)

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test groups passed."
