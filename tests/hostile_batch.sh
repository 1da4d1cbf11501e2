#!/usr/bin/env bash
# Crafted inputs through the launcher, one row each: what the run must say, its exit code,
# the most memory it may take, and the files it must leave as they were.
#       hostile_batch.sh CALVETRA
# The rows: sizes past the memory under an address-space limit with the default memory limit
# (refused, where the allocation ended the process by SIGABRT), numbers past the range of their
# type (a setting, a literal, a conversion), a script with CR line ends or a byte-order mark, a
# folder or a device given as the script, long and control-character tokens in the messages
# and a preferences file of junk; saves nested past what the loader reads (refused, the previous file whole, no
# temporary file), a plain project with the undo records' kept-element form (an error naming
# its line), a megabyte of a member name (quoted by its start and length), a sound saved
# where a link was planted at the old fixed temporary name (the link's target untouched),
# images whose decoded size is far past their header's (a GIF's logical screen, a PNG inside
# an icon): refused before they are decoded; and a type argument given an object or 8 MB of a
# name: an error of its line.
set -u
calvetra=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/calvetra7"
echo "max_alloc_mb = 256" >"$work/config/calvetra7/prefs"
# a sanitizer build takes several times the memory of a plain one
scale=1
# (gcc links the runtime as a library, clang into the program)
{ ldd "$calvetra" 2>/dev/null | grep -q libasan || grep -qa __asan_init "$calvetra"; } && scale=4
fail=0
printf 'previous contents\n' >"$work/prev"

# run NAME EXIT MAX_MB PATTERN ARGS...: the launcher's output must match PATTERN (grep -E; ""
# for a run that need say nothing)
run() {
  local name=$1 want_rc=$2 max_mb=$3 pat=$4 ok=1
  shift 4
  # (cfg: another preferences folder; vlimit: an address-space limit, in KB, as ulimit -v)
  (cd "$work" && { [ -z "${vlimit:-}" ] || ulimit -v "$vlimit"; } &&
     HOME="$work" XDG_CONFIG_HOME="${cfg:-$work/config}" timeout -s KILL 300 \
     /usr/bin/time -f '%M' -o "$work/$name.rss" "$calvetra" "$@") >"$work/$name.out" 2>&1 </dev/null
  local rc=$?
  local kb=$(tail -1 "$work/$name.rss" 2>/dev/null)
  [ "$rc" -eq "$want_rc" ] || { echo "$name: exit $rc, not $want_rc"; ok=0; }
  [ -z "$pat" ] || grep -qE "$pat" "$work/$name.out" || { echo "$name: no message matching: $pat"; ok=0; }
  [ "${kb:-0}" -le $((max_mb * scale * 1024)) ] || { echo "$name: took $((kb / 1024)) MB, more than $((max_mb * scale))"; ok=0; }
  [ "$(wc -c <"$work/$name.out")" -le 20000 ] || { echo "$name: $(wc -c <"$work/$name.out") bytes of output"; ok=0; }
  # no control character of the input reaches the terminal (an escape sequence, a bell)
  ! LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/$name.out" || { echo "$name: a control character in the output"; ok=0; }
  if [ $ok -eq 1 ]; then echo "$name: ok"; else sed 's/^/  | /' "$work/$name.out" | cut -c1-300 | head -20; fail=1; fi
}
# same FILE: FILE still holds the previous contents, and no temporary file lies beside it
same() {
  local name=$1 f=$2
  cmp -s "$f" "$work/prev" || { echo "$name: $f changed"; fail=1; }
  if ls -a "$(dirname "$f")" | grep -q '\.tmp\|\.saving'; then echo "$name: a temporary file is left"; fail=1; fi
}

# groups in groups, depth=, then the project saved over target=
cat >"$work/deep.zsc" <<'ZSC'
int depth = 10;
String target = "";
ProjectBase* prj = .projects.NewEl(1, "ProjectBase");
DataTable_Group* g = prj.data;
for (int i = 0; i < depth; i++) g = g.gp.NewEl(1, "DataTable_Group");
g.NewEl(1, "DataTable");
prj.SaveAs(target);
ZSC
for depth in 1000 10000; do
  mkdir -p "$work/d$depth" && cp "$work/prev" "$work/d$depth/p.proj"
  run "save nested $depth deep" 2 400 "holds objects nested more than 256 deep .*nothing was saved" \
    -nogui -s "$work/deep.zsc" depth=$depth target="$work/d$depth/p.proj"
  same "save nested $depth deep" "$work/d$depth/p.proj"
done
mkdir -p "$work/d100"
run "save nested 100 deep" 0 400 "" -nogui -s "$work/deep.zsc" depth=100 target="$work/d100/p.proj"
run "open nested 100 deep" 0 400 "" -nogui "$work/d100/p.proj"

