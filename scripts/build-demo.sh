#!/usr/bin/env bash
# What `make demo` builds: the model library, the program (build/bin/calvetra) and the tools
# that make its speech resources, not the tests. On the first run it says what it installs and
# builds and roughly how long that takes.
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
  # about 4 s of one core per step on a current machine
  minutes=$(( (steps * 4 + jobs * 60 - 1) / (jobs * 60) ))
  echo "make demo: building the library, the program and its tools: $steps of the $all build steps (the rest"
  echo "  are the tests, which make test builds), with $jobs cores (JOBS=n sets them): roughly $minutes minutes"
fi
cmake --build "$build" -j "$jobs" --target calvetra
if [ "$first" -eq 1 ]; then
  secs=$(( $(date +%s) - start ))
  echo "make demo: installed and built in $((secs / 60)) min $((secs % 60)) s; the program is $build/bin/calvetra"
fi
