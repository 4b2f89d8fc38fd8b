#!/usr/bin/env bash
# qav9j-sim.exe under Wine writes the same traces, byte for byte, as the native runner: the
# golden key file, the README's bombing run, and recordings made natively replayed (and one made
# under Wine replayed natively). --video is refused, as this runner makes none.
#   runner_traces.sh NATIVE_SIM DATA GOLDEN_DIR DOCS_DIR
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
[ $# -eq 4 ] || fail "usage: $0 NATIVE_SIM DATA GOLDEN_DIR DOCS_DIR"
sim="$1" data="$2" golden="$3" docs="$4"
unpack
cd "$work"

# Runs the Windows runner in its own folder, its data there.
wsim() { (cd "$win" && wine qav9j-sim.exe "$@"); }

same() {  # what, expected file, got file
  cmp -s "$2" "$3" || fail "$1: the Windows trace differs from the native one: $(cmp "$2" "$3" 2>&1 | head -1)"
  echo "same: $1 ($(wc -l <"$3") frames)"
}

wsim --seed -1 --keys "$golden/keys.txt" --trace "$work/golden.jsonl" >/dev/null 2>"$work/err" ||
  fail "golden run: $(cat "$work/err")"
same "the golden key file" "$golden/trace.jsonl" "$work/golden.jsonl"

"$sim" --data "$data" --seed -1 --keys "$docs/battle.keys" --frames 218 --trace "$work/battle.native" >/dev/null
wsim --seed -1 --keys "$docs/battle.keys" --frames 218 --trace "$work/battle.win" >/dev/null
[ "$(wc -l <"$work/battle.win")" -eq 218 ] || fail "the bombing run has $(wc -l <"$work/battle.win") frames, not 218"
same "the README's bombing run" "$work/battle.native" "$work/battle.win"

# The README's recording of it, and one made here natively over another world, replayed.
"$sim" --data "$data" --replay "$docs/bombing-run.qrec" --trace "$work/qrec.native" >/dev/null
wsim --replay "$docs/bombing-run.qrec" --trace "$work/qrec.win" >"$work/out" 2>"$work/err" ||
  fail "replay of docs/bombing-run.qrec: $(cat "$work/err")"
grep -q '^qav9j-sim: the replay ended as recorded: 218 frames' "$work/out" ||
  fail "the replay said: $(cat "$work/out" "$work/err")"
same "docs/bombing-run.qrec replayed" "$work/qrec.native" "$work/qrec.win"
"$sim" --data "$data" --land islands --seed 7 --keys "$docs/battle.keys" --frames 300 --record "$work/islands.qrec" >/dev/null
"$sim" --data "$data" --replay "$work/islands.qrec" --trace "$work/islands.native" >/dev/null
wsim --replay "$work/islands.qrec" --trace "$work/islands.win" >/dev/null 2>"$work/err" ||
  fail "replay of a native recording over islands: $(cat "$work/err")"
same "a native recording over islands replayed" "$work/islands.native" "$work/islands.win"

# The other way: recorded under Wine, replayed natively as recorded.
wsim --seed -1 --keys "$docs/battle.keys" --frames 218 --record "$work/win.qrec" >/dev/null
"$sim" --data "$data" --replay "$work/win.qrec" --trace "$work/winrec.native" >"$work/out" ||
  fail "the recording made under Wine did not replay natively: $(cat "$work/out")"
same "a recording made under Wine, replayed natively" "$work/battle.native" "$work/winrec.native"

# No videos here: a usage error that says so, and nothing written.
rc=0
wsim --replay "$docs/bombing-run.qrec" --video "$work/run.webm" >/dev/null 2>"$work/err" || rc=$?
[ "$rc" -eq 64 ] || fail "--video: exit code $rc, not 64"
grep -q -- '--video: this qav9j-sim makes no videos' "$work/err" || fail "--video said: $(cat "$work/err")"
[ ! -e "$work/run.webm" ] || fail "--video wrote a file"
echo "--video: refused with exit code 64"
