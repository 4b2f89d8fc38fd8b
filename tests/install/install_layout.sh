#!/usr/bin/env bash
# `cmake --install` of the build (already built: installing builds nothing) into a fresh prefix
# gives a desktop program: the programs, the data, the desktop entries, the icons of every size,
# the metainfo, the manual pages and the licence where a desktop looks for them. Then the
# installed programs run from there alone, with that prefix's bin/ off the PATH: the game as its
# desktop entry starts it, the runner on the installed data, and the converter, which makes the
# installed landscape file again byte for byte. The entries and the pages name the folders of
# the prefix given when installing, not the one the build was configured for, also in a prefix
# whose name a shell or a desktop must quote, and staged under DESTDIR.
#
# Environment: CMAKE, BUILD_DIR (the build), DATA_DIR (its data folder), GAME_ID, CONVERTER_ID,
# ICON_SIZES (blank-separated), CONFIGURED_DATA (the data folder of the configured prefix),
# WORLDS (the worlds of our own, blank-separated).
set -euo pipefail
: "${CMAKE:?}" "${BUILD_DIR:?}" "${DATA_DIR:?}" "${GAME_ID:?}" "${CONVERTER_ID:?}" "${ICON_SIZES:?}"
: "${CONFIGURED_DATA:?}" "${REPLAY_ID:?}" "${WORLDS:?}"

# The work folder, fail and wait_for of the end-to-end tests; app_pid is the game while it runs.
source "$(dirname "$0")/../e2e/xlib.sh"
fail_logs="install.log out err"
names="$(dirname "$0")/installed_names.py"

# Installs the build into the prefix $1, staged under the folder $2 (DESTDIR) when given.
install_into() {
  DESTDIR="${2:-}" "$CMAKE" --install "$BUILD_DIR" --prefix "$1" >"$work/install.log" 2>&1 ||
    fail "cmake --install --prefix $1 failed"
}

# The entries and the pages installed under $1 (DESTDIR and the prefix) name the prefix $2: an
# absolute program that is there and runs, the data folder; each is valid and in the manifest.
check_names() {
  local root="$1" prefix="$2" id program entry out args page
  case ":$PATH:" in *":$prefix/bin:"*) fail "$prefix/bin is on the PATH" ;; esac
  for pair in "$GAME_ID:QAV9J" "$CONVERTER_ID:dromland2"; do
    id="${pair%%:*}" program="${pair#*:}"
    entry="$root/share/applications/$id.desktop"
    out="$(desktop-file-validate "$entry" 2>&1)" && [ -z "$out" ] ||
      fail "the entry $entry does not validate: $out"
    out="$(python3 "$names" exec "$entry")" || fail "cannot read Exec= of $entry"
    mapfile -t args <<<"$out"
    [ "${#args[@]}" -eq 1 ] && [ "${args[0]}" = "$prefix/bin/$program" ] ||
      fail "$id.desktop starts \"${args[*]}\", not $prefix/bin/$program"
    [ -f "${root%"$prefix"}${args[0]}" ] && [ -x "${root%"$prefix"}${args[0]}" ] ||
      fail "$id.desktop starts ${args[0]}, which is not an installed program"
    out="$(python3 "$names" value "$entry" TryExec)" || fail "cannot read TryExec= of $entry"
    [ "$out" = "${args[0]}" ] || fail "$id.desktop tries $out, not ${args[0]}"
    grep -Fxq "$entry" "$BUILD_DIR/install_manifest.txt" || fail "$entry is not in the manifest"
  done
  out="$(python3 "$names" value "$root/share/applications/$GAME_ID.desktop" Path)" ||
    fail "cannot read Path= of $GAME_ID.desktop"
  [ "$out" = "$prefix/share/qav9j" ] || fail "$GAME_ID.desktop has Path=$out"
  # The viewer's entry opens a recording with the game's --replay, in the data folder.
  entry="$root/share/applications/$REPLAY_ID.desktop"
  out="$(desktop-file-validate "$entry" 2>&1)" && [ -z "$out" ] ||
    fail "the entry $entry does not validate: $out"
  out="$(python3 "$names" exec "$entry" "/home/a b/game.qrec")" || fail "cannot read Exec= of $entry"
  mapfile -t args <<<"$out"
  [ "${#args[@]}" -eq 2 ] && [ "${args[0]}" = "$prefix/bin/QAV9J" ] &&
    [ "${args[1]}" = "--replay=/home/a b/game.qrec" ] ||
    fail "$REPLAY_ID.desktop opens a recording with \"${args[*]}\""
  out="$(python3 "$names" value "$entry" Path)" || fail "cannot read Path= of $entry"
  [ "$out" = "$prefix/share/qav9j" ] || fail "$REPLAY_ID.desktop has Path=$out"
  grep -Fxq "$entry" "$BUILD_DIR/install_manifest.txt" || fail "$entry is not in the manifest"
  for page in man6/QAV9J.6 man6/qav9j-sim.6 man1/dromland2.1; do
    page="$root/share/man/$page"
    python3 "$names" man "$page" "$prefix/share/qav9j" 2>"$work/err" || fail "$(cat "$work/err")"
    grep -Fq "$CONFIGURED_DATA" "$page" && fail "$page names the configured $CONFIGURED_DATA"
    grep -Fxq "$page" "$BUILD_DIR/install_manifest.txt" || fail "$page is not in the manifest"
  done
  return 0
}

