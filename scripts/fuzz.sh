#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a given time:  fuzz.sh BUILD SECONDS [JOBS]
# The corpus of each target grows in BUILD/corpus/<target>, started from seeds that the
# project's own save functions write (BUILD/seeds). An input that crashes, leaks or hangs is
# kept in BUILD/findings/<target>/; copy it into tests/data/crashes/ once it is mended, so that
# `make test` replays it. Ends non-zero when a target found something. FUZZ_TARGETS (names
# without "fuzz_", space-separated) runs some of the targets only.
set -uo pipefail
build=${1:?build folder}
secs=${2:-180}
jobs=${3:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
targets=(dump undo weights table zsc prefs sound actr nifti atlas image views)
[ -n "${FUZZ_TARGETS:-}" ] && read -r -a targets <<<"$FUZZ_TARGETS"

rm -rf "$build/seeds"
"$build/bin/fuzz_make_seeds" "$build/seeds" "$here"/demos/*.zsc >/dev/null 2>&1 || {
  echo "fuzz: writing the seeds failed"; exit 1; }
# model files have no writer: the models of the tests are the seeds
mkdir -p "$build/seeds/actr" && cp "$here"/tests/data/actr/*.actr "$build/seeds/actr/"
# nor do atlas files: a folder of seed atlases of their own
mkdir -p "$build/seeds/atlas" && cp "$here"/fuzz/seeds/atlas/*.xml "$build/seeds/atlas/"
# the view target writes its own: a project with a view of each kind
mkdir -p "$build/seeds/views"
if [ -x "$build/bin/fuzz_views" ]; then
  FUZZ_VIEWS_SEEDS="$build/seeds/views" LSAN_OPTIONS=suppressions="$here/tests/sanitize/lsan.supp" \
    "$build/bin/fuzz_views" >/dev/null 2>&1 || {
    echo "fuzz: writing the view seeds failed"; exit 1; }
fi
# the undo target's inputs are lists of steps (see fuzz_undo.cpp): a rename undone after
# another layer took the old name, a layer move undone after a new geometry was built, and
# a rename undone after the layer was removed
mkdir -p "$build/seeds/undo"
printf '\001\000\003\000\001\001\000\011' >"$build/seeds/undo/rename_clash"
printf '\001\002\000\001\003\003\002\000\011' >"$build/seeds/undo/move_rebuilt"
printf '\001\000\003\001\004\001\000\011\000\012' >"$build/seeds/undo/rename_removed"

run_one() {
  local t=$1 corpus="$build/corpus/$1" found="$build/findings/$1" log="$build/fuzz-$1.log"
  mkdir -p "$corpus" "$found"
  cp -n "$build/seeds/$t"/* "$corpus/" 2>/dev/null
  # a target's dictionary of format words, when it has one
  local dict=()
  [ -f "$here/fuzz/$t.dict" ] && dict=(-dict="$here/fuzz/$t.dict")
  # one block past 512 MB is refused by the library; the limits catch what is not
  # (the caches that the GUI's system libraries keep for the life of the process are no leak)
  ( cd "$found" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
    LSAN_OPTIONS=suppressions="$here/tests/sanitize/lsan.supp" \
    "$build/bin/fuzz_$t" "$corpus" "${dict[@]}" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2560 \
      -malloc_limit_mb=1024 -max_len=65536 -print_final_stats=1 -artifact_prefix="$found/" \
      >"$log" 2>&1 )
}

pids=()
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

status=0
for t in "${targets[@]}"; do
  log="$build/fuzz-$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  n_found=$(find "$build/findings/$t" -type f | wc -l)
  printf 'fuzz_%-8s runs %-10s execs/s %-7s coverage %-6s features %-7s findings %s\n' \
    "$t" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$n_found"
  [ "$n_found" -gt 0 ] && status=1
done
[ "$status" -ne 0 ] && echo "fuzz: findings are in $build/findings/ (logs: $build/fuzz-*.log)"
exit $status
