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
    if { [ "$(basename "$b")" = gui_bench ] || [ "$(basename "$b")" = netview_bench ] || [ "$(basename "$b")" = ve_camera_bench ] || [ "$(basename "$b")" = run_window_bench ]; } && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
      QT_QPA_PLATFORM=xcb xvfb-run -a "$b" --benchmark_min_time=0.2
    else
      "$b" --benchmark_min_time=0.2
    fi
  done
fi
echo
echo "Hot paths against their peers and floors (one run; best of several repetitions):"
"$build"/bin/calvetra_hotpaths --peers-script "$here/table/peers.py"

# the soak of a long Leabra batch run (10^5 trials through the standard programs): the peak
# resident memory it adds over a run of 800 trials, per trial, against the floor of a run that
# holds it flat (0) and the same run with a trial table that keeps every trial
echo
echo "Soak: a Leabra batch run of 10^5 trials, resident memory per trial (floor 0):"
soak() {   # soak EPOCHS KEEP: the run's peak resident memory in kB
  /usr/bin/time -f "maxrss_kb %M" "$build"/bin/calvetra -nogui -s "$here/soak/leabra_trials.zsc" \
    data="$here/../demos/pattern_assoc.tsv" epochs="$1" keep_trials="$2" 2>&1 | sed -n 's/^maxrss_kb //p'
}
for keep in false true; do
  short=$(soak 100 $keep) long=$(soak 12600 $keep)
  awk -v s="$short" -v l="$long" -v k="$keep" 'BEGIN { printf "  trial table keeps every trial: %-5s  %.1f bytes per trial (%d kB -> %d kB)\n", k, (l - s) * 1024 / 100000, s, l }'
done

# the memory of a large save (a 2-million-row table as a dump): the peak resident memory the
# save adds over the same run without it, per byte written; a save that streams adds a block
echo
echo "Save: a 2-million-row table saved as a dump, peak memory the save adds per byte written (floor 0):"
save_dir=$(mktemp -d)
peak() {   # peak SAVE: the run's peak resident memory in kB
  /usr/bin/time -f "maxrss_kb %M" "$build"/bin/calvetra -nogui -s "$here/soak/save_memory.zsc" \
    out="$save_dir/big.dtbl" save="$1" 2>&1 | sed -n 's/^maxrss_kb //p'
}
without=$(peak false) with=$(peak true)
bytes=$(stat -c %s "$save_dir/big.dtbl" 2>/dev/null || echo 0)
awk -v a="$without" -v b="$with" -v n="$bytes" 'BEGIN { if (n > 0) printf "  %.1f MB written, %.1f MB added: %.3f bytes per byte written\n", n / 1048576, (b - a) / 1024, (b - a) * 1024 / n; else print "  save: the run failed" }'
rm -rf "$save_dir"
