#!/usr/bin/env bash
# Runs every benchmark binary of the build.
set -euo pipefail
build=${1:-build}
for b in "$build"/bin/*_bench; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.2
done
