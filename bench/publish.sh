#!/usr/bin/env bash
# Publishing a large tour: the editor's upload code (hash each file as a stream, check, send the
# missing files as streams, publish) against sha256sum + curl -T of the same files, each into its own
# empty local publishing service, with wall time and peak memory. The upload should stay near curl's
# memory however large the tour is, never near the tour's size.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d "${TMPDIR:-/tmp}/orbisk-bench-publish.XXXXXX")"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

files=${BENCH_PUBLISH_FILES:-6}
file_mb=${BENCH_PUBLISH_FILE_MB:-90}
mkdir -p "$work/tour"
head -c 200000 /dev/urandom > "$work/tour/index.html"
names=(index.html)
for i in $(seq 1 "$files"); do
  head -c $((file_mb * 1048576)) /dev/urandom > "$work/tour/video-$i.mp4"
  names+=("video-$i.mp4")
done
cat "$work"/tour/* > /dev/null  # both runs read from the page cache

start_service() {  # <port> <data folder>
  node scripts/publish-service.mjs --port "$1" --data "$2" --max-file-mb 200 --max-tour-mb 4000 > /dev/null &
  pids+=($!)
  for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$1/api/v1/status" > /dev/null && return; sleep 0.1; done
  echo "the publishing service did not start" >&2; exit 1
}

port_a=$((20000 + RANDOM % 20000)); port_b=$((port_a + 1))
start_service "$port_a" "$work/service-a"
start_service "$port_b" "$work/service-b"

npx esbuild bench/publish/run.ts --bundle --platform=node --format=esm --log-level=warning --outfile="$work/run.mjs"

measure() {  # prints "<seconds> <peak RSS in MB>"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}

read -r ours ours_mb < <(measure node "$work/run.mjs" "http://127.0.0.1:$port_a" "$work/tour" "${names[@]}")

# The reference: hash and stream each file with the standard tools, one process each, under one shell.
cat > "$work/reference.sh" <<SCRIPT
set -e
base="http://127.0.0.1:$port_b/api/v1"
answer=\$(curl -sf -X POST -H 'Content-Type: application/json' -d '{"title":"Bench","slug":"bench-tour","installId":"x","addCode":true}' "\$base/tours")
tour=\$(printf '%s' "\$answer" | sed -E 's/.*"tourId":"([^"]+)".*/\1/')
key=\$(printf '%s' "\$answer" | sed -E 's/.*"ownerKey":"([^"]+)".*/\1/')
for name in ${names[*]}; do
  hash=\$(sha256sum "$work/tour/\$name" | cut -d' ' -f1)
  curl -sf -X PUT -H "Authorization: Bearer \$key" -H 'Content-Type: application/octet-stream' -T "$work/tour/\$name" "\$base/tours/\$tour/blobs/\$hash" > /dev/null
done
SCRIPT
read -r ref ref_mb < <(measure bash "$work/reference.sh")

total_mb=$(du -sm "$work/tour" | cut -f1)
echo "tour: $((files + 1)) files, ${total_mb} MB"
echo "orbisk upload ${ours}s (peak ${ours_mb} MB)" \
     " | sha256sum + curl -T ${ref}s (peak ${ref_mb} MB)" \
     " | time $(awk -v a="$ours" -v b="$ref" 'BEGIN { printf "%.1fx", a / (b > 0 ? b : 0.01) }') of the reference" \
     " | peak memory $(awk -v a="$ours_mb" -v b="$total_mb" 'BEGIN { printf "%.0f%%", 100 * a / b }') of the tour's size"
