#!/usr/bin/env bash
# Where the real QAV9J reads its data, under a real X server: --data names the folder from
# anywhere; a folder that cannot be entered is exit code 66 before anything starts; a folder
# without qav.pal plays in the fixed colours and says so on standard error, naming the folder.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x
export SDL_AUDIODRIVER=dummy

"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"
mkdir "$work/elsewhere"

# Starts the game from folder $1 with the arguments after it and plays until Esc.
play_from() {
  local folder="$1"
  shift
  rm -f "$work/in"
  mkfifo "$work/in"
  (cd "$folder" && exec "$QAV9J" "$@" <"$work/in" >"$work/out" 2>"$work/err") &
  app_pid=$!
  exec 7>"$work/in"
  wait_for 10 startup_done || fail "start-up lines did not appear ($*)"
  echo >&7
  wait_for 10 has_window || fail "no window after Enter ($*)"
  xdotool windowfocus --sync "$(window_id)"
  sleep 0.3
  xdotool key Escape
  wait_for_end "Esc"
  [ "$rc" -eq 0 ] || fail "exit code $rc after Esc ($*): $(cat "$work/err")"
}

play_from "$work/elsewhere" --data="$work/data" -1
grep -q "playing from\|not found" "$work/err" && fail "--data's folder was not the one read: $(cat "$work/err")"
echo "ok   --data=DIR from another folder"

rc=0
(cd "$work/elsewhere" && "$QAV9J" --data="$work/nowhere" </dev/null >"$work/out" 2>"$work/err") ||
  rc=$?
[ "$rc" -eq 66 ] || fail "--data of a missing folder: exit code $rc, not 66"
grep -Fq "QAV9J: cannot enter the data folder $work/nowhere" "$work/err" ||
  fail "--data of a missing folder: no clear line: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "--data of a missing folder: the game started: $(cat "$work/out")"
echo "ok   --data of a missing folder"

rm "$work/data/qav.pal"
play_from "$work/data" -1
grep -Fq "QAV9J: qav.pal was not found in $work/data; the game plays in its fixed colours" \
  "$work/err" || fail "no line about the missing palette: $(cat "$work/err")"
[ "$(grep -c . "$work/err")" -eq 1 ] || fail "more than one line on standard error: $(cat "$work/err")"
echo "ok   a folder without qav.pal"

echo "e2e QAV9J data folder: passed"
