#!/usr/bin/env bash
# The command line: help, usage errors, a conversion with its two lines, and failures
# with one line on stderr, a non-zero exit and no destination.
set -euo pipefail
: "${DROMLAND2:?DROMLAND2 must name the dromland2 program}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs dromland2 with the arguments; sets rc and leaves stdout and stderr in files.
run() {
  rc=0
  env -u DISPLAY "$DROMLAND2" "$@" >"$work/out" 2>"$work/err" || rc=$?
}

for opt in --help -h; do
  run "$opt"
  [ "$rc" -eq 0 ] || fail "$opt: exit code $rc"
  grep -q 'dromland2 PICTURE LAND.ln2' "$work/out" || fail "$opt: no usage on stdout"
  [ -s "$work/err" ] && fail "$opt: output on stderr"
done

run --version
[ "$rc" -eq 0 ] || fail "--version: exit code $rc"
grep -Eq '^dromland2 [0-9]+\.[0-9]+\.[0-9]+$' "$work/out" || fail "--version printed: $(cat "$work/out")"

for args in "one" "a b c" "-h x y" "--batch" "--batch a b" "--export a" "--export a b c" "--nonsense a b" "--version x"; do
  # shellcheck disable=SC2086
  run $args
  [ "$rc" -eq 2 ] || fail "'$args': exit code $rc, not 2"
  grep -q '^Usage:' "$work/err" || fail "'$args': no usage on stderr"
  [ -s "$work/out" ] && fail "'$args': output on stdout"
done

bash "$(dirname "$0")/dromland2_picture.sh" "$work/world.bmp" 2599 200
run "$work/world.bmp" "$work/world.ln2"
[ "$rc" -eq 0 ] || fail "conversion: exit code $rc: $(cat "$work/err")"
[ "$(cat "$work/out")" = "$(printf 'Height: 200 Width: 2599\nAll done!')" ] || fail "conversion printed: $(cat "$work/out")"
# The test picture's water without land is a wall to the sky, and its lake covers the column of
# the second building: the preview's warnings, on stderr.
walls="No land found below the top row in column 5: the game makes it ground from the top, a wall up to the sky; water needs land under it."
lake="The building at column 100 stands at the bottom of water."
world_warnings="$(printf 'dromland2: warning: %s\n' "$walls" "$lake")"
[ "$(cat "$work/err")" = "$world_warnings" ] || fail "conversion: stderr: $(cat "$work/err")"
[ "$(stat -c %s "$work/world.ln2")" -eq 20808 ] || fail "world file is not 20808 bytes"
[ "$(od -An -tu4 -N8 "$work/world.ln2" | tr -s ' ')" = " 2599 200" ] || fail "world header"

# Failures: one line on stderr naming the file, exit code 1, destination untouched.
printf 'old' >"$work/keep.ln2"
printf 'text' >"$work/text.bmp"
head -c 1000 "$work/world.bmp" >"$work/cut.bmp"
check_failure() {  # source destination what-the-line-names
  run "$1" "$2"
  [ "$rc" -eq 1 ] || fail "$1 -> $2: exit code $rc"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1 -> $2: not one line on stderr: $(cat "$work/err")"
  grep -qF "$3" "$work/err" || fail "$1 -> $2: the error does not name $3: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$1 -> $2: output on stdout"
  return 0
}
for src in "$work/none.bmp" "$work/text.bmp" "$work/cut.bmp"; do
  check_failure "$src" "$work/new.ln2" "$src"
  [ -e "$work/new.ln2" ] && fail "$src: a destination was made"
  check_failure "$src" "$work/keep.ln2" "$src"
  [ "$(cat "$work/keep.ln2")" = "old" ] || fail "$src: the earlier destination was changed"
done
check_failure "$work/world.bmp" "$work/no/such/folder.ln2" "$work/no/such/folder.ln2"
check_failure "$work/world.bmp" "$work/keep.ln2/x.ln2" "$work/keep.ln2/x.ln2"
[ "$(ls "$work" | grep -c '\.ln2\.')" -eq 0 ] || fail "unfinished files were left behind"

# A file name that starts with "-" goes after "--".
cp "$work/world.bmp" "$work/-world.bmp"
(cd "$work" && env -u DISPLAY "$DROMLAND2" -- -world.bmp -world.ln2 >/dev/null 2>&1) || fail "-- did not end the options"
cmp -s "$work/world.ln2" "$work/-world.ln2" || fail "-- gave another landscape"

# A picture of another size converts, with warnings on stderr that say what the game makes of it.
bash "$(dirname "$0")/dromland2_picture.sh" "$work/small.bmp" 300 150
run "$work/small.bmp" "$work/small.ln2"
[ "$rc" -eq 0 ] || fail "small picture: exit code $rc"
[ "$(tail -n1 "$work/out")" = "All done!" ] || fail "small picture: no \"All done!\""
[ "$(wc -l <"$work/err")" -eq 3 ] || fail "small picture: not three warnings: $(cat "$work/err")"
grep -q '^dromland2: warning: The picture is 300 columns wide, the world 2599: ' "$work/err" || fail "no width warning"
grep -q '^dromland2: warning: The picture is 150 rows high, the world 200: ' "$work/err" || fail "no height warning"
# Hills that go on below its last row have no land in it.
grep -q '^dromland2: warning: No land found below the top row in columns 5-8, 13-17, ' "$work/err" || fail "no warning of the walls"
[ "$(stat -c %s "$work/small.ln2")" -eq $((16 + 8 * 300)) ] || fail "small picture: wrong file size"

