#!/usr/bin/env bash
# Runs every benchmark binary of the build, then prints the one table of the hot paths
# against their peers and floors (bench/table). The table's PyTorch row needs Debian's
# python3-torch, installed here when missing (it is no build dependency).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

if [ -x /usr/bin/python3 ] && ! /usr/bin/python3 -c 'import torch' 2>/dev/null; then
  echo "bench: installing python3-torch for the PyTorch peer"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-torch >/dev/null ||
    echo "bench: python3-torch could not be installed; the table says so in its row"
fi

if [ "${BENCH_TABLE_ONLY:-0}" != 1 ]; then
  for b in "$build"/bin/*_bench; do
    [ -x "$b" ] || continue
    # the GUI bench draws with OpenGL: on a virtual display when there is none
    if { [ "$(basename "$b")" = gui_bench ] || [ "$(basename "$b")" = netview_bench ] || [ "$(basename "$b")" = ve_camera_bench ]; } && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
      QT_QPA_PLATFORM=xcb xvfb-run -a "$b" --benchmark_min_time=0.2
    else
      "$b" --benchmark_min_time=0.2
    fi
  done
fi
echo
echo "Hot paths against their peers and floors (one run; best of several repetitions):"
"$build"/bin/calvetra_hotpaths --peers-script "$here/table/peers.py"
