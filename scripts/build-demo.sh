#!/usr/bin/env bash
# What `make demo` builds: the model library, the program (build/bin/calvetra) and the tools
# that make its speech resources, not the tests. On the first run it says what it installs and
# builds and how long that takes, measured from a first round of its build steps.
#
#   bash scripts/build-demo.sh [build-folder] [jobs]
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
here=$(cd "$(dirname "$0")/.." && pwd)
first=0
[ -x "$build/bin/calvetra" ] || first=1
start=$(date +%s)
if [ "$first" -eq 1 ]; then
  echo "make demo: first run in $build/: installs the Debian packages that are missing (the list is in"
  echo "  scripts/install-deps.sh: compilers, CMake, Qt 5, Coin3D, ODE, libsndfile ...; sudo asks when you are"
  echo "  not root), configures a Release build and builds what the demo needs"
fi
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ "$first" -eq 1 ]; then
  steps=$(ninja -C "$build" -t commands calvetra | wc -l)
  all=$(ninja -C "$build" -t commands all | wc -l)
  echo "make demo: building the library, the program and its tools: $steps of the $all build steps (the rest"
  echo "  are the tests, which make test builds), with $jobs cores (JOBS=n sets them)"
  # the estimate is measured on this machine, as it is loaded now: a first round of the
  # toolkit's sources (one on each core, steps the program needs anyway) is built and timed,
  # and the steps left take about as long a round each
  # (awk reads the whole list: a reader that stops early would fail the pipe)
  sample=$(ninja -C "$build" -t targets all |
    awk -F': ' -v n="$jobs" '$1 ~ /^CMakeFiles\/korvex\.dir\/.*\.o$/ && c < n { print $1; c++ }')
  if [ -n "$sample" ]; then
    n=$(echo "$sample" | wc -l)
    t0=$(date +%s%N)
    # shellcheck disable=SC2086
    ninja -C "$build" -j "$jobs" $sample >/dev/null
    round_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    rounds=$(( (steps - n + jobs - 1) / jobs ))
    minutes=$(( (rounds * round_ms + 59999) / 60000 ))
    echo "make demo: its first $n steps took $((round_ms / 1000)) s here: about $minutes more minutes"
  fi
fi
cmake --build "$build" -j "$jobs" --target calvetra
if [ "$first" -eq 1 ]; then
  secs=$(( $(date +%s) - start ))
  echo "make demo: installed and built in $((secs / 60)) min $((secs % 60)) s; the program is $build/bin/calvetra"
fi
