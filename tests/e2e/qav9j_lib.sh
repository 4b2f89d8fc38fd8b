# Shared by the QAV9J end-to-end scripts: the game started in a data folder with its console
# input on descriptor 7, and its window, over the X server, waiting and failing of xlib.sh.
# Source it after `set -euo pipefail`; then `start_x` and write the data into "$work/data".
: "${QAV9J:?QAV9J must name the game program}"
: "${MAKE_TEST_DATA:?MAKE_TEST_DATA must name the test data writer}"
source "$(dirname "${BASH_SOURCE[0]}")/xlib.sh"
fail_logs="out err xvfb.log"
# The game's console input (descriptor 7) is closed first, as after each run.
trap 'exec 7>&- 2>/dev/null || true; cleanup' EXIT

window_id() { xdotool search --onlyvisible --name '^QAV9J$' 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_id)" ]; }
startup_done() { [ "$(wc -l <"$work/out")" -ge 5 ]; }
# The game's start-up lines before Enter, as it prints them.
startup_lines() {
  printf '%s\n' "Free memory now: 16777216." "Memory alloced..." "Building pictures loaded..." \
    "Plane pictures loaded..." "Bullets, bombs,  buildings initialised."
}
game_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Starts the game with ARGS in the data folder (or in $game_dir when that is set), with its
# console input on descriptor 7.
start_game() {
  rm -f "$work/in"
  mkfifo "$work/in"
  (cd "${game_dir:-$work/data}" && exec "$QAV9J" "$@" <"$work/in" >"$work/out" 2>"$work/err") &
  app_pid=$!
  exec 7>"$work/in"
}

# Waits for the game's end and sets `rc` to its exit code; $1 says what ended it.
wait_for_end() {
  wait_for 10 game_ended || fail "the game did not end ($1)"
  rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  exec 7>&-
}

# Starts the game with ARGS, answers its Enter prompt, waits for its window and gives it the
# focus; `win` names the window.
open_window() {
  start_game "$@"
  wait_for 10 startup_done || fail "start-up lines did not appear"
  echo >&7
  wait_for 10 has_window || fail "no window after Enter"
  win="$(window_id)"
  xdotool windowfocus --sync "$win"
}

# Holds key $1 for $2 seconds: a key pressed and let go between two frames is never seen.
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}
