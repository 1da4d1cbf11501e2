#!/usr/bin/env bash
# The Leabra demo: a three-layer Leabra network learns a pattern association in a batch run
# (the trial, phase and cycle schedule driven by demos/leabra_demo.zsc), the project is saved
# with its units, and a second run reopens it and must give the very same test outputs.
#
#   bash demos/run-leabra-demo.sh [build-folder]
#
# The output folder is $DEMO_OUT, or leabra-demo-output/ in the build folder.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
calvetra="$build/bin/calvetra"
out=${DEMO_OUT:-$build/leabra-demo-output}

fail() { echo "demo: $*" >&2; exit 1; }

[ -x "$calvetra" ] || fail "no program at $calvetra: build first (make build)"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/leabra_demo.proj "$out"/train.log "$out"/test.log

echo "== run 1: make the Leabra project, train to criterion, save, test"
set +e
"$calvetra" -nogui -s "$here/leabra_demo.zsc" out_dir="$out" 2>&1 | tee "$out/train.log"
code=${PIPESTATUS[0]}
set -e
[ "$code" -eq 0 ] || fail "the training run failed (exit $code): see $out/train.log"
[ -s "$out/leabra_demo.proj" ] || fail "the training run saved no project: see $out/train.log"

echo "== run 2: reopen $out/leabra_demo.proj and test"
set +e
"$calvetra" -nogui "$out/leabra_demo.proj" -s "$here/leabra_demo.zsc" mode=test 2>&1 | tee "$out/test.log"
code=${PIPESTATUS[0]}
set -e
[ "$code" -eq 0 ] || fail "the test run of the reopened project failed (exit $code): see $out/test.log"

grep '^test ' "$out/train.log" > "$out/outputs_run1.txt" || true
grep '^test ' "$out/test.log" > "$out/outputs_run2.txt" || true
[ -s "$out/outputs_run1.txt" ] || fail "the training run printed no test outputs: see $out/train.log"
if ! diff -u "$out/outputs_run1.txt" "$out/outputs_run2.txt"; then
  fail "the reopened project gave other outputs than the trained one (above)"
fi
grep -q '^test errors 0' "$out/outputs_run1.txt" || fail "the trained network still makes errors: see $out/train.log"
echo "demo: the reopened Leabra project gives the same outputs, bit for bit"
