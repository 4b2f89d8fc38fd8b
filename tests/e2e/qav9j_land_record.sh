#!/usr/bin/env bash
# The real QAV9J under a real X server over a landscape of the player's own (--land=FILE, a path
# from the player's folder): a game played with keys and recorded holds that landscape and
# replays in qav9j-sim from a folder that has no such file, over a data folder whose nqav2.ln2
# is another world. The same recording without its landscape, over a data folder with the file
# as its nqav2.ln2, replays too, with the same trace line for line: a game over a file through
# --land is the game over the same file as nqav2.ln2, digests and pictures alike.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
: "${QAV9J_SIM:?QAV9J_SIM must name the headless runner}"
start_x
export HOME="$work/home" XDG_CONFIG_HOME="" XDG_PICTURES_DIR=""
mkdir -p "$HOME" "$work/painter" "$work/elsewhere"
"$MAKE_TEST_DATA" "$work/data" >/dev/null || fail "cannot make the test data"
# The player's world: flat at row 150, unlike the data folder's.
"$MAKE_TEST_DATA" --land-row 150 "$work/flat" >/dev/null || fail "cannot make the flat world"
cp "$work/flat/nqav2.ln2" "$work/painter/flat world.ln2"
cmp -s "$work/data/nqav2.ln2" "$work/painter/flat world.ln2" && fail "the two worlds are the same"
fail_logs="out err xvfb.log replay.out"

# Played from the painter's folder; the data folder is given from there too.
game_dir="$work/painter" open_window --data=../data "--land=flat world.ln2" --record=game.rec -1
sleep 1  # the world loads after the window opens, and a key pressed meanwhile is lost
hold Up 0.6
hold space 0.5
xdotool key b
hold Left 0.3
sleep 0.5
xdotool key Escape
wait_for_end "Esc while recording over --land"
[ "$rc" -eq 0 ] || fail "exit code $rc after recording over --land"
rec="$work/painter/game.rec"
grep -q '^end ' "$rec" || fail "the recording has no end"
grep -q "^land $(stat -c %s "$work/painter/flat world.ln2")\$" "$rec" ||
  fail "the recording does not hold the landscape file"
grep -q '^w [0-9]* [0-9]*\( [0-9a-f][0-9a-f]\)* e0 48' "$rec" || fail "the recording never presses Up"

# Replayed where no such file is, over a data folder whose nqav2.ln2 is the other world.
(cd "$work/elsewhere" && "$QAV9J_SIM" --data "$work/data" --replay "$rec" --trace embedded.jsonl \
  >/dev/null 2>"$work/replay.out") || fail "the recording over --land does not replay elsewhere"
[ -s "$work/replay.out" ] && fail "the replay warns: $(cat "$work/replay.out")"

# Without its landscape, over the file as nqav2.ln2: the data digest is the same, and so is
# every line of the trace.
grep -v '^land \|^l ' "$rec" >"$work/elsewhere/plain.rec"
cp -r "$work/data" "$work/as-nqav2"
cp "$work/painter/flat world.ln2" "$work/as-nqav2/nqav2.ln2"
(cd "$work/elsewhere" && "$QAV9J_SIM" --data "$work/as-nqav2" --replay plain.rec \
  --trace plain.jsonl >/dev/null 2>"$work/replay.out") ||
  fail "the recording does not replay over the file as nqav2.ln2"
[ -s "$work/replay.out" ] && fail "the replay over nqav2.ln2 warns: $(cat "$work/replay.out")"
cmp "$work/elsewhere/embedded.jsonl" "$work/elsewhere/plain.jsonl" ||
  fail "the game over --land's file differs from the game over it as nqav2.ln2"
[ -z "$(ls "$work/elsewhere" | grep -v '\.jsonl$\|^plain\.rec$')" ] ||
  fail "the replays left files behind: $(ls "$work/elsewhere")"
echo "recording over --land of $(grep -c '^w ' "$rec") waits, $(wc -l <"$work/elsewhere/plain.jsonl") frames: replayed elsewhere, and as nqav2.ln2 with the same trace"
echo "e2e QAV9J land record: passed"
