#!/usr/bin/env bash
# The main job: runs the program from the build folder.
set -euo pipefail
build=${1:-build}
"$build/bin/calvetra" --version
