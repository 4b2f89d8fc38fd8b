#!/usr/bin/env bash
# The window's saved place under a real X server of 1280x1024: a place off the screen (saved
# with a display that is gone) opens the window in the middle of the screen instead, and what is
# saved at the end is where the window really was; a place on the screen is kept exactly.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x 1280x1024
export SDL_AUDIODRIVER=dummy
export HOME="$work/home" XDG_CONFIG_HOME=""
settings="$HOME/.config/qav9j/settings.ini"
mkdir -p "$(dirname "$settings")"
"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"

# Plays with the window at the place $1 in the settings file until SIGTERM; sets X, Y, WIDTH
# and HEIGHT to where the window was.
play_at() {
  printf '# the player'"'"'s own line\nwindow_size = 640x480\nwindow_position = %s\n' "$1" \
    >"$settings"
  start_game -1
  wait_for 10 startup_done || fail "start-up lines did not appear ($1)"
  echo >&7
  wait_for 10 has_window || fail "no window after Enter ($1)"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
  kill -TERM "$app_pid"
  wait_for_end "SIGTERM ($1)"
  [ "$rc" -eq 0 ] || fail "exit code $rc ($1)"
  [ ! -s "$work/err" ] || fail "the game wrote on standard error ($1)"
  grep -q "^# the player's own line$" "$settings" || fail "the player's line was lost ($1)"
}

play_at "3000,100"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "the window is ${WIDTH}x$HEIGHT, not 640x480"
[ "$X" = $(((1280 - 640) / 2)) ] && [ "$Y" = $(((1024 - 480) / 2)) ] ||
  fail "the window from 3000,100 opened at $X,$Y, not in the middle of the screen"
grep -qx "window_position = $X,$Y" "$settings" ||
  fail "the place saved is not where the window was: $(grep window_position "$settings")"
echo "ok   a place off the screen opens in the middle, and the real place is saved"

play_at "100,50"
[ "$X,$Y" = "100,50" ] || fail "the window from 100,50 opened at $X,$Y"
grep -qx "window_position = 100,50" "$settings" || fail "the place 100,50 was not kept"
echo "ok   a place on the screen is kept exactly"

echo "e2e QAV9J window place: passed"
