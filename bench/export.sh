#!/usr/bin/env bash
# Export archive: the host's zip of a generated ~1.2 GB package against `zip -r -6` of the same folder,
# on every core and on two, with wall time and peak memory of each, beside the I/O limit: a plain
# copy of the package folder into a folder beside it (the archive cannot be written faster).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/bench_tool.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/orbisk-bench-export.XXXXXX")"
trap 'rm -rf "$work"' EXIT

python3 bench/lib/make_package.py "$work/Tour" "${BENCH_PACKAGE_MB:-1200}"
cat "$work"/Tour/*.* "$work"/Tour/assets/* > /dev/null  # both runs read from the page cache

measure() {  # prints "<seconds> <peak RSS in MB>"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}

run() {  # <label> <taskset cpu list or empty>
  local label="$1" cpus="$2" pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  rm -f "$work/Tour.zip"  # each writer starts with no archive of its own to replace
  read -r ours ours_mb < <(measure "${pin[@]}" "$tool" zip "$work/Tour")
  rm -f "$work/ref.zip"
  read -r ref ref_mb < <(cd "$work/Tour" && measure "${pin[@]}" zip -q -r -6 "$work/ref.zip" .)
  rm -rf "$work/copy"
  read -r copy copy_mb < <(measure "${pin[@]}" cp -r "$work/Tour" "$work/copy")
  rm -rf "$work/copy"
  local ours_size ref_size
  ours_size=$(stat -c %s "$work/Tour.zip"); ref_size=$(stat -c %s "$work/ref.zip")
  echo "$label: orbisk ${ours}s (peak ${ours_mb} MB, $((ours_size / 1048576)) MB archive)" \
       " | zip -r -6 ${ref}s (peak ${ref_mb} MB, $((ref_size / 1048576)) MB archive)" \
       " | speed-up $(awk -v a="$ref" -v b="$ours" 'BEGIN { printf "%.1fx", a / b }')" \
       " | plain copy ${copy}s ($(awk -v a="$ours" -v b="$copy" 'BEGIN { printf "%.1fx", a / (b > 0 ? b : 0.01) }') of it)"
}

echo "package: $(du -sh "$work/Tour" | cut -f1), $(nproc) cores"
run "all $(nproc) cores" ""
run "2 cores" "0,1"
