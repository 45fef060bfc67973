#!/usr/bin/env bash
# Export picture work: the host's make_panorama_pictures (libjpeg-turbo, a small pool) against the page
# path without a page (jpeg-js and the same area-average scaling, one picture at a time) on the same
# BENCH_PICTURES (12) panoramas of 8192 x 4096, in the same run, on every core and on two: wall time,
# the ratio, and peak RSS of each, with the load average.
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
npx esbuild bench/pictures/node-path.ts --bundle --platform=node --format=esm --log-level=warning --outfile="$work/node-path.mjs"

measure() {  # prints "<seconds> <peak RSS in MB>" of the whole process
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}

run() {  # <label> <taskset cpu list or empty> <pool size>
  local label="$1" cpus="$2" pool="$3" pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  read -r host host_mb < <(measure "${pin[@]}" "$tool" pictures "$work/Tour/tour.json" "$pool" "${rels[@]}")
  read -r page page_mb < <(cd "$work/Tour" && measure "${pin[@]}" node "$work/node-path.mjs" "${rels[@]}")
  awk -v l="$label" -v n="$count" -v h="$host" -v p="$page" -v hm="$host_mb" -v pm="$page_mb" 'BEGIN {
    printf "%s: %d panoramas 8192x4096: host %.2f s (peak %d MB), page path %.2f s (peak %d MB), host %.1fx faster\n", l, n, h, hm, p, pm, p / h }'
}

echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run "all cores" "" 0
run "two cores" "0,1" 2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
