#!/usr/bin/env bash
# The real QAV9J under a real X server: a crashed aircraft stands still, so after a second of it
# the window's title says what happened and that D puts it back; D takes the hint away at once.
# The test landscape's ground rises under the aircraft's nose at the start, so Up crashes it.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x

"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"

title() { xdotool getwindowname "$win" 2>/dev/null; }
hinted() { title | grep -q 'crashed: press D to go back on the runway'; }
plain() { [ "$(title)" = QAV9J ]; }
now_ms() { date +%s%3N; }

start_game -1
wait_for 10 startup_done || fail "start-up lines did not appear"
echo >&7
wait_for 10 has_window || fail "no window after Enter"
win="$(window_id)"
xdotool windowfocus --sync "$win"
sleep 0.3

# Up opens the engine: the aircraft takes off into the rising ground and crashes.
crash_ms=$(now_ms)
hold Up 0.1
# The hint waits a second of the crash: not yet half a second after it.
sleep 0.4
hinted && fail "the hint showed before a second of the crash: $(title)"
wait_for 3 hinted || fail "no crash hint in the title: \"$(title)\""
shown_ms=$(now_ms)
echo "the hint showed $((shown_ms - crash_ms)) ms after Up"
[ $((shown_ms - crash_ms)) -le 2000 ] || fail "the hint came $((shown_ms - crash_ms)) ms after Up"
echo "title: $(title)"

# D puts the aircraft back on the runway, and the hint goes with the next frame. Held for a
# moment: a key pressed and let go between two frames is never seen.
d_ms=$(now_ms)
hold d 0.1
wait_for 2 plain || fail "the hint stayed after D: \"$(title)\""
echo "the hint went $(($(now_ms) - d_ms)) ms after D"

xdotool key Escape
wait_for_end "Esc"
[ "$rc" -eq 0 ] || fail "exit code $rc after Esc"
echo "e2e QAV9J crash hint: passed"
