#!/usr/bin/env bash
# Export picture work: the host's make_panorama_pictures (libjpeg-turbo, a small pool) against the
# canvas path in headless Chromium (the editor's own canvas code, one picture at a time) and the page
# path without a page (jpeg-js, as the command-line tool runs it) on the same BENCH_PICTURES (12)
# panoramas of 8192 x 4096, in the same run, on every core and on two: wall time, the ratios, and peak
# RSS (for Chromium: its largest process), with the load average. BENCH_PICTURES_NODE=0 skips jpeg-js.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/bench_tool.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/orbisk-bench-pictures.XXXXXX")"
trap 'rm -rf "$work"' EXIT
count="${BENCH_PICTURES:-12}"
mkdir -p "$work/Tour/assets"
echo '{}' > "$work/Tour/tour.json"
rels=()
for i in $(seq 1 "$count"); do
  "$tool" make-jpeg "$work/Tour/assets/p$i.jpg" 8192 4096 "$i"
  rels+=("assets/p$i.jpg")
done
npx esbuild bench/pictures/canvas-page.ts --bundle --format=iife --log-level=warning --outfile="$work/Tour/page.js"
echo '<!doctype html><meta charset="utf-8"><title>pictures</title><script src="page.js"></script>' > "$work/Tour/page.html"
npx esbuild bench/pictures/canvas-run.ts --bundle --platform=node --format=esm --packages=external --log-level=warning --outfile=build/bench/canvas-run.mjs
npx esbuild bench/pictures/node-path.ts --bundle --platform=node --format=esm --log-level=warning --outfile="$work/node-path.mjs"

measure() {  # prints "<seconds> <peak RSS in MB>" of the whole process
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out"
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}

run() {  # <label> <taskset cpu list or empty> <pool size>
  local label="$1" cpus="$2" pool="$3" pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  read -r host host_mb < <(measure "${pin[@]}" "$tool" pictures "$work/Tour/tour.json" "$pool" "${rels[@]}")
  read -r canvas canvas_mb < <(measure "${pin[@]}" node build/bench/canvas-run.mjs "$work/Tour")
  local inpage
  inpage=$(sed -n 's/^seconds=//p' "$work/out")
  awk -v l="$label" -v n="$count" -v h="$host" -v c="$canvas" -v i="$inpage" -v hm="$host_mb" -v cm="$canvas_mb" 'BEGIN {
    printf "%s: %d panoramas 8192x4096: host %.2f s (peak %d MB); canvas in Chromium %.2f s, %.2f s of it in the page (largest process %d MB): host %.1fx faster (%.1fx on the page time alone)\n", l, n, h, hm, c, i, cm, c / h, i / h }'
  if [ "${BENCH_PICTURES_NODE:-1}" != 0 ]; then
    read -r page page_mb < <(cd "$work/Tour" && measure "${pin[@]}" node "$work/node-path.mjs" "${rels[@]}")
    awk -v l="$label" -v h="$host" -v p="$page" -v pm="$page_mb" 'BEGIN {
      printf "%s: page path without a page (jpeg-js) %.2f s (peak %d MB): host %.1fx faster\n", l, p, pm, p / h }'
  fi
}

echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run "all cores" "" 0
run "two cores" "0,1" 2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
