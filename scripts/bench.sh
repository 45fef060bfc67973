#!/usr/bin/env bash
# Benchmarks: each prints its own figure and the reference's, measured in the same run, as a ratio.
set -uo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
ran=0
for bench in bench/*.sh; do
  echo "== $bench"
  bash "$bench" || echo "benchmark $bench failed"
  ran=1
done
[ $ran = 1 ] || echo "No benchmarks yet."
