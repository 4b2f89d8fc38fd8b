#!/usr/bin/env bash
# `cmake --install` of the build (already built: installing builds nothing) into a fresh prefix
# gives a desktop program: the programs, the data, the desktop entries, the icons of every size,
# the metainfo and the manual pages where a desktop looks for them. Then the installed programs
# run from there alone: the game as its desktop entry starts it, the runner on the installed
# data, and the converter, which makes the installed landscape file again byte for byte.
#
# Environment: CMAKE, BUILD_DIR (the build), DATA_DIR (its data folder), GAME_ID, CONVERTER_ID,
# ICON_SIZES (blank-separated).
set -euo pipefail
: "${CMAKE:?}" "${BUILD_DIR:?}" "${DATA_DIR:?}" "${GAME_ID:?}" "${CONVERTER_ID:?}" "${ICON_SIZES:?}"

# The work folder, fail and wait_for of the end-to-end tests; app_pid is the game while it runs.
source "$(dirname "$0")/../e2e/xlib.sh"
fail_logs="install.log out err"

prefix="$work/prefix"
"$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed"
share="$prefix/share"
data="$share/qav9j"

# --- the layout
for program in QAV9J qav9j-sim dromland2; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
# Every data file the build made, the same bytes; and those the game opens are among them.
for file in qav.pal rqav32.pic Lqav32.pic bomb32.pic dead1.pic tdead1.pic hangar2.pic \
            petrol3.pic tank5.pic fact4.pic nqav2.ln2 nland2.bmp; do
  [ -f "$DATA_DIR/$file" ] || fail "the build's data folder has no $file"
done
for made in "$DATA_DIR"/*.pal "$DATA_DIR"/*.pic "$DATA_DIR"/*.ln2 "$DATA_DIR"/*.bmp; do
  name="$(basename "$made")"
  [ -f "$data/$name" ] || fail "share/qav9j/$name is not installed"
  cmp -s "$made" "$data/$name" || fail "share/qav9j/$name differs from the build's"
done

# The PNG's width, height and colour type, from its header.
png_header() {
  local b
  read -r -a b < <(od -An -tu1 -N26 "$1" | tr -s ' \n' '  ')
  [ "${#b[@]}" -eq 26 ] && [ "${b[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || return 1
  echo "$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))" \
       "$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))" "${b[25]}"
}
for id in "$GAME_ID" "$CONVERTER_ID"; do
  entry="$share/applications/$id.desktop"
  [ -f "$entry" ] || fail "share/applications/$id.desktop is not installed"
  out="$(desktop-file-validate "$entry" 2>&1)" && [ -z "$out" ] ||
    fail "the installed $id.desktop does not validate: $out"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ "$icon" = "$id" ] || fail "$id.desktop names the icon \"$icon\""
  for size in $ICON_SIZES; do
    png="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon $icon.png"
    header="$(png_header "$png")" || fail "$png is not a PNG"
    # Colour type 6: RGBA, for the transparent background.
    [ "$header" = "$size $size 6" ] ||
      fail "$png: width, height and colour type are $header, not $size $size 6"
  done
  metainfo="$share/metainfo/$id.metainfo.xml"
  [ -f "$metainfo" ] || fail "share/metainfo/$id.metainfo.xml is not installed"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$id.metainfo.xml does not launch $id.desktop"
done
# The metainfo's release is the version the programs tell.
for pair in "QAV9J:$GAME_ID" "dromland2:$CONVERTER_ID"; do
  version="$("$prefix/bin/${pair%%:*}" --version | awk '{print $NF}')"
  grep -q "<release version=\"$version\"" "$share/metainfo/${pair#*:}.metainfo.xml" ||
    fail "${pair#*:}.metainfo.xml has no release $version, the version of ${pair%%:*}"
done
for page in man6/QAV9J.6 man6/qav9j-sim.6 man1/dromland2.1; do
  [ -s "$share/man/$page" ] || fail "share/man/$page is not installed"
done

# --- the game, started as its desktop entry starts it: Exec= in the folder Path=, no terminal
entry="$share/applications/$GAME_ID.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
path="$(sed -n 's/^Path=//p' "$entry")"
[ "$path" = "$data" ] || fail "$GAME_ID.desktop has Path=$path, not the installed data $data"
export PATH="$prefix/bin:$PATH"
[ "$(command -v "$exec_line")" = "$prefix/bin/QAV9J" ] ||
  fail "Exec=$exec_line does not start the installed game"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QAV9J_NO_MESSAGE_BOX=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
before="$(ls -l "$data")"
(cd "$path" && exec $exec_line </dev/null >"$work/out" 2>"$work/err") &
app_pid=$!
game_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# It loads everything, then plays on, waiting for keys that never come.
sleep 3
game_ended && fail "the game ended by itself in its data folder"
kill -TERM "$app_pid"
wait_for 10 game_ended || fail "the game did not end on SIGTERM"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "the game ended with exit code $rc on SIGTERM"
[ ! -s "$work/err" ] || fail "the game wrote on standard error"
grep -q "buildings initialised" "$work/out" || fail "the game did not print its start-up lines"
[ "$(ls -l "$data")" = "$before" ] || fail "the game changed its data folder"

# From an empty folder it ends at once, naming the data file it misses.
mkdir "$work/empty"
(cd "$work/empty" && exec $exec_line </dev/null >"$work/out" 2>"$work/err") &
app_pid=$!
wait_for 10 game_ended || fail "the game started in an empty folder did not end"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 1 ] || fail "the game in an empty folder ended with exit code $rc, not 1"
cat "$work/out" "$work/err" | grep -Eq "(qav\.pal|[A-Za-z0-9]+\.pic|nqav2\.ln2)" ||
  fail "the game in an empty folder did not name the missing file"
echo "ok   the game from its desktop entry, and from an empty folder"

# --- the runner on the installed data, from elsewhere
cd "$work"
qav9j-sim --data "$data" --seed -1 --frames 30 --trace "$work/trace" \
  --screenshot "$work/shot.png" >"$work/out" 2>"$work/err" || fail "qav9j-sim failed"
[ "$(wc -l <"$work/trace")" -eq 30 ] || fail "qav9j-sim traced $(wc -l <"$work/trace") frames"
[ "$(png_header "$work/shot.png")" = "320 200 2" ] || fail "qav9j-sim's screenshot is not 320x200"
echo "ok   qav9j-sim on the installed data"

# --- the converter makes the installed landscape file again
dromland2 "$data/nland2.bmp" "$work/nqav2.ln2" >"$work/out" 2>"$work/err" ||
  fail "dromland2 could not convert the installed nland2.bmp"
cmp "$work/nqav2.ln2" "$data/nqav2.ln2" >"$work/out" 2>&1 ||
  fail "dromland2 made another nqav2.ln2 than the installed one"
echo "ok   dromland2 on the installed picture"

echo "install layout: passed"
