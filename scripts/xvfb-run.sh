#!/usr/bin/env bash
# Runs a command on a virtual X display (xvfb-run), for the tests and the demo on machines
# without a display. `xvfb-run -a` alone starts its search for a free display at 99, so runs
# started at the same moment (parallel tests, other builds on the machine) race for one
# display. So: the search starts at a random number, and when the server itself could not be
# started, up to two more tries on another one. Nothing else is retried: once the server is
# up, a command that cannot reach it (or fails in any way) fails the run.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  # streamed as well as kept: a run killed at its time limit still shows how far it got
  xvfb-run -n $((100 + RANDOM % 20000)) -a "$@" 2>&1 | tee "$out"
  code=${PIPESTATUS[0]}
  # xvfb-run's own message, printed before the command runs: the command never started
  if [ "$attempt" -lt 3 ] && [ "$code" -ne 0 ] && grep -q "^xvfb-run: error: Xvfb failed to start" "$out"; then
    echo "xvfb-run.sh: the virtual X server did not start; trying another display" >&2
    continue
  fi
  exit "$code"
done