# a project whose network list keeps a network that is not there, in the undo-only form
cat >"$work/kept.proj" <<'PROJ'
// calvetra dump v1 app=calvetra7 version=8.2.0
ProjectBase "kept" {
  networks = Network_Group {
    [1];
    ~"net";
  };
};
PROJ
cp "$work/kept.proj" "$work/kept.orig"
run "kept element in a project" 2 400 "kept.proj: line 5: a kept element \(~\"name\";\) belongs in undo records only" \
  -nogui "$work/kept.proj"
cmp -s "$work/kept.proj" "$work/kept.orig" || { echo "kept element in a project: the file changed"; fail=1; }

# a member name of a megabyte
{ printf '// calvetra dump v1 app=calvetra7 version=8.2.0\nProjectBase "long" {\n'
  head -c 1048576 /dev/zero | tr '\0' 'q'; printf ' = 1;\n};\n'; } >"$work/long.proj"
run "a megabyte of a member name" 0 400 "unknown member q{80}\.\.\. \(1048576 characters\) of type ProjectBase" \
  -nogui "$work/long.proj"

# a sound saved where the old fixed temporary name holds a link to another file
cat >"$work/sound.zsc" <<'ZSC'
String target = "";
taSound* snd = .projects.NewEl(1, "ProjectBase").programs.NewEl(1, "Program").objs.NewEl(1, "taSound");
snd.InitBuffer(64, 16000, 1);
if (snd.SaveSound(target)) taMisc::Info("sound saved");
ZSC
mkdir -p "$work/snd" && cp "$work/prev" "$work/snd/victim"
ln -s "$work/snd/victim" "$work/snd/s.wav.saving"
run "sound saved past a planted link" 0 400 "sound saved" -nogui -s "$work/sound.zsc" target="$work/snd/s.wav"
cmp -s "$work/snd/victim" "$work/prev" || { echo "sound saved past a planted link: the link's target changed"; fail=1; }
[ -s "$work/snd/s.wav" ] || { echo "sound saved past a planted link: no sound file"; fail=1; }

# images: a 35-byte GIF of one pixel on a logical screen of 16000 x 16000, and an icon whose
# one entry (256 x 256 in its directory) holds the start of a PNG of 20000 x 20000 (its header
# and an empty data chunk, each with its checksum)
printf 'GIF89a\200\076\200\076\200\000\000\000\000\000\377\377\377,\000\000\000\000\001\000\001\000\000\002\002D\001\000;' \
  >"$work/screen.gif"
{ printf '\000\000\001\000\001\000\000\000\000\000\001\000\040\000\055\000\000\000\026\000\000\000'
  printf '\211PNG\r\n\032\n\000\000\000\015IHDR\000\000\116\040\000\000\116\040\010\006\000\000\000\343\160\106\071'
  printf '\000\000\000\000IDAT\065\257\006\036'; } >"$work/big.ico"
cat >"$work/image.zsc" <<'ZSC'
String file = "";
taImage* img = .projects.NewEl(1, "ProjectBase").programs.NewEl(1, "Program").objs.NewEl(1, "taImage");
if (img.LoadImage(file)) taMisc::Info("loaded", img.width(), "x", img.height());
ZSC
run "GIF of a 16000 x 16000 screen" 2 300 "screen.gif declares 16000 x 16000 pixels" \
  -nogui -s "$work/image.zsc" file="$work/screen.gif"
run "icon holding a 20000 x 20000 PNG" 2 300 "big.ico declares 20000 x 20000 pixels" \
  -nogui -s "$work/image.zsc" file="$work/big.ico"
# a type argument given an object, and a type name of 8 MB (the suggestions of a close name
# once compared it with every type's name, letter by letter)
cat >"$work/types.zsc" <<'ZSC'
int len = 0;
Network* net = .projects.NewEl(1, "LeabraProject").networks.NewEl(1, "LeabraNetwork");
if (len == 0) net.FindMakeLayer("x", net);
String nm = "Q";
net.FindMakeLayer("x", nm.repeat(len));
ZSC
run "an object given for a type" 2 400 "types.zsc:3: method Network::FindMakeLayer: argument 2 \(td\) must be a type, given by its name, got an object of type LeabraNetwork" \
  -nogui -s "$work/types.zsc"
run "8 MB of a type name" 2 400 "types.zsc:5: .*argument 2 \(td\): no type named Q{80}\.\.\. \(8388608 characters\)" \
  -nogui -s "$work/types.zsc" len=8388608
# sizes past what the process may take, under ulimit -v and the default max_alloc_mb
mkdir -p "$work/config0/calvetra7"
cat >"$work/alloc.zsc" <<'ZSC'
int n = 60000000;
int which = 0;
Program* p = .projects.NewEl(1, "ProjectBase").programs.NewEl(1, "Program");
if (which == 0) p.objs.SetSize(n);
if (which == 1) p.objs.NewEl(n);
if (which == 2) p.vars.SetSize(n);
taMisc::Info("made", p.objs.size, p.vars.size);
ZSC
if [ $scale -eq 1 ]; then
  for row in "0 60000000 taNBase" "1 60000000 taNBase" "2 15000000 ProgVar"; do
    set -- $row
    cfg="$work/config0" vlimit=4000000 run "$3 x $2 under ulimit -v" 2 400 \
      "alloc.zsc:$((4 + $1)): .*not enough memory for $2 elements of $3 .*nothing was made" \
      -nogui -s "$work/alloc.zsc" which=$1 n=$2
  done
