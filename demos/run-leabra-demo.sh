#!/usr/bin/env bash
# The flagship job: a Leabra network made by the Leabra wizard learns the pattern-association
# task through the standard Leabra programs in a batch run, and a second run reopens the saved
# project and must give the very same test outputs.
#
#   bash demos/run-leabra-demo.sh [build-folder]     (what `make demo` runs)
#
# Run 1 (demos/leabra_demo.zsc): the wizard makes the project (the standard network, the
# standard Leabra specs, the tables, the standard programs), the patterns come from
# demos/pattern_assoc.tsv, the training program trains to criterion with one line per epoch;
# the weights, the epoch table (plain TSV), its learning curve (PNG) and the project with its
# units go into the output folder; then the test program runs.
# Run 2: the saved project is opened and the test program runs again.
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
rm -f "$out"/leabra_demo.proj "$out"/LeabraAssoc.wts.gz "$out"/epochs.tsv "$out"/test_outputs.tsv "$out"/learning_curve.png
"$calvetra" --version

# the window toolkit wants a private runtime folder (it warns in the middle of the output
# without one): a temporary one when the session has none
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

# the learning curve is drawn with OpenGL, which needs an X display: a virtual one when
# there is none
x11=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || fail "no display for the learning-curve picture and no xvfb-run (scripts/install-deps.sh installs it)"
  x11=(xvfb-run -a -n $((100 + RANDOM % 20000)))   # a random start: parallel runs race less
fi

echo "== run 1: make the project with the Leabra wizard, train, save, test"
set +e
"${x11[@]}" "$calvetra" -nogui -s "$here/leabra_demo.zsc" data="$here/pattern_assoc.tsv" out_dir="$out" 2>&1 | tee "$out/train.log"
code=${PIPESTATUS[0]}
set -e
[ "$code" -eq 0 ] || fail "the training run failed (exit $code): see $out/train.log"
[ -s "$out/leabra_demo.proj" ] || fail "the training run saved no project: see $out/train.log"
[ -s "$out/learning_curve.png" ] || fail "the training run left no learning curve: see $out/train.log"
[ -s "$out/epochs.tsv" ] || fail "the training run left no epoch table: see $out/train.log"
grep -q '^epoch 0 ' "$out/train.log" || fail "the training run printed no progress lines: see $out/train.log"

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
grep -q '^test errors 0$' "$out/outputs_run1.txt" || fail "the trained network still makes errors: see $out/train.log"
echo "demo: the reopened Leabra project gives the same outputs, bit for bit"
echo "demo: output in $out: leabra_demo.proj (the project, with its units), LeabraAssoc.wts.gz (the weights),"
echo "      epochs.tsv (the epoch table), learning_curve.png (its errors over the epochs),"
echo "      test_outputs.tsv (the test outputs), train.log, test.log"
