# Shared by the dromland2 end-to-end scripts: a test picture and the window's boxes, over
# the X server, waiting and failing of xlib.sh. Source it after `set -euo pipefail`.
: "${DROMLAND2:?DROMLAND2 must name the dromland2 program}"
source "$(dirname "${BASH_SOURCE[0]}")/xlib.sh"
fail_logs="app.out app.err xvfb.log"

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

# The preview window, after a conversion.
preview() { xdotool search --onlyvisible --name '^Landscape preview' 2>/dev/null | head -n1; }
has_preview() { [ -n "$(preview)" ]; }
no_preview() { [ -z "$(preview)" ]; }

# Converts what the fields hold and answers the size and "All done!" boxes.
convert_and_answer() {
  press_convert
  wait_for 10 has_box dromland2 || fail "no size message"
  answer_box dromland2
  wait_for 10 test -f "$1" || fail "no destination $1"
  wait_for 10 has_box dromland2 || fail "no \"All done!\" message"
  answer_box dromland2
  wait_for 10 no_box dromland2 || fail "the \"All done!\" box did not close"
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
  PYTHONPATH="$e2e_dir" python3 - "$work/shot.ppm" "$1" "$2" <<'PY'
import sys
from ppm import read_ppm
width, _, pixels = read_ppm(sys.argv[1])
x, y = int(sys.argv[2]), int(sys.argv[3])
print(*pixels[3 * (y * width + x):][:3])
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
