#!/usr/bin/env bash
# Media imports of a 1 GB file: the dialog path (copied by the host from the file's path) and the
# chunked path (4 MiB base64 chunks, as the page sends them) against `cp` of the same file, with
# throughput ratios and peak memory. Goals: dialog >= 0.8x cp, chunked >= 0.2x cp, RSS < 200 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/bench_tool.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/orbisk-bench-imports.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mb="${BENCH_IMPORT_MB:-1024}"

mkdir -p "$work/Tour"
echo '{}' > "$work/Tour/project.json"
head -c "$((mb * 1048576))" /dev/urandom > "$work/source.bin"
cat "$work/source.bin" > /dev/null  # every run reads from the page cache

measure() {  # prints "<seconds> <peak RSS in MB>"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}
fresh() { rm -f "$work/copy.bin" "$work/Tour/assets/"*; sync; }

fresh; read -r cp_s cp_mb < <(measure cp "$work/source.bin" "$work/copy.bin")
fresh; read -r path_s path_mb < <(measure "$tool" import-path "$work/Tour/project.json" "$work/source.bin")
cmp -s "$work/source.bin" "$work/Tour/assets/bench-path.bin" || { echo "dialog path: copy differs"; exit 1; }
fresh; read -r chunk_s chunk_mb < <(measure "$tool" import-chunks "$work/Tour/project.json" "$work/source.bin")
cmp -s "$work/source.bin" "$work/Tour/assets/bench-chunks.bin" || { echo "chunked path: copy differs"; exit 1; }

rate() { awk -v mb="$mb" -v s="$1" 'BEGIN { printf "%.0f MB/s", mb / (s > 0 ? s : 0.001) }'; }
ratio() { awk -v ref="$cp_s" -v s="$1" 'BEGIN { printf "%.2fx", (ref > 0 ? ref : 0.001) / (s > 0 ? s : 0.001) }'; }
echo "file: $mb MB"
echo "cp:      ${cp_s}s ($(rate "$cp_s"), peak ${cp_mb} MB)"
echo "dialog:  ${path_s}s ($(rate "$path_s"), peak ${path_mb} MB) | $(ratio "$path_s") of cp (goal >= 0.8x)"
echo "chunked: ${chunk_s}s ($(rate "$chunk_s"), peak ${chunk_mb} MB) | $(ratio "$chunk_s") of cp (goal >= 0.2x)"
