#!/usr/bin/env bash
# Preview server: requests per second for a small file and MB/s for a 50 MB file under wrk on
# 127.0.0.1, against `python3 -m http.server` serving the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/bench_tool.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/orbisk-bench-preview.XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site/assets"
head -c 2048 /dev/urandom | base64 -w 100 > "$work/site/index.html"
head -c $((50 * 1024 * 1024)) /dev/urandom > "$work/site/assets/video.mp4"
duration="${BENCH_SECONDS:-5}"

# Our server: the helper prints its port and serves until its stdin closes.
mkfifo "$work/stdin"
"$tool" serve "$work/site" < "$work/stdin" > "$work/port" &
pids+=($!)
exec 3> "$work/stdin"
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
ours_port=$(head -n1 "$work/port")

ref_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$ref_port" --bind 127.0.0.1 --directory "$work/site" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$ref_port/" 2> /dev/null && break; sleep 0.1; done

requests() {  # <port>: requests per second for the small file
  wrk -t4 -c64 -d"${duration}s" "http://127.0.0.1:$1/index.html" | awk '/^Requests\/sec:/ { print $2 }'
}
megabytes() {  # <port>: MB/s for the large file
  wrk -t2 -c4 -d"${duration}s" "http://127.0.0.1:$1/assets/video.mp4" | awk '/^Transfer\/sec:/ {
    v = $2; u = substr(v, length(v) - 1); n = substr(v, 1, length(v) - 2) + 0
    if (u == "GB") n *= 1024; else if (u == "KB") n /= 1024; else if (u !~ /MB/) n /= 1048576
    printf "%.0f\n", n }'
}

ours_rps=$(requests "$ours_port"); ref_rps=$(requests "$ref_port")
echo "small file: orbisk ${ours_rps} requests/s | python3 -m http.server ${ref_rps} requests/s" \
     "| ratio $(awk -v a="$ours_rps" -v b="$ref_rps" 'BEGIN { printf "%.1fx", a / b }')"
ours_mbs=$(megabytes "$ours_port"); ref_mbs=$(megabytes "$ref_port")
echo "50 MB file: orbisk ${ours_mbs} MB/s | python3 -m http.server ${ref_mbs} MB/s" \
     "| ratio $(awk -v a="$ours_mbs" -v b="$ref_mbs" 'BEGIN { printf "%.1fx", a / b }')"
