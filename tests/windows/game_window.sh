#!/usr/bin/env bash
# QAV9J.exe under Wine in Xvfb: started in a folder without data it plays from its own folder,
# prints its start-up lines, opens its window after Enter, shows the world (the screenshot is
# kept in SHOT), and ends on Esc with exit code 0; Ctrl+C during play ends it as Esc does, its
# recording written whole, and that recording replays natively as recorded.
#   game_window.sh NATIVE_SIM DATA SHOT.png
set -euo pipefail
# The desktop's window tests' way of starting the game and waiting for it, with the game run
# under Wine through a script of ours (written once the work folder is there).
QAV9J=wine-qav9j MAKE_TEST_DATA=none
source "$(dirname "$0")/../e2e/qav9j_lib.sh"
source "$(dirname "$0")/wine_lib.sh"
[ $# -eq 3 ] || fail "usage: $0 NATIVE_SIM DATA SHOT.png"
sim="$1" data="$2" shot="$3"
trap 'exec 7>&- 2>/dev/null || true; wineserver -k 2>/dev/null || true; cleanup' EXIT
command -v xdotool >/dev/null && command -v import >/dev/null || fail "xdotool and ImageMagick are needed"
unpack
start_x
# A prefix of its own, for a Wine that opens its windows on this X server (one that another test
# started may have another display, or none).
export WINEPREFIX="$work/prefix"
wineboot -i >"$work/boot.log" 2>&1 || fail "wineboot: $(cat "$work/boot.log")"
# The game plays from a folder holding no data.
game_dir="$work/elsewhere"
mkdir "$game_dir"
printf '#!/bin/sh\nexec wine "%s/QAV9J.exe" "$@"\n' "$win" >"$work/qav9j"
chmod +x "$work/qav9j"
QAV9J="$work/qav9j"

# The game with ARGS, its start-up lines, Enter, and its window (`winid`).
start_in_wine() {
  start_game "$@"
  wait_for 30 startup_done || fail "the start-up lines did not appear"
  [ "$(unix_lines "$work/out")" = "$(startup_lines)" ] || fail "the start-up lines differ: $(cat "$work/out")"
  grep -q "this folder holds none of the game's data files; playing from .*qav9j-.*-windows-x64" \
    "$work/err" || fail "the game did not say where it plays from"
  has_window && fail "a window before Enter"
  echo >&7
  wait_for 30 has_window || fail "no window after Enter"
  winid="$(window_id)"
}

expect_clean_end() {
  wait_for_end "$1"
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
  [ "$(unix_lines "$work/out" | tail -n1)" = "16777216" ] || fail "no final free-memory line after $1"
}

# The world in the window: most of its pixels are colours of the game's palette, and many of them.
shows_world() {
  import -window root -depth 8 "$work/shot.ppm" 2>/dev/null &&
    python3 - "$work/shot.ppm" "$win/qav.pal" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import os
import sys
sys.path.insert(0, os.environ["E2E_DIR"])
from ppm import read_ppm
shot, pal, x0, y0, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
width, height, pixels = read_ppm(shot)
p = open(pal, "rb").read(768)
scale = lambda v: (v << 2) | (v >> 4)
colours = {tuple(scale(c) for c in p[3 * i:3 * i + 3]) for i in range(256)}
seen, exact, total = set(), 0, 0
for y in range(y0 + h // 8, y0 + h - h // 8, 2):
    for x in range(x0 + w // 8, x0 + w - w // 8, 2):
        i = 3 * (y * width + x)
        c = tuple(pixels[i:i + 3])
        total += 1
        if c in colours:
            exact += 1
            seen.add(c)
print(f"{exact} of {total} pixels in the palette's colours, {len(seen)} of them")
sys.exit(0 if exact >= 0.9 * total and len(seen) >= 6 else 1)
PY
}
export E2E_DIR="$e2e_dir"

# --- Esc ends it.
start_in_wine -1
eval "$(xdotool getwindowgeometry --shell "$winid")"
sleep 1
wait_for 20 shows_world || fail "the window does not show the world"
mkdir -p "$(dirname "$shot")"
convert "$work/shot.ppm" "$shot"
xdotool windowfocus --sync "$winid"
xdotool key Escape
expect_clean_end "Esc"
echo "QAV9J.exe: the window showed the world ($shot), Esc ended it with exit code 0"

# --- Ctrl+C during play ends it as Esc, and the recording is written.
start_in_wine --record="$work/run.qrec" -1
sleep 2
kill -INT "$app_pid"
expect_clean_end "Ctrl+C"
[ -s "$work/run.qrec" ] || fail "no recording after Ctrl+C"
"$sim" --data "$data" --replay "$work/run.qrec" >"$work/replay" 2>&1 ||
  fail "the recording did not replay natively: $(cat "$work/replay")"
grep -q 'the replay ended as recorded' "$work/replay" || fail "the replay said: $(cat "$work/replay")"
echo "QAV9J.exe: Ctrl+C ended it with exit code 0, its recording replays natively: $(cat "$work/replay")"
