#!/usr/bin/env bash
# The main job: small batch runs of the program from the build folder. One builds a project
# with a data table, fills it and prints a summary; the other builds and connects a small
# network, prints its layers, units and connections, and records the output of one forward
# pass into a table through a network monitor.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
"$build/bin/calvetra" --version
"$build/bin/calvetra" -nogui "$here/table_summary.zsc"
"$build/bin/calvetra" -nogui "$here/network_summary.zsc"