prefix="$work/prefix"
install_into "$prefix"
share="$prefix/share"
data="$share/qav9j"
check_names "$prefix" "$prefix"

# --- the layout
for program in QAV9J qav9j-sim dromland2; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
# Every data file the build made, the same bytes; and those the game opens, and the worlds of
# our own with their pictures, are among them.
for file in qav.pal rqav32.pic Lqav32.pic bomb32.pic dead1.pic tdead1.pic hangar2.pic \
            petrol3.pic tank5.pic fact4.pic nqav2.ln2 nland2.bmp; do
  [ -f "$DATA_DIR/$file" ] || fail "the build's data folder has no $file"
done
for world in $WORLDS; do
  for file in "$world.ln2" "$world.bmp"; do
    [ -f "$DATA_DIR/$file" ] || fail "the build's data folder has no $file"
  done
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
# Recordings are a type of their own, which the viewer's entry opens: the type's package builds
# into a MIME database that knows *.qrec and the recordings' first words.
grep -qx "MimeType=application/x-qav9j-recording;" "$share/applications/$REPLAY_ID.desktop" ||
  fail "$REPLAY_ID.desktop opens no recordings"
mime="$work/mime"
mkdir -p "$mime/packages"
cp "$share/mime/packages/$GAME_ID.xml" "$mime/packages/" ||
  fail "share/mime/packages/$GAME_ID.xml is not installed"
XDG_DATA_HOME="$work" update-mime-database "$mime" >"$work/err" 2>&1 && [ ! -s "$work/err" ] ||
  fail "the recordings' type does not build: $(cat "$work/err")"
grep -qx 'application/x-qav9j-recording:\*\.qrec' "$mime/globs" || fail "no *.qrec in the globs"
grep -q 'QAV9J recording ' "$mime/magic" || fail "no recordings' words in the magic"

# The metainfo's release is the version the programs tell.
for pair in "QAV9J:$GAME_ID" "dromland2:$CONVERTER_ID"; do
  version="$("$prefix/bin/${pair%%:*}" --version | awk '{print $NF}')"
  grep -q "<release version=\"$version\"" "$share/metainfo/${pair#*:}.metainfo.xml" ||
    fail "${pair#*:}.metainfo.xml has no release $version, the version of ${pair%%:*}"
done
for page in man6/QAV9J.6 man6/qav9j-sim.6 man1/dromland2.1; do
  [ -s "$share/man/$page" ] || fail "share/man/$page is not installed"
done
cmp -s "$(dirname "$0")/../../LICENSE" "$share/doc/qav9j/LICENSE" ||
  fail "share/doc/qav9j/LICENSE is not the licence"
grep -q "GNU General Public License" "$share/doc/qav9j/NOTICE" ||
  fail "share/doc/qav9j/NOTICE does not say how FFmpeg's licence comes with qav9j-sim"