else
  echo "sizes under ulimit -v: skipped (the sanitizers reserve more address space than any such limit)"
fi

# numbers their type cannot hold: settings, a literal and a conversion
cat >"$work/nums.zsc" <<'ZSC'
int n = 1;
float f = 0.5;
double d = 0.5;
taMisc::Info("ran with", n, f, d);
ZSC
for row in "f=1e39|nums.zsc:2: cannot convert String \"1e39\" to float \(it is past the range of float" \
           "f=nan|nums.zsc:2: cannot convert String \"nan\" to float \(it is no finite number\)" \
           "f=inf|nums.zsc:2: cannot convert String \"inf\" to float \(it is no finite number\)" \
           "d=1e999|nums.zsc:3: cannot convert String \"1e999\" to double \(it is past the range of double" \
           "n=4294967297|nums.zsc:1: cannot convert String \"4294967297\" to int \(it is past the range of int"; do
  run "the setting ${row%%|*}" 2 400 "${row#*|}" -nogui -s "$work/nums.zsc" "${row%%|*}"
done
run "settings in range" 0 400 "ran with 7 3e\+38 1e\+300" -nogui -s "$work/nums.zsc" n=7 f=3e38 d=1e300
printf 'int d = 2147483648;\n' >"$work/literal.zsc"
run "2147483648 into an int" 2 400 "literal.zsc:1: cannot convert int64 2147483648 to int \(it is past the range of int, -2147483648 to 2147483647\)" \
  -nogui -s "$work/literal.zsc"
printf 'float f = 1e30;\nint i = f;\ntaMisc::Info("i is", i);\n' >"$work/convert.zsc"
run "1e30 into an int" 2 400 "convert.zsc:2: cannot convert float 1e\+30 to int \(it is past the range of int" \
  -nogui -s "$work/convert.zsc"

# line ends and the start of a script
printf '// comment\rtaMisc::Info("second line ran");\r' >"$work/cr.zsc"
run "a script with CR line ends" 0 400 "second line ran" -nogui -s "$work/cr.zsc"
printf 'int n = 1;\r\rn = n / 0;\r' >"$work/crline.zsc"
run "an error after CR line ends" 2 400 "crline.zsc:3: division by zero" -nogui -s "$work/crline.zsc"
printf '\357\273\277taMisc::Info("after the mark");\r\n' >"$work/bom.zsc"
run "a script with a byte-order mark" 0 400 "after the mark" -nogui -s "$work/bom.zsc"
mkdir -p "$work/folder.zsc"
run "a folder as the script" 1 400 "the script file .*folder.zsc is not a regular file \(it is a folder\)" -nogui -s "$work/folder.zsc"
run "a device as the script" 1 400 "the script file /dev/zero is not a regular file \(it is a character device\)" -nogui -s /dev/zero

# long and control-character tokens in the messages
long=$(head -c 120000 /dev/zero | tr '\0' q)
run "a setting name of 120 KB" 2 400 "named q{80}\.\.\. \(120000 characters\) -- the setting q{80}\.\.\. \(120002 characters\) was not used" \
  -nogui -s "$work/nums.zsc" "$long=1"
run "a setting value of 120 KB" 2 400 "cannot convert String \"q{80}\"\.\.\. \(120000 characters\) to int" \
  -nogui -s "$work/nums.zsc" "n=$long"
run "a setting value with an escape sequence" 2 400 'cannot convert String "\\x1b\]0;owned\\x07" to int' \
  -nogui -s "$work/nums.zsc" n=$'\e]0;owned\a'
run "a script name of 5000 characters" 1 400 "cannot find the script file /?q{79}\.\.\. \(5001 characters\)$" \
  -nogui -s "/${long:0:5000}"
mkdir -p "$work/configj/calvetra7"
{ for i in $(seq 1 300); do printf 'junk \033[2J line %d \a\n' $i; done; } >"$work/configj/calvetra7/prefs"
cfg="$work/configj" run "a preferences file of junk" 0 400 "290 more bad lines \(of 300\) are not shown" \
  -nogui -s "$work/cr.zsc"
junk_out="$work/a preferences file of junk.out"
grep -q 'line 10: expected key = value, got: junk \\x1b\[2J line 10 \\x07$' "$junk_out" &&
  [ "$(grep -c 'Preferences:' "$junk_out")" -eq 11 ] ||
  { echo "a preferences file of junk: not ten bad lines escaped and one count"; fail=1; }

exit $fail
