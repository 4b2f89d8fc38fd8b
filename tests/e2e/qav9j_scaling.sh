#!/usr/bin/env bash
# The real QAV9J under a real X server, at three window sizes and in its scaling modes: where the
# picture sits (4:3 or square pixels, bars black) and that it stays crisp (whole-number scaling
# shows only palette colours; smooth blends only at the edges of pixels).
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x
export HOME="$work/home" XDG_CONFIG_HOME=""
mkdir -p "$HOME"
"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"

# $1: the expected picture inside the window "VX VY VW VH", $2: whole or smooth, then the options.
check() {
  local view="$1" mode="$2"
  shift 2
  start_game -1 "$@"
  wait_for 10 startup_done || fail "start-up lines did not appear ($*)"
  echo >&7
  wait_for 10 has_window || fail "no window after Enter ($*)"
  win="$(window_id)"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  shows() {
    import -window root -depth 8 "$work/shot.ppm" &&
      python3 "$e2e_dir/qav9j_check_view.py" "$work/shot.ppm" "$work/data/qav.pal" \
        "$X" "$Y" "$WIDTH" "$HEIGHT" $view "$mode"
  }
  wait_for 10 shows || { shows || true; fail "the picture is not as it should be ($*)"; }
  kill -TERM "$app_pid"  # as Esc during play
  wait_for_end "SIGTERM ($*)"
  [ "$rc" -eq 0 ] || fail "exit code $rc ($*)"
}

check "0 0 640 480" smooth --scale=2
check "0 0 960 720" whole --scale=3 --scaling=whole
check "0 60 960 600" whole --scale=3 --no-aspect --scaling=whole
check "0 20 320 200" whole --scale=1 --no-aspect --scaling=whole
echo "e2e QAV9J scaling: passed"
