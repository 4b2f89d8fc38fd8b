#!/usr/bin/env bash
# The real QAV9J under a real X server: the start-up lines, no window before Enter, a frame
# in the palette's colours, and a clean end by Esc, by the window's close button and by SIGTERM;
# without a window system, a clear error.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x

"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"

# The start-up lines, the wait for Enter with no window, then Enter and the window.
start_and_open_window() {
  start_game "$@"
  wait_for 10 startup_done || fail "start-up lines did not appear"
  [ "$(cat "$work/out")" = "$(startup_lines)" ] || fail "start-up lines differ"
  sleep 0.3
  game_ended && fail "the game did not wait for Enter"
  has_window && fail "a window exists before Enter"
  echo >&7
  wait_for 10 has_window || fail "no window after Enter"
  win="$(window_id)"
}

# The game ended by itself with exit code 0 and the free-memory line.
expect_clean_end() {
  wait_for_end "$1"
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
  [ "$(tail -n1 "$work/out")" = "16777216" ] || fail "no final free-memory line after $1"
  if grep -E -q 'Sanitizer|runtime error|QAV9J:|Runtime error' "$work/err"; then
    fail "errors reported after $1"
  fi
}

# --- run 0: no window system: one clear line, naming the one that was asked for and cannot be
# reached, and a failing exit code, at the Enter prompt: the player never presses Enter for it
# (standard input stays open and silent).
no_display() {  # EXPECTED-TEXT, then the environment's changes
  local want="$1" rc=0
  shift
  (cd "$work/data" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
    timeout 20 "$QAV9J" < <(sleep 30) >"$work/out" 2>"$work/err") || rc=$?
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "exit code $rc without a display ($*)"
  grep -Fq "QAV9J: cannot open the display: $want" "$work/err" || fail "no clear error line ($*)"
  [ "$(wc -l <"$work/out")" -eq 5 ] || fail "start-up lines missing without a display ($*)"
}
no_display "cannot reach the window system at DISPLAY=:65000" DISPLAY=:65000
no_display "no window system found (is DISPLAY set?)" -u DISPLAY

# --- run 1: a frame on the screen, then Esc
start_and_open_window -1
eval "$(xdotool getwindowgeometry --shell "$win")"
shows_picture() {
  import -window root -depth 8 "$work/shot.ppm" &&
    python3 "$e2e_dir/qav9j_check_shot.py" "$work/shot.ppm" "$work/data/qav.pal" \
      "$X" "$Y" "$WIDTH" "$HEIGHT"
}
# The window opens black in the mode's own palette; the game's colours follow once it has loaded.
sleep 0.5
wait_for 10 shows_picture || fail "the window does not show the game's picture"
# Keys go to the focused window (an event sent to a named window can meet a stale one of xdotool).
xdotool windowfocus --sync "$win"
xdotool key Escape
expect_clean_end "Esc"

# --- run 2: the window's close button (WM_DELETE_WINDOW, as a window manager sends it)
start_and_open_window 5
sleep 0.3
python3 "$e2e_dir/qav9j_close_window.py" "$win" || fail "could not ask the window to close"
expect_clean_end "closing the window"

# --- run 3: SIGTERM during play
start_and_open_window
sleep 0.3
kill -TERM "$app_pid"
expect_clean_end "SIGTERM"

echo "e2e QAV9J window: passed"