# --- the game, started as its desktop entry starts it: Exec= in the folder Path=, no terminal
entry="$share/applications/$GAME_ID.desktop"
mapfile -t exec_args < <(python3 "$names" exec "$entry")
path="$(python3 "$names" value "$entry" Path)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QAV9J_NO_MESSAGE_BOX=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
game_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Starts the game as the entry does in folder $1; it loads everything, then plays on, waiting
# for keys that never come, until SIGTERM ends it with exit code 0 ($2 names the case).
plays_until_sigterm() {
  (cd "$1" && exec "${exec_args[@]}" </dev/null >"$work/out" 2>"$work/err") &
  app_pid=$!
  sleep 3
  game_ended && fail "the game ended by itself $2: $(cat "$work/err")"
  kill -TERM "$app_pid"
  wait_for 10 game_ended || fail "the game $2 did not end on SIGTERM"
  rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "the game $2 ended with exit code $rc on SIGTERM"
}
before="$(ls -l "$data")"
plays_until_sigterm "$path" "in its data folder"
[ ! -s "$work/err" ] || fail "the game wrote on standard error"
grep -q "buildings initialised" "$work/out" || fail "the game did not print its start-up lines"
[ "$(ls -l "$data")" = "$before" ] || fail "the game changed its data folder"

# From a folder with none of the data files it plays from the installed data, and says so.
mkdir "$work/empty"
plays_until_sigterm "$work/empty" "from an empty folder"
grep -qF "playing from $data" "$work/err" ||
  fail "the game from an empty folder did not say it plays from $data: $(cat "$work/err")"

# A folder with some of the files but not all still stops at the first one missing, naming it.
mkdir "$work/some"
cp "$data/qav.pal" "$data/nqav2.ln2" "$work/some/"
(cd "$work/some" && exec "${exec_args[@]}" </dev/null >"$work/out" 2>"$work/err") &
app_pid=$!
wait_for 10 game_ended || fail "the game started in a folder without pictures did not end"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 1 ] || fail "the game in a folder without pictures ended with exit code $rc, not 1"
grep -q "Program aborted: Can't find picture file: dead1.pic" "$work/out" ||
  fail "the game in a folder without pictures did not name dead1.pic"
echo "ok   the game from its desktop entry, from an empty folder and from one without pictures"

# --- the runner on the installed data, from elsewhere
cd "$work"
"$prefix/bin/qav9j-sim" --data "$data" --seed -1 --frames 30 --trace "$work/trace" \
  --screenshot "$work/shot.png" >"$work/out" 2>"$work/err" || fail "qav9j-sim failed"
[ "$(wc -l <"$work/trace")" -eq 30 ] || fail "qav9j-sim traced $(wc -l <"$work/trace") frames"
[ "$(png_header "$work/shot.png")" = "320 200 2" ] || fail "qav9j-sim's screenshot is not 320x200"
echo "ok   qav9j-sim on the installed data"

# --- the converter makes the installed landscape files again
for pair in nland2:nqav2 $(for world in $WORLDS; do echo "$world:$world"; done); do
  picture="${pair%%:*}.bmp" land="${pair#*:}.ln2"
  "$prefix/bin/dromland2" "$data/$picture" "$work/$land" >"$work/out" 2>"$work/err" ||
    fail "dromland2 could not convert the installed $picture"
  cmp "$work/$land" "$data/$land" >"$work/out" 2>&1 ||
    fail "dromland2 made another $land than the installed one"
done
echo "ok   dromland2 on the installed pictures"

# --- a prefix that a shell and a desktop must quote, and one staged under DESTDIR
odd="$work/my \"games\" & more, für's \$HOME"
install_into "$odd"
check_names "$odd" "$odd"
"$odd/bin/QAV9J" --version >"$work/out" 2>"$work/err" || fail "the game does not run from $odd"
staged="/opt/qav9j test"
install_into "$staged" "$work/stage"
[ ! -e "$staged" ] || fail "installing under DESTDIR wrote into $staged"
check_names "$work/stage$staged" "$staged"
echo "ok   the entries and pages name the prefix of the installation, quoted, staged"

echo "install layout: passed"
