#!/usr/bin/env bash
# Saves that the file system refuses, through the launcher as a batch run meets them: a
# read-only file system, a full one, a missing folder and the file-size limit (ulimit -f).
# Each must end with exit 2 and a message, the previous file byte-identical and no temporary
# file left beside it. A save also removes the temporary files that earlier saves of the same
# target left when they were killed.        save_faults.sh CALVETRA
set -u
calvetra=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# a table of about 200 KB, saved to target= (as text: a project would compress to little)
cat >"$work/save.zsc" <<'ZSC'
String target = "";
.projects.SetSize(1);
DataTable* dt = .projects[0].GetNewInputDataTable("t");
dt.NewCol(DataTable::VT_INT, "n");
dt.EnforceRows(20000);
for (int i = 0; i < 20000; i++) dt.SetValAsInt(i * 7919, 0, i);
dt.SaveData(target);
ZSC
printf 'previous contents\n' >"$work/prev"

run() {   # run DIR TARGET [ulimit blocks]: the launcher's output in DIR/out, its exit in rc
  local dir=$1 target=$2 lim=${3:-unlimited}
  (cd "$dir" && ulimit -f "$lim" && HOME="$work" XDG_CONFIG_HOME="$work/config" \
     timeout -s KILL 120 "$calvetra" -nogui -s "$work/save.zsc" target="$target") >"$dir/out" 2>&1 </dev/null
  rc=$?
}

check() {   # check CASE DIR TARGET: exit 2, a message, the old file kept, no temporary file
  local what=$1 dir=$2 target=$3 ok=1
  [ "$rc" -eq 2 ] || { echo "$what: exit $rc, not 2"; ok=0; }
  grep -q "cannot write file" "$dir/out" || { echo "$what: no \"cannot write file\" message"; ok=0; }
  if [ -e "$target" ] && ! cmp -s "$target" "$work/prev"; then echo "$what: the previous file changed"; ok=0; fi
  if ls "$(dirname "$target")" 2>/dev/null | grep -q '\.tmp'; then echo "$what: a temporary file is left"; ok=0; fi
  if [ $ok -eq 1 ]; then echo "$what: ok"; else sed 's/^/  | /' "$dir/out" | head -20; fail=1; fi
}

# the file-size limit: 16 KB, far below the project
mkdir -p "$work/lim" && cp "$work/prev" "$work/lim/p.proj"
run "$work/lim" "$work/lim/p.proj" 16
check "ulimit -f" "$work/lim" "$work/lim/p.proj"

# a folder that is not there
mkdir -p "$work/miss"
run "$work/miss" "$work/miss/no/such/dir/p.proj"
check "missing folder" "$work/miss" "$work/miss/no/such/dir/p.proj"

# a read-only and a full file system, each a small tmpfs in a mount namespace of its own
if unshare -rm true 2>/dev/null; then
  for what in read-only full; do
    d="$work/$what"
    mkdir -p "$d/fs"
    unshare -rm bash -c '
      set -u; d=$1 what=$2 calvetra=$3 work=$4
      mount -t tmpfs -o size=128k tmpfs "$d/fs" || exit 99
      cp "$work/prev" "$d/fs/p.proj"
      if [ "$what" = full ]; then dd if=/dev/zero of="$d/fs/filler" bs=4k 2>/dev/null; fi
      [ "$what" = read-only ] && mount -o remount,ro "$d/fs"
      (cd "$d" && HOME="$work" XDG_CONFIG_HOME="$work/config" timeout -s KILL 120 "$calvetra" -nogui \
         -s "$work/save.zsc" target="$d/fs/p.proj") >"$d/out" 2>&1 </dev/null
      echo $? >"$d/rc"
      cp "$d/fs/p.proj" "$d/kept" 2>/dev/null
      ls -a "$d/fs" >"$d/listing"' _ "$d" "$what" "$calvetra" "$work"
    rc=$(cat "$d/rc" 2>/dev/null || echo 99)
    if [ "$rc" -eq 99 ]; then echo "$what: skipped (no tmpfs in a mount namespace here)"; continue; fi
    ok=1
    [ "$rc" -eq 2 ] || { echo "$what: exit $rc, not 2"; ok=0; }
    grep -q "cannot write file" "$d/out" || { echo "$what: no \"cannot write file\" message"; ok=0; }
    cmp -s "$d/kept" "$work/prev" || { echo "$what: the previous file changed"; ok=0; }
    grep -q '\.tmp' "$d/listing" && { echo "$what: a temporary file is left"; ok=0; }
    if [ $ok -eq 1 ]; then echo "$what: ok"; else sed 's/^/  | /' "$d/out" | head -20; fail=1; fi
  done
else
  echo "read-only, full: skipped (unshare cannot make a mount namespace here)"
fi

# the temporary files of saves killed part way (a process that is gone, and the name of an
# earlier version an hour old) go when the next save of the target begins; one of a live
# process stays
mkdir -p "$work/stale"
: >"$work/stale/p.proj.tmp-999999999-abc123"
: >"$work/stale/p.proj.tmpXy12Zq" && touch -d '1 hour ago' "$work/stale/p.proj.tmpXy12Zq"
: >"$work/stale/p.proj.tmp-$$-live00"
run "$work/stale" "$work/stale/p.proj"
left=$(ls "$work/stale" | grep '\.tmp' | tr '\n' ' ')
if [ "$rc" -eq 0 ] && [ "$left" = "p.proj.tmp-$$-live00 " ] && [ -s "$work/stale/p.proj" ]; then
  echo "stale temporary files: ok"
else
  echo "stale temporary files: exit $rc, left: $left"; sed 's/^/  | /' "$work/stale/out" | head -20; fail=1
fi
exit $fail
