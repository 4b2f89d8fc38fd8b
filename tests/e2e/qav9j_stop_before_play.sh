#!/usr/bin/env bash
# A player who wants out before play gets out at once: SIGINT or SIGTERM at the Enter prompt,
# and the window's close button or a signal while a damaged landscape loads (every column out
# of range, so its warning beeps alone would last minutes), each end the program within a few
# seconds with exit code 0, a clean standard error, and nothing left running.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x
export SDL_AUDIODRIVER=dummy

"$MAKE_TEST_DATA" --land-row 250 "$work/data" || fail "cannot make the test data"

# The game with the fixed seed, at its Enter prompt.
start_at_prompt() {
  start_game -1
  wait_for 10 startup_done || fail "start-up lines did not appear"
}

# Enter, then the window while the landscape loads.
start_loading() {
  start_at_prompt
  echo >&7
  wait_for 10 has_window || fail "no window after Enter"
  sleep 0.5  # well into the beeps
  game_ended && fail "the game did not load for long"
  win="$(window_id)"
}

# The program ended (within seconds: the beeps alone last minutes), exit code 0, nothing on
# standard error.
expect_prompt_end() {
  wait_for_end "$1"
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
  [ ! -s "$work/err" ] || fail "standard error not empty after $1"
  echo "ok   $1"
}

for sig in INT TERM; do
  start_at_prompt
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
