#!/usr/bin/env bash
# Runs a command on a virtual X display (xvfb-run), for the tests and the demo on machines
# without a display. `xvfb-run -a` alone starts its search for a free display at 99, so runs
# started at the same moment (parallel tests, other builds on the machine) race for one
# display, and a client of the loser then cannot connect. So: a random starting number, and
# when the display could not be reached at all, up to two more tries on another one.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  xvfb-run -a -n $((100 + RANDOM % 20000)) "$@" >"$out" 2>&1
  code=$?
  if [ "$attempt" -lt 3 ] && grep -q -e "could not connect to display" -e "Xvfb failed to start" \
       -e "cannot open a display" "$out"; then
    echo "xvfb-run.sh: the virtual display could not be reached; trying another" >&2
    continue
  fi
  cat "$out"
  exit "$code"
done
