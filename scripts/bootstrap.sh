#!/usr/bin/env bash
# Installs what building, running and testing Orbisk Studio needs, and only what is missing.
# Safe to run again: a machine that has everything is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config python3 git
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  nlohmann-json3-dev zlib1g-dev libdeflate-dev libcurl4-openssl-dev libsodium-dev libgtest-dev libjpeg62-turbo-dev
  nodejs npm
  xvfb xauth chromium firefox-esr
  unzip zip minisign wrk
  ffmpeg
  xdg-utils imagemagick x11-utils xdotool
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  # A tool that is already on the machine (node from another source, say) counts as present.
  case "$pkg" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the installed tree was not made from this very lock.
stamp=node_modules/.orbisk-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  echo "bootstrap: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$want" > "$stamp"
fi
