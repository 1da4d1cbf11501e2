#!/usr/bin/env bash
# The main job: a small batch run of the program from the build folder. It builds a project
# with a data table, fills it and prints a summary.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
"$build/bin/calvetra" --version
"$build/bin/calvetra" -nogui "$here/table_summary.zsc"
