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
    if { [ "$(basename "$b")" = gui_bench ] || [ "$(basename "$b")" = netview_bench ] || [ "$(basename "$b")" = ve_camera_bench ] || [ "$(basename "$b")" = run_window_bench ] || [ "$(basename "$b")" = brainview_bench ]; } && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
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
soak() {   # soak EPOCHS KEEP: the run's peak resident memory in kB (a failed run says why)
  local log
  log=$(/usr/bin/time -f "maxrss_kb %M" "$build"/bin/calvetra -nogui -s "$here/soak/leabra_trials.zsc" \
    data="$here/../demos/pattern_assoc.tsv" epochs="$1" keep_trials="$2" 2>&1) || { echo "soak failed: $log" >&2; echo 0; return; }
  sed -n 's/^maxrss_kb //p' <<<"$log"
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

# a large trained project's save beside the weights file of the same network, and its open
# beside LoadWeights of that file (one process a case; each save and the weights load less
# the time of building the same network, the open less the time of starting up; the open's
# peak memory beside the weights load's)
echo
echo "Save and open: a trained network saved with its units as a project, beside its weights file (text MB/s):"
secs() {   # secs ARGS...: the wall time of one run of the save script
  /usr/bin/time -f "secs %e" "$build"/bin/calvetra -nogui "$@" 2>&1 | sed -n 's/^secs //p' | tail -n 1
}
peak_mb() {   # peak_mb ARGS...: the peak resident memory of one run, in MB
  /usr/bin/time -f "maxrss_kb %M" "$build"/bin/calvetra -nogui "$@" 2>&1 | sed -n 's/^maxrss_kb //p' | tail -n 1 |
    awk '{ print $1 / 1024 }'
}
script="$here/save/project_save.zsc"
for n in 20000 40000; do
  base=$(secs -s "$script" what=build n_hidden=$n)
  start=$(secs -s "$script" what=start)
  w=$(secs -s "$script" what=weights out="$save_dir/big.wts" n_hidden=$n)
  p=$(secs -s "$script" what=project out="$save_dir/big.proj.gz" n_hidden=$n)
  l=$(secs "$save_dir/big.proj.gz" -s "$script" what=load)
  lw=$(secs -s "$script" what=loadweights out="$save_dir/big.wts" n_hidden=$n)
  lmem=$(peak_mb "$save_dir/big.proj.gz" -s "$script" what=load)
  wmem=$(peak_mb -s "$script" what=loadweights out="$save_dir/big.wts" n_hidden=$n)
  wmb=$(stat -c %s "$save_dir/big.wts" | awk '{ print $1 / 1048576 }')
  pmb=$(gzip -dc "$save_dir/big.proj.gz" | wc -c | awk '{ print $1 / 1048576 }')
  gmb=$(stat -c %s "$save_dir/big.proj.gz" | awk '{ print $1 / 1048576 }')
  awk -v n=$n -v b=$base -v s=$start -v w=$w -v p=$p -v l=$l -v lw=$lw -v wmb=$wmb -v pmb=$pmb -v gmb=$gmb \
      -v lmem=$lmem -v wmem=$wmem 'BEGIN {
    ws = w - b; ps = p - b; ls = l - s; lws = lw - b
    printf "  %d connections: weights %.0f MB in %.2f s (%.0f MB/s); project %.0f MB (%.0f MB gzipped) in %.2f s (%.0f MB/s), %.2fx the weights\n",
      400 * n, wmb, ws, wmb / ws, pmb, gmb, ps, pmb / ps, ps / ws
    printf "    its open %.2f s (%.0f MB/s), %.2fx LoadWeights of the weights file (%.2f s); peak memory %.0f MB (LoadWeights run %.0f MB)\n",
      ls, pmb / ls, ls / lws, lws, lmem, wmem }'
  rm -f "$save_dir/big.wts" "$save_dir/big.proj.gz"
done
rm -rf "$save_dir"
