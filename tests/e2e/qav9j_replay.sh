#!/usr/bin/env bash
# The viewer of recordings in the real window: a game recorded through xdotool is watched with
# QAV9J --replay, paused, sought both ways with the keys and the timeline; F12 while paused
# saves the picture the runner shows for the same frame, found by frame search; the end says the
# game ended as recorded and Esc exits 0. The same recording with the engine's key byte changed
# is said to differ at the first checkpoint after the change, and Esc then exits 70.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
: "${QAV9J_SIM:?QAV9J_SIM must name the headless runner}"
start_x 1280x1024
export HOME="$work/home" XDG_CONFIG_HOME="" XDG_PICTURES_DIR=""
mkdir -p "$HOME"
"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"
fail_logs="out err xvfb.log"

# --- a game of about eight seconds: take off, the gun, two bombs, a turn
open_window -1 --record="$work/game.qrec"
# The window opens before the world has loaded, and a key pressed while it loads never reaches
# the game: slower builds (the sanitizers') load for a good part of a second.
sleep 1
hold Up 0.6
hold comma 0.15
hold space 1
xdotool key b
sleep 1.5
hold Left 0.3
xdotool key b
sleep 4
xdotool key Escape
wait_for_end "Esc while recording"
[ "$rc" -eq 0 ] || fail "exit code $rc after recording"
[ "$(grep -c '^c ' "$work/game.qrec")" -ge 2 ] || fail "the recording has fewer than two checkpoints"

# Where to pause: the middle one of the frames whose picture differs from both its neighbours
# (the aircraft in flight), and the part of the way along the timeline at which it is shown.
(cd "$work/data" && "$QAV9J_SIM" --replay "$work/game.qrec" --trace "$work/trace.jsonl") ||
  fail "the recording does not replay in the runner"
target="$(sed 's/.*"page":"\([0-9a-f]*\)".*/\1/' "$work/trace.jsonl" |
  awk '{ p[NR - 1] = $0 } END { for (f = 1; f + 1 < NR; f++) if (p[f] != p[f - 1] && p[f] != p[f + 1]) m[n++] = f;
         if (n < 20) exit 1; print m[int(n / 2)] }')" || fail "the recorded flight hardly moves"
target_part="$(awk -v t="$target" '/^w / { if (shown == "" && f == t) shown = ms; ms += $2; if ($2 == 30) f++ }
  END { printf "%.6f", (shown + 15) / ms }' "$work/game.qrec")"

viewer_window() { xdotool search --onlyvisible --name '^QAV9J replay' 2>/dev/null | head -n1; }
has_viewer() { [ -n "$(viewer_window)" ]; }
title() { xdotool getwindowname "$win"; }
title_has() { title | grep -q -- "$1"; }
title_lacks() { ! title_has "$1"; }
# The title's time and total in tenths of a second.
tenths() { title | sed -n "s/^QAV9J replay - \([0-9]*\):\([0-9]*\)\.\([0-9]\) \/ \([0-9]*\):\([0-9]*\)\.\([0-9]\).*/\1 \2 \3 \4 \5 \6/p" |
  awk '{ print ($1 * 60 + $2) * 10 + $3, ($4 * 60 + $5) * 10 + $6 }'; }
# Starts the viewer on recording $1 and waits for its window; `win` names it.
open_viewer() {
  (cd "$work/data" && exec "$QAV9J" --replay="$1" </dev/null >"$work/out" 2>"$work/err") &
  app_pid=$!
  wait_for 10 has_viewer || fail "no viewer window for $1"
  win="$(viewer_window)"
  xdotool windowfocus --sync "$win"
}
press() {
  xdotool key "$@"
  sleep 0.2
}

# --- nothing to watch: a missing recording, one over other data files; said, with exit code 65
rc=0
(cd "$work/data" && "$QAV9J" --replay="$work/none.qrec" >"$work/out" 2>"$work/err") || rc=$?
[ "$rc" -eq 65 ] && grep -q 'none.qrec' "$work/err" || fail "a missing recording: exit code $rc"
cp -r "$work/data" "$work/other"
printf '\x01%.0s' $(seq 768) >"$work/other/qav.pal"
rc=0
(cd "$work/other" && "$QAV9J" --replay="$work/game.qrec" >"$work/out" 2>"$work/err") || rc=$?
recorded="$(sed -n 's/^data //p' "$work/game.qrec")"
[ "$rc" -eq 65 ] && grep -q "$recorded" "$work/err" ||
  fail "a recording over other data: exit code $rc, said: $(cat "$work/err")"
echo "ok   nothing to watch: $(head -c 100 "$work/err")"

