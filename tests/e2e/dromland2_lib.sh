# Shared by the dromland2 end-to-end scripts: an X server, a test picture, waiting and
# the window's boxes. Source it after `set -euo pipefail`.
: "${DROMLAND2:?DROMLAND2 must name the dromland2 program}"
e2e_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in app.out app.err xvfb.log; do
    [ -s "$work/$f" ] && { echo "--- $f:" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

# Runs "$@" every 0.1 s until it succeeds; gives up after $1 seconds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

start_x() {
  # -noreset: a reset after the last client leaves (an xdotool call) can refuse the
  # program connecting at that moment.
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# A test picture: make_picture PATH WIDTH HEIGHT.
make_picture() { bash "$e2e_dir/dromland2_picture.sh" "$@"; }

main_window() { xdotool search --onlyvisible --name '^Drom Landscape Converter$' 2>/dev/null | head -n1; }
has_main_window() { [ -n "$(main_window)" ]; }
# The message box ("dromland2") and the error box ("dromland2: error").
box() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
has_box() { [ -n "$(box "$1")" ]; }
no_box() { [ -z "$(box "$1")" ]; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Starts the window with no arguments, in the work folder.
start_app() {
  (cd "$work" && exec "$DROMLAND2" >"$work/app.out" 2>"$work/app.err") &
  app_pid=$!
  wait_for 15 has_main_window || fail "the window did not appear"
  win="$(main_window)"
}

# Replaces the text of the focused field.
type_into_focus() {
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 2 "$1"
}

# Focus starts in Edit1; Tab goes to Convert, then (past the progress bar) to Edit2.
fill_fields() {
  xdotool windowfocus --sync "$win"
  xdotool mousemove --window "$win" 350 130  # away from the fields, below them
  type_into_focus "$1"
  xdotool key Tab Tab
  type_into_focus "$2"
}

press_convert() {
  xdotool windowfocus --sync "$win"
  xdotool key alt+c
}

# Answers the box called $1 with Enter. The message box comes back at once for the next
# message, so callers look for the effect of the answer rather than for the box to go.
answer_box() {
  local b
  b="$(box "$1")"
  [ -n "$b" ] || fail "no box \"$1\" to answer"
  xdotool windowfocus --sync "$b"
  xdotool key Return
}

# The colour "r g b" of pixel ($1, $2) of the main window.
window_pixel() {
  import -window "$win" -depth 8 "$work/shot.ppm" 2>/dev/null || fail "no screenshot of the window"
  python3 - "$work/shot.ppm" "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:  # P6 width height maxval, with comments skipped
    while data[at:at + 1].isspace():
        at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
width = int(fields[1])
x, y = int(sys.argv[2]), int(sys.argv[3])
p = at + 1 + 3 * (y * width + x)
print(data[p], data[p + 1], data[p + 2])
PY
}

# Closes the main window as a window manager would and expects a clean end.
close_app() {
  python3 "$e2e_dir/qav9j_close_window.py" "$win" || fail "could not ask the window to close"
  wait_for 10 app_ended || fail "closing the window did not end the program"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing the window"
  if grep -E -q 'Sanitizer|runtime error' "$work/app.err"; then fail "errors reported"; fi
}
