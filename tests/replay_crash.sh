#!/usr/bin/env bash
# Replays an input that once crashed the program, through the launcher as a user would run
# it: calvetra must end by itself, never by a signal and never hanging, and with a message and
# a non-zero exit -- except a table file that the lenient CSV/TSV import takes, which must say
# what it loaded.      replay_crash.sh CALVETRA KIND FILE     (KIND: project, script, table)
set -u
calvetra=$(readlink -f "$1") kind=$2 file=$(readlink -f "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# one object past 256 MB is refused, so that no case needs the machine's memory to end
mkdir -p "$work/config/calvetra7"
echo "max_alloc_mb = 256" >"$work/config/calvetra7/prefs"
case $kind in
  project) args=(-nogui "$file") ;;
  script) args=(-nogui -s "$file") ;;
  table)
    case $file in
      *.csv | *.tsv) load="ImportData" ;;
      *) load="LoadData" ;;
    esac
    printf '.projects.SetSize(1);\nDataTable* dt = .projects[0].GetNewInputDataTable("replay");\nif (dt.%s("%s"))\n  taMisc::Info("replay: the file loaded as", dt.rows, "rows of", dt.cols(), "columns");\n' \
      "$load" "$file" >"$work/replay.zsc"
    args=(-nogui -s "$work/replay.zsc") ;;
  *) echo "replay: unknown kind $kind"; exit 2 ;;
esac
(cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/config" timeout -s KILL 300 "$calvetra" "${args[@]}") \
  >"$work/out" 2>&1 </dev/null
rc=$?
head -c 2000 "$work/out"
if [ "$rc" -ge 128 ]; then echo "replay: FAILED -- ended by signal $((rc - 128))"; exit 1; fi
if [ "$rc" -ge 124 ]; then echo "replay: FAILED -- did not run or did not end (exit $rc)"; exit 1; fi
# under make sanitize a memory or undefined-behaviour fault ends the run with exit 1 and its
# report, which would otherwise pass as a refusal with a message
if grep -q -E "ERROR: [A-Za-z]+Sanitizer|runtime error: " "$work/out"; then
  echo "replay: FAILED -- a sanitizer report"; grep -m 5 -E "Sanitizer|runtime error: " "$work/out"; exit 1
fi
if [ "$rc" -eq 0 ] && [ "$kind" = table ] && grep -q "replay: the file loaded as" "$work/out"; then
  echo "replay: the file loaded"; exit 0
fi
if [ "$rc" -eq 0 ]; then echo "replay: FAILED -- exited 0"; exit 1; fi
if [ ! -s "$work/out" ]; then echo "replay: FAILED -- exited $rc without a message"; exit 1; fi
echo "replay: exit $rc with a message"