# --- watched: paused, then sought both ways with the keys and the timeline
open_viewer "$work/game.qrec"
wait_for 5 title_has ' / ' || fail "no time in the title: $(title)"
press space
wait_for 5 title_has 'paused at frame' || fail "Space did not pause: $(title)"
press End
wait_for 5 title_has 'ended as recorded' || fail "End: $(title)"
press Home
wait_for 5 title_has '^QAV9J replay - 0:00.0 ' || fail "Home: $(title)"
press Right
wait_for 5 title_has ' - 0:05\.' || fail "Right did not jump 5 s: $(title)"
press Left
wait_for 5 title_has ' - 0:00\.' || fail "Left did not jump back: $(title)"
eval "$(xdotool getwindowgeometry --shell "$win")"
# A click on the strip below the picture where frame $target is shown, then a step back and two
# forward.
click_x="$(awk -v x="$X" -v w="$WIDTH" -v p="$target_part" 'BEGIN { m = int(w / 160); if (m < 2) m = 2; printf "%d", x + m / 2 + p * (w - m) }')"
xdotool mousemove "$click_x" $((Y + HEIGHT - 4)) click 1
sleep 0.3
wait_for 5 title_lacks ' - 0:00\.' || fail "the click on the timeline did not seek: $(title)"
title_has 'paused at frame' || fail "the click ended the pause: $(title)"
clicked="$(title | sed -n 's/.*paused at frame \([0-9]*\).*/\1/p' || true)"
[ "$clicked" -ge $((target - 2)) ] && [ "$clicked" -le $((target + 2)) ] ||
  fail "a click where frame $target is shown went to frame $clicked"
press comma
press period period
frame="$(title | sed -n 's/.*paused at frame \([0-9]*\).*/\1/p' || true)"
[ -n "$frame" ] || fail "no frame in the title: $(title)"
echo "paused at frame $frame after the seeks"

# F12: the picture as the runner shows that frame. The runner plays the recording cut after
# the frame's own wait (its last "w 30" line) and shows that frame last.
xdotool key F12
shots="$HOME/Pictures/QAV9J"
wait_for 5 bash -c "ls '$shots'/qav9j-*.png >/dev/null 2>&1" || fail "F12 saved no picture"
shot="$(ls "$shots"/qav9j-*.png | head -n1)"
runner_shot() {
  awk -v n="$1" 'BEGIN { f = 0 } /^(end|fail|cut) / { next } /^c / { next }
    { print } /^w 30 / { if (++f > n) exit }' "$work/game.qrec" >"$work/cut.qrec"
  echo "end $(($1 + 1)) 0000000000000000" >>"$work/cut.qrec"
  rm -f "$work/runner.png"
  (cd "$work/data" && "$QAV9J_SIM" --replay "$work/cut.qrec" --screenshot "$work/runner.png" \
    >/dev/null 2>&1) || true
  [ -s "$work/runner.png" ] || fail "the runner made no screenshot of frame $1"
}
# Frames that look alike (the aircraft not yet moving) all match: the frame must be one of
# them, and the search must tell frames apart.
matches=""
for n in $(seq $((frame - 3)) $((frame + 3))); do
  [ "$n" -ge 0 ] || continue
  runner_shot "$n"
  differ="$(compare -metric AE "$shot" "$work/runner.png" null: 2>&1 || true)"
  [ "$differ" = 0 ] && matches="$matches $n"
done
case " $matches " in
  *" $frame "*) ;;
  *) fail "F12's picture is the runner's frame(s)${matches:- none}, not $frame" ;;
esac
[ "$(wc -w <<<"$matches")" -lt 7 ] || fail "frames$matches all look alike"
echo "F12 picture: the runner's frame $frame, pixel for pixel (matching:$matches)"

# The end: the last frame held, the game as recorded, Esc with 0.
press space
press End
wait_for 5 title_has 'ended as recorded' || fail "the end: $(title)"
xdotool key Escape
wait_for_end "Esc in the viewer"
[ "$rc" -eq 0 ] || fail "the viewer exited with $rc after a recording that played as recorded"

# --- the engine's key changed in the first wait that presses it: said at the next checkpoint
# (Up is e0 48; under load its two bytes may come in two waits, so the make code is found alone)
first="$(grep -n -m1 -E '^w [0-9]+ [0-9]+( [0-9a-f]{2})* 48( |$)' "$work/game.qrec" | cut -d: -f1 || true)"
[ -n "$first" ] || fail "the recording never presses Up"
sed -E "${first}s/^(w [0-9]+ [0-9]+( [0-9a-f]{2})*) 48( |$)/\1 50\3/" "$work/game.qrec" >"$work/changed.qrec"
changed_frame="$(head -n "$((first - 1))" "$work/game.qrec" | grep -c '^w 30 ' || true)"
checkpoint="$(awk -v f="$changed_frame" '/^c / && $2 > f { print $2; exit }' "$work/game.qrec")"
number="$(awk -v f="$checkpoint" '/^c / { k++ } /^c / && $2 == f { print k; exit }' "$work/game.qrec")"
open_viewer "$work/changed.qrec"
press End
wait_for 5 title_has "frame $checkpoint differs from the recording's checkpoint $number" ||
  fail "the change in frame $changed_frame was not said at checkpoint $number: $(title)"
xdotool key Escape
wait_for_end "Esc after a difference"
[ "$rc" -eq 70 ] || fail "the viewer exited with $rc after a difference, not 70"
echo "a changed engine key in frame $changed_frame: said at checkpoint $number (frame $checkpoint)"

echo "e2e QAV9J replay: passed"
