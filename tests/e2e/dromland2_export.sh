#!/usr/bin/env bash
# The way back on the command line: the game's landscape file as a picture that converts to
# the same file, the warning for a file no picture gives, and failures with one line on stderr,
# exit code 1 and nothing written.
set -euo pipefail
: "${DROMLAND2:?DROMLAND2 must name the dromland2 program}"
: "${QAV_DATA_DIR:?QAV_DATA_DIR must name the data folder of the build}"
game_land="$QAV_DATA_DIR/nqav2.ln2"
[ -f "$game_land" ] || { echo "FAIL: no $game_land: build the target game_data first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs dromland2 with the arguments; sets rc and leaves stdout and stderr in files.
run() {
  rc=0
  env -u DISPLAY "$DROMLAND2" "$@" >"$work/out" 2>"$work/err" || rc=$?
}

# Width and Height from a landscape file's header.
header_size() { od -An -td4 -N8 "$1" | awk '{print $1 " x " $2}'; }

# Exports LAND to NAME.EXT (bmp unless given), converts that back to NAME.ln2 and expects LAND
# byte for byte.
round_trip() {  # land name [ext]
  local land="$1" picture="$work/$2.${3:-bmp}"
  run --export "$land" "$picture"
  [ "$rc" -eq 0 ] || fail "export of $land: exit code $rc: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "Wrote $picture: $(header_size "$land") pixels" ] ||
    fail "export of $land printed: $(cat "$work/out")"
  [ -s "$work/err" ] && fail "export of $land: output on stderr: $(cat "$work/err")"
  run "$picture" "$work/$2.ln2"
  [ "$rc" -eq 0 ] || fail "converting $picture: exit code $rc: $(cat "$work/err")"
  cmp "$land" "$work/$2.ln2" || fail "$picture does not convert back to $land"
}

round_trip "$game_land" game
# A name ending in .png is a PNG, one ending in .bmp a bitmap, whatever the case.
round_trip "$game_land" game-png png
[ "$(head -c 8 "$work/game-png.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "game-png.png is not a PNG"
round_trip "$game_land" GAME-BMP BMP
[ "$(head -c 2 "$work/GAME-BMP.BMP")" = BM ] || fail "GAME-BMP.BMP is not a bitmap"
# Painted pictures: a column of land from row 0, water without land; one 300 rows high.
bash "$(dirname "$0")/dromland2_picture.sh" "$work/painted.bmp" 2599 200
bash "$(dirname "$0")/dromland2_picture.sh" "$work/tall.bmp" 700 300
for name in painted tall; do
  run "$work/$name.bmp" "$work/$name.ln2"
  [ "$rc" -eq 0 ] || fail "converting $name.bmp: exit code $rc"
  round_trip "$work/$name.ln2" "$name-again"
done

# Column 1 has its water below its land: the picture is written with a warning naming it.
printf '\x03\0\0\0\xc8\0\0\0\0\0\0\0\0\0\0\0' >"$work/near.ln2"
printf '\x50\x50\0\0\0\0\0\0\x32\x5a\0\0\0\0\0\0\x50\x50\0\0\0\0\0\0' >>"$work/near.ln2"
run --export "$work/near.ln2" "$work/near.bmp"
[ "$rc" -eq 0 ] || fail "export of near.ln2: exit code $rc"
[ "$(cat "$work/out")" = "Wrote $work/near.bmp: 3 x 200 pixels" ] || fail "near.ln2: $(cat "$work/out")"
[ "$(cat "$work/err")" = "dromland2: warning: converting $work/near.bmp again would not give $work/near.ln2: column 1 differs (water below its land)" ] ||
  fail "near.ln2 warned: $(cat "$work/err")"

# Failures: one line on stderr naming the reason, exit code 1, no picture or the old one.
check_failure() {  # land picture what-the-line-says
  run --export "$1" "$2"
  [ "$rc" -eq 1 ] || fail "--export $1 $2: exit code $rc"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--export $1 $2: not one line on stderr: $(cat "$work/err")"
  grep -qF "dromland2: $3" "$work/err" || fail "--export $1 $2: the error does not say $3: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "--export $1 $2: output on stdout"
  return 0
}
cp "$work/game.ln2" "$work/land.ln2"
ln -s "$work/land.ln2" "$work/link.bmp"
for dest in "$work/land.ln2" "$work/link.bmp"; do
  check_failure "$work/land.ln2" "$dest" "Cannot write \"$dest\": it is the landscape file \"$work/land.ln2\" itself"
  cmp "$game_land" "$work/land.ln2" || fail "exporting onto $dest changed the landscape file"
done
printf 'old' >"$work/keep.bmp"
for dest in "$work/new.bmp" "$work/keep.bmp"; do
  check_failure "$work/none.ln2" "$dest" "Cannot read landscape file \"$work/none.ln2\""
  printf '\0\0\0\0\xc8\0\0\0\0\0\0\0\0\0\0\0' >"$work/empty.ln2"
  check_failure "$work/empty.ln2" "$dest" "Cannot export \"$work/empty.ln2\": its header says 0 columns"
done
[ -e "$work/new.bmp" ] && fail "a picture was made by a failed export"
[ "$(cat "$work/keep.bmp")" = "old" ] || fail "a failed export changed the earlier picture"
check_failure "$work/land.ln2" "$work/no/such/folder.bmp" "Cannot create \"$work/no/such/folder.bmp\""
# A picture of another kind is refused by its name, before anything is read.
check_failure "$work/land.ln2" "$work/new.jpg" "Cannot export to \"$work/new.jpg\": a picture's name ends in .png (a PNG) or .bmp (a Windows bitmap)"
[ -e "$work/new.jpg" ] && fail "a .jpg was written"
# A picture given as the landscape file is no landscape file, and says what it is.
check_failure "$work/painted.bmp" "$work/new.png" "Cannot export \"$work/painted.bmp\": it is not a landscape file but a Windows bitmap: as a landscape file's header, its first bytes say -839496382 columns"
check_failure "$work/game-png.png" "$work/new.bmp" "Cannot export \"$work/game-png.png\": it is not a landscape file but a PNG picture"
[ -e "$work/new.png" ] || [ -e "$work/new.bmp" ] && fail "a picture was made of a picture"
[ "$(ls "$work" | grep -c '\.bmp\.')" -eq 0 ] || fail "unfinished files were left behind"

run --export "$work/land.ln2"
[ "$rc" -eq 2 ] || fail "--export with one file: exit code $rc, not 2"
grep -q '^Usage:' "$work/err" || fail "--export with one file: no usage on stderr"

echo "e2e dromland2 export: passed"
