#!/usr/bin/env bash
# Every end the real QAV9J can reach, with --record onto a file that already holds a recording:
# killed (SIGKILL) during play, or Ctrl+C at the Enter prompt, the old file stays whole; a
# run-time error during play (the tests' fault hook) leaves a recording that replays to that
# same error; the display failing during play (the fault hook again) is one message and exit
# code 1, the settings are saved, and the recording cut short there replays to that frame.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
: "${QAV9J_SIM:?QAV9J_SIM must name the headless runner}"
start_x
export HOME="$work/home" XDG_CONFIG_HOME="" XDG_PICTURES_DIR="" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"
fail_logs="out err xvfb.log"
rec="$work/old.rec"
old="QAV9J recording 1
args
time 1 2 3 4
w 30 0
end 1 0000000000000000"
printf '%s\n' "$old" >"$rec"
old_whole() { [ "$(cat "$rec")" = "$old" ]; }

# --- killed during play: nothing of the new game replaces the old file
open_window -1 --record="$rec"
hold Up 0.3
sleep 0.5
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
exec 7>&-
old_whole || fail "SIGKILL during play changed the old recording"
echo "ok   killed during play: the old recording is whole"

# --- Ctrl+C at the Enter prompt: the program ends at once and writes nothing
start_game -1 --record="$rec"
wait_for 10 startup_done || fail "start-up lines did not appear"
kill -INT "$app_pid"
wait_for_end "SIGINT at the prompt"
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT at the prompt"
old_whole || fail "SIGINT at the prompt changed the old recording"
echo "ok   Ctrl+C at the prompt: the old recording is whole"

# --- a run-time error during play: the recording ends with it and replays to it
export QAV9J_FAULT=runtime:40
open_window -1 --record="$rec"
hold Up 0.3
wait_for_end "the run-time error"
[ "$rc" -eq 201 ] || fail "exit code $rc after the run-time error, not 201"
grep -q "^Runtime error 201: index out of range: the tests' fault hook in frame 40$" "$work/err" ||
  fail "no run-time error line"
grep -q '^fail 201 40 [0-9a-f]\{16\}$' "$rec" || fail "the recording does not end in error 201"
rc=0
(cd "$work/data" && "$QAV9J_SIM" --replay "$rec" >"$work/replay.out" 2>"$work/replay.err") || rc=$?
[ "$rc" -eq 201 ] || fail "the replay ended with $rc, not the recorded error 201: $(cat "$work/replay.err")"
grep -q '^qav9j-sim: replay' "$work/replay.err" && fail "the replay differs: $(cat "$work/replay.err")"
grep -qx 'qav9j-sim: the replay ended as recorded: run-time error 201 after 40 frames' \
  "$work/replay.out" || fail "the replay did not say it ended as recorded: $(cat "$work/replay.out")"
unset QAV9J_FAULT
# Without the fault the game plays on where the recording stopped: the replay says so.
rc=0
(cd "$work/data" && "$QAV9J_SIM" --replay "$rec" >"$work/replay.out" 2>"$work/replay.err") || rc=$?
[ "$rc" -eq 70 ] || fail "a replay that does not meet the error ended with $rc, not 70"
grep -q 'run-time error 201 stopped it after 40' "$work/replay.err" ||
  fail "the replay does not name the recorded error: $(cat "$work/replay.err")"
echo "ok   a run-time error during play: recorded, and replayed to the same error"

# --- the display fails during play: one message, exit code 1, settings saved, recording cut
settings="$HOME/.config/qav9j/settings.ini"
mkdir -p "$(dirname "$settings")"
echo "volume = 40" >"$settings"
export QAV9J_FAULT=display:60
open_window -1 --record="$rec"
xdotool key F8  # volume up to 50, to be saved
hold Up 0.3
wait_for_end "the display failing"
[ "$rc" -eq 1 ] || fail "exit code $rc after the display failed, not 1"
[ "$(cat "$work/err")" = "QAV9J: the display went away (the tests' fault hook)" ] ||
  fail "not the one message on standard error: $(cat "$work/err")"
grep -q '^volume = 50$' "$settings" || fail "the settings were not saved: $(cat "$settings")"
grep -q '^cut 60 [0-9a-f]\{16\}$' "$rec" || fail "the recording is not cut at frame 60: $(tail -n1 "$rec")"
unset QAV9J_FAULT
(cd "$work/data" && "$QAV9J_SIM" --replay "$rec" >"$work/replay.out" 2>"$work/replay.err") ||
  fail "the cut recording does not replay: $(cat "$work/replay.err")"
grep -qx 'qav9j-sim: the replay ended as recorded: 60 frames, where the recording was cut short' \
  "$work/replay.out" || fail "the cut replay did not say it ended as recorded: $(cat "$work/replay.out")"
echo "ok   the display failing: one message, settings saved, the cut recording replays"

echo "e2e QAV9J record ends: passed"
