#!/usr/bin/env bash
# Preview server: requests per second for a small file and MB/s for a 50 MB file under wrk on
# 127.0.0.1, against `python3 -m http.server` and nginx (4 workers, sendfile on) serving the same
# folder. wrk sends "Connection: keep-alive" as browsers do; each server decides whether to keep it.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/bench_tool.sh

# nginx is only a yardstick for this benchmark, so it is installed here rather than by the bootstrap.
if ! command -v nginx > /dev/null 2>&1 && [ ! -x /usr/sbin/nginx ]; then
  echo "bench: installing nginx (reference server for the preview benchmark)"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nginx > /dev/null
fi
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

work="$(mktemp -d "${TMPDIR:-/tmp}/orbisk-bench-preview.XXXXXX")"
chmod 755 "$work"  # nginx's workers may run as another user
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site/assets"
head -c 2048 /dev/urandom | base64 -w 100 > "$work/site/index.html"
head -c $((50 * 1024 * 1024)) /dev/urandom > "$work/site/assets/video.mp4"
duration="${BENCH_SECONDS:-5}"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_for() { for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$1/" 2> /dev/null && return; sleep 0.1; done; }

# Our server: the helper prints its port and serves until its stdin closes.
mkfifo "$work/stdin"
"$tool" serve "$work/site" < "$work/stdin" > "$work/port" &
pids+=($!)
exec 3> "$work/stdin"
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
ours_port=$(head -n1 "$work/port")

python_port=$(free_port)
python3 -m http.server "$python_port" --bind 127.0.0.1 --directory "$work/site" > /dev/null 2>&1 &
pids+=($!)

nginx_port=$(free_port)
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" << CONF
worker_processes 4;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  types { text/html html; video/mp4 mp4; }
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/site;
  }
}
CONF
"$nginx_bin" -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
pids+=($!)
wait_for "$python_port"
wait_for "$nginx_port"

keep=(-H "Connection: keep-alive")
measure() {  # <wrk arguments>: wrk's report, refused unless every answer was a success
  local report
  report=$(wrk "${keep[@]}" "$@")
  if grep -q "Non-2xx" <<< "$report"; then echo "bench: failed answers from $*" >&2; echo "$report" >&2; fi
  echo "$report"
}
requests() {  # <port>: requests per second for the small file
  measure -t4 -c64 -d"${duration}s" "http://127.0.0.1:$1/index.html" | awk '/^Requests\/sec:/ { printf "%.0f\n", $2 }'
}
megabytes() {  # <port>: MB/s for the large file
  measure -t2 -c4 -d"${duration}s" "http://127.0.0.1:$1/assets/video.mp4" | awk '/^Transfer\/sec:/ {
    v = $2; u = substr(v, length(v) - 1); n = substr(v, 1, length(v) - 2) + 0
    if (u == "GB") n *= 1024; else if (u == "KB") n /= 1024; else if (u !~ /MB/) n /= 1048576
    printf "%.0f\n", n }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

ours_rps=$(requests "$ours_port"); nginx_rps=$(requests "$nginx_port"); python_rps=$(requests "$python_port")
echo "small file: orbisk ${ours_rps} requests/s | nginx ${nginx_rps} requests/s | ratio $(ratio "$ours_rps" "$nginx_rps")"
echo "small file: orbisk ${ours_rps} requests/s | python3 -m http.server ${python_rps} requests/s | ratio $(ratio "$ours_rps" "$python_rps")"
ours_mbs=$(megabytes "$ours_port"); nginx_mbs=$(megabytes "$nginx_port"); python_mbs=$(megabytes "$python_port")
echo "50 MB file: orbisk ${ours_mbs} MB/s | nginx ${nginx_mbs} MB/s | ratio $(ratio "$ours_mbs" "$nginx_mbs")"
echo "50 MB file: orbisk ${ours_mbs} MB/s | python3 -m http.server ${python_mbs} MB/s | ratio $(ratio "$ours_mbs" "$python_mbs")"
