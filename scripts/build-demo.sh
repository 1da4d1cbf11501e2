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
  # the estimate is measured on this machine, as it is loaded now: three rounds of compile
  # steps (one on each core per round, steps the program needs anyway), taken evenly from the
  # whole list so that small and large sources both count, are built and timed, and the steps
  # left take about as long a round each. It holds while the load stays as it was: other work
  # started on the machine meanwhile makes the build take longer.
  # (awk reads the whole list: a reader that stops early would fail the pipe)
  objs=$(ninja -C "$build" -t inputs calvetra | awk '/\.o$/ { print }')
  n_objs=$(echo "$objs" | grep -c . || true)
  want=$(( 3 * jobs ))
  sample=$(echo "$objs" | awk -v n="$n_objs" -v w="$want" 'n > 0 { k = int(n / w); if (k < 1) k = 1; if ((NR - 1) % k == 0 && c < w) { print; c++ } }')
  if [ -n "$sample" ]; then
    n=$(echo "$sample" | wc -l)
    t0=$(date +%s%N)
    # shellcheck disable=SC2086
    ninja -C "$build" -j "$jobs" $sample >/dev/null
    sample_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    sample_rounds=$(( (n + jobs - 1) / jobs ))
    round_ms=$(( sample_ms / sample_rounds ))
    rounds=$(( (steps - n + jobs - 1) / jobs ))
    minutes=$(( (rounds * round_ms + 59999) / 60000 ))
    load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")
    echo "make demo: $n of its steps, taken across the build, took $((sample_ms / 1000)) s here: about $minutes more"
    echo "  minutes at this machine's load now ($load); other work started meanwhile makes it take longer"
  fi
fi
cmake --build "$build" -j "$jobs" --target calvetra
if [ "$first" -eq 1 ]; then
  secs=$(( $(date +%s) - start ))
  echo "make demo: installed and built in $((secs / 60)) min $((secs % 60)) s; the program is $build/bin/calvetra"
fi
