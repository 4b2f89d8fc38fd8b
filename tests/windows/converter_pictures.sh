#!/usr/bin/env bash
# dromland2.exe under Wine converts pictures of every kind to the same landscape files as the
# native dromland2, saying the same lines, and refuses the same damaged ones with the same words
# and exit codes; its way back (--export) and its batch give the same too.
#   converter_pictures.sh NATIVE_DROMLAND2 DATA
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
[ $# -eq 2 ] || fail "usage: $0 NATIVE_DROMLAND2 DATA"
native="$1" data="$2"
command -v convert >/dev/null || fail "ImageMagick's convert is needed for the pictures"
unpack
pics="$work/pics"
mkdir -p "$pics"
cd "$pics"

# The pictures: the e2e tests' painted world, ImageMagick's kinds of it, the data's own.
bash "$e2e_dir/dromland2_picture.sh" world.bmp 2599 200
bash "$e2e_dir/dromland2_picture.sh" small.bmp 300 150
cp "$data/nland2.bmp" "$data/islands.bmp" .
convert world.bmp -type palette -compress None BMP3:index8.bmp
convert world.bmp -type palette -compress RLE BMP3:rle8.bmp
convert world.bmp -colors 16 -type palette -compress None BMP3:index4.bmp
convert world.bmp -monochrome -type bilevel BMP3:mono.bmp
convert world.bmp BMP2:os2.bmp
convert world.bmp -define bmp:subtype=RGB565 BMP:rgb565.bmp
convert world.bmp -alpha on -define bmp:format=bmp4 BMP:argb.bmp
convert world.bmp PNG24:rgb.png
convert world.bmp PNG8:palette.png
convert world.bmp -colorspace Gray PNG:gray.png
convert world.bmp -depth 16 PNG48:deep.png
convert world.bmp -alpha on PNG32:rgba.png
convert world.bmp -interlace PNG PNG24:interlaced.png
# Damaged ones.
printf 'text' >text.bmp
head -c 1000 world.bmp >cut.bmp
head -c 300 rgb.png >cut.png
: >empty.png
python3 - <<'PY'
data = bytearray(open("rgb.png", "rb").read())
i = data.index(b"IDAT") + 40
data[i] ^= 0xFF  # the picture's data no longer matches its checksum
open("crc.png", "wb").write(bytes(data))
data = bytearray(open("world.bmp", "rb").read())
data[18:22] = (0x7FFFFFFF).to_bytes(4, "little")  # a width no file holds
open("wide.bmp", "wb").write(bytes(data))
PY
pictures=(*.bmp *.png none.bmp)
mkdir native win

# Runs one conversion natively and under Wine, each in a folder of its own.
for p in "${pictures[@]}"; do
  land="${p%.*}.ln2"
  nrc=0 wrc=0
  (cd native && env -u DISPLAY "$native" "../$p" "$land" >"$p.out" 2>"$p.err") || nrc=$?
  (cd win && wine "$win/dromland2.exe" "../$p" "$land" >"$p.out" 2>"$p.err") || wrc=$?
  [ "$nrc" -eq "$wrc" ] || fail "$p: exit code $wrc under Wine, $nrc natively: $(cat "win/$p.err")"
  [ "$(unix_lines "win/$p.out")" = "$(cat "native/$p.out")" ] ||
    fail "$p: printed $(cat "win/$p.out"), natively $(cat "native/$p.out")"
  [ "$(unix_lines "win/$p.err")" = "$(cat "native/$p.err")" ] ||
    fail "$p: said $(cat "win/$p.err"), natively $(cat "native/$p.err")"
  if [ "$nrc" -eq 0 ]; then
    cmp -s "native/$land" "win/$land" || fail "$p: the landscape files differ"
    echo "same: $p -> $land"
  else
    [ ! -e "win/$land" ] || fail "$p: refused, yet $land was written"
    echo "same: $p refused with exit code $wrc: $(head -1 "native/$p.err")"
  fi
done

# An older landscape file is replaced whole; the picture itself is never the destination.
printf 'old' >native/old.ln2
printf 'old' >win/old.ln2
(cd native && env -u DISPLAY "$native" ../world.bmp old.ln2 >/dev/null 2>&1) || fail "native: no replacing"
(cd win && wine "$win/dromland2.exe" ../world.bmp old.ln2 >/dev/null 2>"$work/err") ||
  fail "an older landscape file was not replaced: $(cat "$work/err")"
cmp -s native/old.ln2 win/old.ln2 || fail "the replaced landscape files differ"
cp world.bmp keep.bmp
for dst in ../world.bmp ../sub/../world.bmp; do
  rc=0
  (cd win && wine "$win/dromland2.exe" ../world.bmp "$dst" >/dev/null 2>"$work/err") || rc=$?
  [ "$rc" -eq 1 ] || fail "the picture as its own destination $dst: exit code $rc"
  grep -qF "it is the picture \"../world.bmp\" itself" "$work/err" || fail "$dst: said $(cat "$work/err")"
  cmp -s world.bmp keep.bmp || fail "$dst: the picture was changed"
done
echo "same: an older landscape replaced, the picture refused as its own destination"

# The way back, as a PNG and as a bitmap, and a batch of the folder.
for pic in back.png back.bmp; do
  env -u DISPLAY "$native" --export "$data/nqav2.ln2" "native/$pic" >/dev/null
  wine "$win/dromland2.exe" --export "$win/nqav2.ln2" "win/$pic" >/dev/null
  cmp -s "native/$pic" "win/$pic" || fail "--export $pic: the pictures differ"
done
echo "same: --export to a PNG and a bitmap"
mkdir native/batch win/batch
cp world.bmp rgb.png text.bmp native/batch/
cp world.bmp rgb.png text.bmp win/batch/
nrc=0 wrc=0
env -u DISPLAY "$native" --batch native/batch >native/batch.out 2>native/batch.err || nrc=$?
(cd win && wine "$win/dromland2.exe" --batch batch >batch.out 2>batch.err) || wrc=$?
[ "$nrc" -eq 1 ] && [ "$wrc" -eq 1 ] || fail "--batch: exit codes $wrc under Wine, $nrc natively"
[ "$(unix_lines win/batch.out)" = "$(cat native/batch.out)" ] || fail "--batch printed $(cat win/batch.out)"
for land in world.ln2 rgb.ln2; do
  cmp -s "native/batch/$land" "win/batch/$land" || fail "--batch: $land differs"
done
echo "same: --batch"