# ImageMagick's RLE8 bitmap lets each row's runs cover its padding, past the end of a row of
# 2599 pixels: it converts as the same picture stored uncompressed does, with one warning, which
# a batch puts on the picture's line.
if command -v convert >/dev/null 2>&1; then
  convert "$work/world.bmp" -type palette -compress RLE "BMP3:$work/rle8.bmp" || fail "convert wrote no RLE8 bitmap"
  convert "$work/world.bmp" -type palette -compress None "BMP3:$work/index8.bmp" || fail "convert wrote no bitmap"
  [ "$(od -An -tu4 -j30 -N4 "$work/rle8.bmp" | tr -d ' ')" = 1 ] || fail "convert's bitmap is not RLE8"
  run "$work/index8.bmp" "$work/index8.ln2"
  [ "$rc" -eq 0 ] || fail "uncompressed palette picture: exit code $rc: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$world_warnings" ] || fail "uncompressed palette picture: stderr: $(cat "$work/err")"
  run "$work/rle8.bmp" "$work/rle8.ln2"
  [ "$rc" -eq 0 ] || fail "RLE8 picture: exit code $rc: $(cat "$work/err")"
  [ "$(tail -n1 "$work/out")" = "All done!" ] || fail "RLE8 picture: no \"All done!\""
  rle_warning="The picture's run-length codes run past the right edge of 200 rows, from row 199 up: the pixels past column 2598 are left out."
  [ "$(cat "$work/err")" = "$(printf 'dromland2: warning: %s\n' "$rle_warning")
$world_warnings" ] || fail "RLE8 picture: stderr: $(cat "$work/err")"
  cmp -s "$work/rle8.ln2" "$work/index8.ln2" || fail "the RLE8 picture gave another landscape"
  mkdir "$work/rle"
  cp "$work/rle8.bmp" "$work/rle/"
  run --batch "$work/rle"
  [ "$rc" -eq 0 ] || fail "batch of the RLE8 picture: exit code $rc: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "rle8.bmp -> rle8.ln2: 2599 x 200; warning: $rle_warning; warning: $walls; warning: $lake" ] \
    || fail "batch of the RLE8 picture printed: $(cat "$work/out")"
  cmp -s "$work/rle/rle8.ln2" "$work/index8.ln2" || fail "batch gave the RLE8 picture another landscape"
else
  echo "SKIP: ImageMagick's convert is not installed, so no RLE8 bitmap of its making"
fi

# The source picture itself as the destination, by any path, is refused and left as it was.
cp "$work/world.bmp" "$work/keep.bmp"
ln -s "$work/world.bmp" "$work/link.ln2"
mkdir "$work/sub"
for dst in "$work/world.bmp" "$work/sub/../world.bmp" "$work/link.ln2"; do
  run "$work/world.bmp" "$dst"
  [ "$rc" -eq 1 ] || fail "$dst: exit code $rc, not 1"
  grep -qF "dromland2: Cannot write \"$dst\": it is the picture \"$work/world.bmp\" itself" "$work/err" \
    || fail "$dst: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$dst: output on stdout"
  cmp -s "$work/world.bmp" "$work/keep.bmp" || fail "$dst: the picture was changed"
done

# A folder at once: a line per picture, the failures on stderr, exit code 1 when any failed.
mkdir "$work/batch"
bash "$(dirname "$0")/dromland2_picture.sh" "$work/batch/hills.bmp" 2599 200
cp "$work/batch/hills.bmp" "$work/batch/Again.BMP"
printf 'text' >"$work/batch/broken.bmp"
printf 'notes' >"$work/batch/notes.txt"
run --batch "$work/batch"
[ "$rc" -eq 1 ] || fail "batch: exit code $rc, not 1"
# Each line with the picture's warnings, as on the command line.
also="; warning: $walls; warning: $lake"
[ "$(cat "$work/out")" = "$(printf 'Again.BMP -> Again.ln2: 2599 x 200%s\nhills.bmp -> hills.ln2: 2599 x 200%s' "$also" "$also")" ] \
  || fail "batch printed: $(cat "$work/out")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "batch: not one failure line: $(cat "$work/err")"
grep -q '^broken.bmp: failed: Cannot load picture' "$work/err" || fail "batch: $(cat "$work/err")"
cmp -s "$work/batch/hills.ln2" "$work/world.ln2" || fail "batch gave another landscape"
cmp -s "$work/batch/Again.ln2" "$work/world.ln2" || fail "batch gave another landscape"
[ -e "$work/batch/broken.ln2" ] && fail "batch made a landscape of a broken picture"
rm "$work/batch/broken.bmp"
run --batch "$work/batch"
[ "$rc" -eq 0 ] || fail "batch of good pictures: exit code $rc: $(cat "$work/err")"

echo "e2e dromland2 command line: passed"
