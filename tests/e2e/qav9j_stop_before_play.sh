#!/usr/bin/env bash
# A player who wants out before play gets out at once: SIGINT or SIGTERM at the Enter prompt,
# and the window's close button or a signal while a damaged landscape loads (every column out
# of range, so its warning beeps alone would last minutes), each end the program within a few
# seconds with exit code 0, a clean standard error, and nothing left running.
set -euo pipefail
: "${QAV9J:?QAV9J must name the game program}"
: "${MAKE_TEST_DATA:?MAKE_TEST_DATA must name the test data writer}"
source "$(dirname "$0")/xlib.sh"
fail_logs="out err xvfb.log"
trap 'exec 7>&- 2>/dev/null || true; cleanup' EXIT
start_x
export SDL_AUDIODRIVER=dummy

"$MAKE_TEST_DATA" --land-row 250 "$work/data" || fail "cannot make the test data"

window_id() { xdotool search --onlyvisible --name '^QAV9J$' 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_id)" ]; }
startup_done() { [ "$(wc -l <"$work/out")" -ge 5 ]; }
game_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Starts the game in the data folder, with its console input on descriptor 7.
start_game() {
  rm -f "$work/in"
  mkfifo "$work/in"
  (cd "$work/data" && exec "$QAV9J" -1 <"$work/in" >"$work/out" 2>"$work/err") &
  app_pid=$!
  exec 7>"$work/in"
  wait_for 10 startup_done || fail "start-up lines did not appear"
}

# Enter, then the window while the landscape loads.
start_loading() {
  start_game
  echo >&7
  wait_for 10 has_window || fail "no window after Enter"
  sleep 0.5  # well into the beeps
  game_ended && fail "the game did not load for long"
  win="$(window_id)"
}

# The program ended within 5 seconds, exit code 0, nothing on standard error.
expect_prompt_end() {
  wait_for 5 game_ended || fail "the game did not end promptly ($1)"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  exec 7>&-
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
  [ ! -s "$work/err" ] || fail "standard error not empty after $1"
  echo "ok   $1"
}

for sig in INT TERM; do
  start_game
  sleep 0.3
  kill "-$sig" "$app_pid"
  expect_prompt_end "SIG$sig at the Enter prompt"
  has_window && fail "a window was left after SIG$sig at the Enter prompt"
done

start_loading
python3 "$e2e_dir/qav9j_close_window.py" "$win" || fail "could not ask the window to close"
expect_prompt_end "the close button while loading"

for sig in INT TERM; do
  start_loading
  kill "-$sig" "$app_pid"
  expect_prompt_end "SIG$sig while loading"
done

echo "e2e QAV9J stop before play: passed"
