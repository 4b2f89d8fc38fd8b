#!/usr/bin/env bash
# The real QAV9J under a real X server, with the player's surroundings: a recording of a game
# played through xdotool (engine, gun, a bomb, a turn, a pause) replays exactly in qav9j-sim;
# F12 saves the picture the runner shows for the same frame; the settings file is written on
# exit and read again at the next start.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
source "$(dirname "$0")/frame_search.sh"
: "${QAV9J_SIM:?QAV9J_SIM must name the headless runner}"
start_x
export HOME="$work/home" XDG_CONFIG_HOME="" XDG_PICTURES_DIR=""
mkdir -p "$HOME"
"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"
fail_logs="out err xvfb.log"


# --- F12: the picture of a game standing still at its start, as the runner shows it
open_window -1
sleep 1
xdotool key F12
shots="$HOME/Pictures/QAV9J"
wait_for 5 bash -c "ls '$shots'/qav9j-*.png >/dev/null 2>&1" || fail "F12 saved no picture"
xdotool key Escape
wait_for_end "Esc after F12"
[ "$rc" -eq 0 ] || fail "exit code $rc after F12"
# The game stood still, so F12 came at one of the first frames the runner plays with no key.
shot="$(ls "$shots"/qav9j-*.png | head -n1)"
same="$(runner_frame "$shot" "$work/data")" ||
  fail "the F12 picture is none of the runner's first 60 frames"
echo "F12 picture: the runner's frame $((same - 1)), pixel for pixel"

# --- the settings file: written on exit, with the window as it was
settings="$HOME/.config/qav9j/settings.ini"
[ -f "$settings" ] || fail "no settings file after the game"
grep -q '^window_size = [0-9]*x[0-9]*$' "$settings" || fail "no window size in the settings"
echo "volume = 40" >>"$settings"
echo "this line is not a setting" >>"$settings"

# --- a recording played with the keys, then replayed headless
open_window --record="$work/game.rec"
grep -q 'unknown\|cannot read\|not a setting' "$work/err" ||
  fail "the odd settings line gave no warning"
xdotool keydown Up; sleep 0.6; xdotool keyup Up
xdotool keydown space; sleep 0.5; xdotool keyup space
xdotool key b
xdotool keydown Left; sleep 0.3; xdotool keyup Left
xdotool key Pause; sleep 0.5; xdotool key Pause
sleep 0.5
xdotool key Escape
wait_for_end "Esc while recording"
[ "$rc" -eq 0 ] || fail "exit code $rc after recording"
grep -q '^end ' "$work/game.rec" || fail "the recording has no end"
grep -q 'this line is not a setting' "$settings" || fail "the player's own line was lost"
grep -q '^volume = 40$' "$settings" || fail "the volume was not kept"
(cd "$work/data" && "$QAV9J_SIM" --replay "$work/game.rec" >"$work/replay.out" 2>&1) ||
  { cat "$work/replay.out" >&2; fail "the recording does not replay"; }
echo "recording of $(grep -c '^w ' "$work/game.rec") waits: replayed exactly"

echo "e2e QAV9J record: passed"
