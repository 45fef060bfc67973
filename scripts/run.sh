#!/usr/bin/env bash
# Starts Orbisk Studio. Without a display, serves the editor in browser mode instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: serving the editor in browser mode instead of opening the window."
  exec node scripts/serve-web.mjs build/web
fi
exec build/orbisk-studio "$@"
