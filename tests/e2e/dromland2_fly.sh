#!/usr/bin/env bash
# Paint and fly, under a real X server: the preview's Fly button, and `dromland2 --fly PICTURE`,
# start the game (the QAV9J beside dromland2) over the converted landscape, in its own window,
# with no console to answer; the game's F12 picture is one of the runner's first frames over the
# same landscape as a data folder's nqav2.ln2 (the fixed seed: the Fly button takes it from
# DROMLAND2_FLY_ARGS in the tests' build, --fly after "--"). The painter's folder is byte for
# byte as it was, --fly leaves nothing in the temporary folder, the converter's window stays
# usable while the game runs and no ended game is left unreaped, and a game that cannot be
# started is an error box naming the reason.
set -euo pipefail
source "$(dirname "$0")/dromland2_lib.sh"
source "$e2e_dir/frame_search.sh"
: "${QAV9J_SIM:?QAV9J_SIM must name the headless runner}"
: "${QAV_DATA_DIR:?QAV_DATA_DIR must name the data folder of the build}"
start_x 1600x900
export HOME="$work/home" XDG_CONFIG_HOME="" XDG_PICTURES_DIR="" TMPDIR="$work/tmp"
export QAV9J_NO_MESSAGE_BOX=1 DROMLAND2_FLY_ARGS=-1
mkdir -p "$HOME" "$TMPDIR" "$work/painter"
shots="$HOME/Pictures/QAV9J"
fail_logs="app.out app.err fly.out fly.err xvfb.log"

game_window() { xdotool search --onlyvisible --name '^QAV9J( |$)' 2>/dev/null | head -n1; }
has_game() { [ -n "$(game_window)" ]; }
no_game() { [ -z "$(game_window)" ]; }
# The painter's folder, every file with its bytes.
folder_state() { (cd "$work/painter" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# Plays until F12 has saved a picture, then ends the game with Esc; $1 says which game. The
# picture is moved to $2.
screenshot_and_end() {
  wait_for 20 has_game || fail "no game window ($1)"
  xdotool windowfocus --sync "$(game_window)"
  sleep 1
  xdotool key F12
  wait_for 10 bash -c "ls '$shots'/qav9j-*.png >/dev/null 2>&1" || fail "F12 saved no picture ($1)"
  mv "$(ls "$shots"/qav9j-*.png | head -n1)" "$2"
  xdotool key Escape
  wait_for 10 no_game || fail "Esc did not end the game ($1)"
}

make_picture "$work/painter/land.bmp" 2599 200
# The runner plays a landscape as its data folder's nqav2.ln2.
cp -r "$QAV_DATA_DIR" "$work/runner"
chmod -R u+w "$work/runner"

# --- the Fly button
start_app
fill_fields "$work/painter/land.bmp" "$work/painter/land.ln2"
convert_and_answer "$work/painter/land.ln2"
wait_for 10 has_preview || fail "no preview after the conversion"
cp "$work/painter/land.ln2" "$work/runner/nqav2.ln2"
before="$(folder_state)"
xdotool windowfocus --sync "$(preview)"
xdotool key alt+f
wait_for 20 has_game || fail "the Fly button started no game"
# While the game plays, the converter converts again.
xdotool windowfocus --sync "$win"
xdotool key shift+Tab  # the focus is on Convert after a conversion; Edit1 is before it
fill_fields "$work/painter/land.bmp" "$work/painter/again.ln2"
convert_and_answer "$work/painter/again.ln2"
cmp -s "$work/painter/land.ln2" "$work/painter/again.ln2" ||
  fail "the conversion during the game differs from the first"
rm "$work/painter/again.ln2"
screenshot_and_end "Fly button" "$work/fly-button.png"
[ "$(folder_state)" = "$before" ] || fail "the painter's folder changed while flying"
# The ended game is reaped: no child of dromland2 is left, dead or alive.
reaped() { [ -z "$(ps -o pid= --ppid "$app_pid")" ]; }
wait_for 5 reaped || fail "the ended game is still a child of dromland2: $(ps -o pid,stat,comm --ppid "$app_pid")"
frame="$(runner_frame "$work/fly-button.png" "$work/runner")" ||
  fail "the Fly button's game shows none of the runner's first frames over the landscape"
runner_frame "$work/fly-button.png" "$QAV_DATA_DIR" >/dev/null &&
  fail "the Fly button's game shows the data folder's own world"
echo "Fly button: the game's picture is the runner's frame $((frame - 1)) over the converted landscape"
close_app

# --- a game that cannot be started: dromland2 alone, and no QAV9J on the PATH
mkdir "$work/alone"
cp "$DROMLAND2" "$work/alone/dromland2"
(cd "$work" && PATH=/usr/bin:/bin exec "$work/alone/dromland2" >"$work/app.out" 2>"$work/app.err") &
app_pid=$!
wait_for 15 has_main_window || fail "the window of dromland2 alone did not appear"
win="$(main_window)"
fill_fields "$work/painter/land.bmp" "$work/alone.ln2"
convert_and_answer "$work/alone.ln2"
wait_for 10 has_preview || fail "no preview of dromland2 alone"
if PATH=/usr/bin:/bin command -v QAV9J >/dev/null; then
  echo "SKIP: a QAV9J on the system's own PATH would start"
else
  xdotool windowfocus --sync "$(preview)"
  xdotool key alt+f
  wait_for 10 has_box "dromland2: error" || fail "no error box for a game that cannot start"
  answer_box "dromland2: error"
  wait_for 10 no_box "dromland2: error" || fail "the error box did not close"
  no_game || fail "a game window opened"
fi
close_app

# --- dromland2 --fly from the command line, in the painter's folder
before="$(folder_state)"
(cd "$work/painter" && exec "$DROMLAND2" --fly land.bmp -- -1 >"$work/fly.out" 2>"$work/fly.err") &
app_pid=$!
screenshot_and_end "--fly" "$work/fly-cli.png"
wait_for 10 app_ended || fail "dromland2 --fly did not end with its game"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "dromland2 --fly exits $rc after Esc"
[ "$(folder_state)" = "$before" ] || fail "dromland2 --fly changed the painter's folder"
[ -z "$(ls -A "$TMPDIR")" ] || fail "dromland2 --fly left files in the temporary folder: $(ls -A "$TMPDIR")"
frame="$(runner_frame "$work/fly-cli.png" "$work/runner")" ||
  fail "the game of --fly shows none of the runner's first frames over the landscape"
echo "--fly: the game's picture is the runner's frame $((frame - 1)) over the converted landscape"

# A picture that cannot be converted starts no game, leaves nothing, and exits 1.
rc=0
(cd "$work/painter" && "$DROMLAND2" --fly missing.bmp -- -1 >"$work/fly.out" 2>"$work/fly.err") || rc=$?
[ "$rc" -eq 1 ] || fail "--fly of a missing picture exits $rc"
grep -q 'missing.bmp' "$work/fly.err" || fail "--fly of a missing picture does not name it"
no_game || fail "--fly of a missing picture started a game"
[ -z "$(ls -A "$TMPDIR")" ] || fail "a failed --fly left files in the temporary folder"
echo "e2e dromland2 fly: passed"
