#!/usr/bin/env bash
# The backprop job (`make demo-bp`): a backpropagation network learns a pattern-association task in a batch run,
# and a second run reopens the saved project and must give the very same test outputs.
#
#   bash demos/run-demo.sh [build-folder]     (what `make demo-bp` runs)
#
# Run 1 (demos/bp_demo.zsc): the backprop wizard makes the project (network, tables, the
# standard programs), the patterns come from demos/pattern_assoc.tsv, the standard training
# program trains to criterion with one line per epoch; the weights, the epoch table (plain
# CSV), its learning curve (PNG) and the project with its units go into the output folder;
# then the test program runs.
# Run 2: the saved project is opened and the test program runs again.
# The output folder is $DEMO_OUT, or demo-output/ in the build folder.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
calvetra="$build/bin/calvetra"
out=${DEMO_OUT:-$build/demo-output}

fail() { echo "demo: $*" >&2; exit 1; }

[ -x "$calvetra" ] || fail "no program at $calvetra: build first (make build)"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/pat_assoc.proj "$out"/PatAssoc.wts.gz "$out"/epochs.csv "$out"/test_outputs.csv "$out"/learning_curve.png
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
  x11=(bash "$here/../scripts/xvfb-run.sh")
fi

echo "== run 1: make the project with the backprop wizard, train, save, test"
set +e
"${x11[@]}" "$calvetra" -nogui -s "$here/bp_demo.zsc" data="$here/pattern_assoc.tsv" out_dir="$out" 2>&1 | tee "$out/train.log"
code=${PIPESTATUS[0]}
set -e
[ "$code" -eq 0 ] || fail "the training run failed (exit $code): see $out/train.log"
[ -s "$out/learning_curve.png" ] || fail "the training run left no learning curve: see $out/train.log"

echo "== run 2: reopen $out/pat_assoc.proj and test"
set +e
"$calvetra" -nogui "$out/pat_assoc.proj" -s "$here/bp_demo.zsc" mode=test 2>&1 | tee "$out/test.log"
code=${PIPESTATUS[0]}
set -e
[ "$code" -eq 0 ] || fail "the test run of the reopened project failed (exit $code): see $out/test.log"

grep '^test ' "$out/train.log" > "$out/outputs_run1.txt" || true
grep '^test ' "$out/test.log" > "$out/outputs_run2.txt" || true
[ -s "$out/outputs_run1.txt" ] || fail "the training run printed no test outputs: see $out/train.log"
if ! diff -u "$out/outputs_run1.txt" "$out/outputs_run2.txt"; then
  fail "the reopened project gave other outputs than the trained one (above)"
fi
echo "demo: the reopened project gives the same outputs, bit for bit"
echo "demo: output in $out: pat_assoc.proj (the project, with its units), PatAssoc.wts.gz (the weights),"
echo "      epochs.csv (the epoch table), learning_curve.png (its errors over the epochs),"
echo "      test_outputs.csv (the test outputs), train.log, test.log"
