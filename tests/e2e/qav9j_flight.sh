#!/usr/bin/env bash
# The real QAV9J flying under a real X server: the aircraft stands on the ground at its start,
# rises with F, takes off with the Up arrow and climbs with the Left arrow while the window
# follows it, rolls over with keypad 5 and back with full stop, and Esc ends the game cleanly.
# Frames come in real time, so only what holds at any timing is asserted: the aircraft's screen
# column, its picture set and record, higher or not, and whether the window moved.
#
# The test landscape's ground rises under the aircraft's nose at the start (one row a column),
# so a take-off from the ground always crashes at once; F first puts it 80 rows above the ground.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x

"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"
# Aircraft pictures whose colours tell the set and the record apart.
python3 "$e2e_dir/qav9j_find_aircraft.py" pictures "$work/data" || fail "cannot write the aircraft"

# The test landscape's ground row at world column $1, away from its lake: hills 40 rows high
# and 80 columns apart (tests/support/test_data.cpp).
ground_row() {
  local tri=$(($1 % 80))
  [ "$tri" -lt 40 ] || tri=$((80 - tri))
  echo $((140 + tri))
}

# A screenshot read as the game's picture into $work/$1.img; sets ax ay aw ah aset arec to the
# aircraft's block (game pixels), or fails when it is not seen.
shot() {
  local found
  import -window root -depth 8 "$work/shot.ppm" || return 1
  found="$(python3 "$e2e_dir/qav9j_find_aircraft.py" find "$work/shot.ppm" "$work/data/qav.pal" \
    "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/$1.img")" || return 1
  read -r ax ay aw ah aset arec <<<"$found"
  echo "$1: aircraft at ($ax,$ay), ${aw}x$ah, set $aset record $arec"
}
# How far the window moved right from picture $1 to picture $2, into `moved`.
scrolled() {
  moved="$(python3 "$e2e_dir/qav9j_find_aircraft.py" scroll "$work/$1.img" "$work/$2.img")" ||
    fail "$2 shows no stretch of the world that $1 shows"
  echo "$1 to $2: the window moved $moved columns"
}
# The aircraft whole at screen column 124, drawn from set $2 ($1 names the moment).
expect_aircraft() {
  [ "$ax" -eq 124 ] || fail "$1: the aircraft is at column $ax, not 124"
  [ "${aw}x$ah" = 20x24 ] || fail "$1: the aircraft's picture is ${aw}x$ah, not 20x24"
  [ "$aset" = "$2" ] || fail "$1: the aircraft is drawn from set $aset, not $2"
}
# Runs "$@" up to $1 times until it succeeds.
attempts() {
  local n=$1
  shift
  until "$@"; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || return 1
  done
}

start_game -1
wait_for 10 startup_done || fail "start-up lines did not appear"
echo >&7
wait_for 10 has_window || fail "no window after Enter"
win="$(window_id)"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowfocus --sync "$win"

# Landed where it starts: world column 1080, its top 16 rows (the wheels) above the ground row
# under the middle of its picture, column 1090; level and facing right, RPic[1].
attempts 20 shot landed || fail "no aircraft seen after start"
expect_aircraft landed R
want=$(($(ground_row 1090) - 16))
[ "$ay" -eq "$want" ] || fail "landed: the aircraft's top is at row $ay, not $want"
[ "$arec" -eq 0 ] || fail "landed: record $arec drawn, not 0"

# A makes every building a petrol store, which never fires, so no hangar or tank can bring
# the aircraft down while the pictures are taken.
hold a 0.1
# F puts it 80 rows above the ground row of its own column, 1080; it stays landed there.
hold f 0.2
sleep 0.2
shot lifted || fail "no aircraft seen after F"
expect_aircraft lifted R
want=$(($(ground_row 1080) - 80))
[ "$ay" -eq "$want" ] || fail "lifted: the aircraft's top is at row $ay, not $want"
[ "$arec" -eq 0 ] || fail "lifted: record $arec drawn, not 0"
scrolled landed lifted
[ "$moved" -eq 0 ] || fail "the window moved by $moved while the aircraft stood still"
lifted_row=$ay

# Up takes off: level flight, to the right, at the same height. A short press, as the engine
# speeds up for every frame it is held, then tries again if it fell between two frames.
take_off() {
  hold Up 0.05
  sleep 0.3
  shot took_off && scrolled lifted took_off && [ "$moved" -gt 0 ]
}
attempts 5 take_off || fail "the aircraft does not take off with Up"
expect_aircraft took_off R
[ "$ay" -eq "$lifted_row" ] || fail "took off: the aircraft's top is at row $ay, not $lifted_row"
[ "$arec" -eq 0 ] || fail "took off: record $arec drawn, not 0"
# Down brings the engine back to its slowest, so that the climb below stays far from the top
# of the sky while the pictures are taken.
hold Down 0.5

# Short presses of the Left arrow lift the nose until it climbs.
climb() {
  hold Left 0.06
  sleep 0.4
  shot climbing && [ "$ay" -lt "$lifted_row" ]
}
attempts 5 climb || fail "the aircraft does not climb with the Left arrow"
expect_aircraft climbing R
# Nose up, facing right: Angle 18 to 32, records 17 to 31.
[ "$arec" -ge 17 ] || fail "climbing: record $arec drawn, not a nose-up one"
climb_record=$arec
climb_row=$ay
scrolled took_off climbing
[ "$moved" -gt 0 ] || fail "the window did not follow the climbing aircraft (moved $moved)"

# A roll keeps the bearing: the aircraft goes on climbing, never lower, never back.
expect_same_flight() {  # this picture, the one before and the aircraft's row in it
  [ "$ay" -le "$3" ] || fail "$1: the aircraft sank from row $3 to $ay"
  scrolled "$2" "$1"
  [ "$moved" -ge 0 ] || fail "$1: the window went back by $((-moved)) columns"
}

# Keypad 5 rolls it over: the other set, the same bearing, so LPic[Angle + 16].
hold KP_Begin 0.15
sleep 0.2
shot rolled || fail "no aircraft seen after keypad 5"
expect_aircraft rolled L
expect_same_flight rolled climbing "$climb_row"
rolled_row=$ay
want=$(((climb_record + 16) % 32))
[ "$arec" -eq "$want" ] || fail "rolled: record $arec drawn, not $want"

# Full stop rolls it back: the first set and record again.
hold period 0.15
sleep 0.2
shot rolled_back || fail "no aircraft seen after full stop"
expect_aircraft rolled_back R
expect_same_flight rolled_back rolled "$rolled_row"
[ "$arec" -eq "$climb_record" ] || fail "rolled back: record $arec drawn, not $climb_record"

xdotool key Escape
wait_for_end "Esc"
[ "$rc" -eq 0 ] || fail "exit code $rc after Esc"
[ "$(tail -n1 "$work/out")" = "16777216" ] || fail "no final free-memory line after Esc"

echo "e2e QAV9J flight: passed"
