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

# the soak of a long Leabra batch run (10^5 trials through the standard programs): resident
# memory per trial against the floor of a run that holds it flat
echo
echo "Soak: a Leabra batch run of 10^5 trials (resident memory per trial; the floor is 0), and the"
echo "same run with a trial table that keeps every trial:"
for keep in false true; do
  "$build"/bin/calvetra -nogui -s "$here/soak/leabra_trials.zsc" data="$here/../demos/pattern_assoc.tsv" \
    keep_trials=$keep 2>&1 | grep 'soak:' || echo "soak: the run failed"
done

# the memory of a large save (a 2-million-row table as a dump): the peak resident memory the
# save adds, per byte written; a save that streams adds a buffer block
echo
echo "Save: a 2-million-row table saved as a dump (peak memory the save adds per byte written; floor 0):"
save_dir=$(mktemp -d)
"$build"/bin/calvetra -nogui -s "$here/soak/save_memory.zsc" out="$save_dir/big.dtbl" 2>&1 |
  grep 'save:' || echo "save: the run failed"
rm -rf "$save_dir"
