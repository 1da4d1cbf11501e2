#!/usr/bin/env bash
# Runs every example of a guide written in Markdown and compares what it prints with the text
# the guide shows. An example is a fenced block whose info string starts with "zsc"; it may
# name the exit code it must end with and the name=value settings of its run:
#
#   ```zsc exit=2 args="lrate=0.2 name=run1"
#
# The next fenced block with the info string "output" holds what the run prints (standard
# output and error together, as a terminal shows them). Each example runs as example.zsc in a
# fresh folder, so its messages name that file.
#
#   bash tests/run_guide_examples.sh path/to/calvetra docs/zsc.md
set -uo pipefail
calvetra=$1
guide=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# split the guide into ex_N.zsc, ex_N.info and ex_N.out
awk -v dir="$work" '
  /^```/ {
    if (in_block) { in_block = 0; close(file); next }
    info = substr($0, 4)
    if (info ~ /^zsc/) { n++; file = dir "/ex_" n ".zsc"; printf "" > file; print info > (dir "/ex_" n ".info"); close(dir "/ex_" n ".info"); in_block = 1; next }
    if (info == "output") { file = dir "/ex_" n ".out"; printf "" > file; in_block = 1; next }
    in_block = 1; file = "/dev/null"; next
  }
  in_block { print >> file }
' "$guide"

n_ex=0
failed=0
for src in "$work"/ex_*.zsc; do
  [ -e "$src" ] || break
  base=${src%.zsc}
  n_ex=$((n_ex + 1))
  info=$(cat "$base.info")
  want_exit=0
  [[ $info =~ exit=([0-9]+) ]] && want_exit=${BASH_REMATCH[1]}
  args=()
  [[ $info =~ args=\"([^\"]*)\" ]] && read -r -a args <<< "${BASH_REMATCH[1]}"
  run=$(mktemp -d -p "$work")
  cp "$src" "$run/example.zsc"
  (cd "$run" && HOME="$run" "$calvetra" -nogui -s example.zsc "${args[@]}" > out.txt 2>&1)
  code=$?
  what="example $(basename "$base") (first line: $(head -n 1 "$src"))"
  if [ "$code" -ne "$want_exit" ]; then
    echo "$what: exit code $code, the guide says $want_exit"; cat "$run/out.txt"; failed=$((failed + 1)); continue
  fi
  if [ ! -e "$base.out" ]; then
    echo "$what: no output block follows it in the guide"; failed=$((failed + 1)); continue
  fi
  if ! diff -u "$base.out" "$run/out.txt" > "$run/diff.txt"; then
    echo "$what: prints other text than the guide shows:"; cat "$run/diff.txt"; failed=$((failed + 1))
  fi
done
[ "$n_ex" -gt 0 ] || { echo "no examples found in $guide"; exit 1; }
if [ "$failed" -gt 0 ]; then
  echo "$failed of $n_ex examples in $guide do not do what the guide says"
  exit 1
fi
echo "all $n_ex examples in $guide run as the guide shows"
