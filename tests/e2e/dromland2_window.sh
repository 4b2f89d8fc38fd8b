#!/usr/bin/env bash
# The window converts what is typed into its fields, shows the size and "All done!" in
# modal boxes, and writes the same file as the command line; the file appears only when
# complete.
set -euo pipefail
source "$(dirname "$0")/dromland2_lib.sh"
start_x

make_picture "$work/land.bmp" 600 200
"$DROMLAND2" "$work/land.bmp" "$work/cli.ln2" >"$work/cli.out" || fail "command line conversion failed"

start_app
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "200,101,435,164" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"

# A point near the right end of the progress bar: empty now, filled after the conversion.
bar_filled() {
  local r g b
  read -r r g b <<<"$(window_pixel 224 108)"
  [ "$b" -gt 100 ] && [ "$r" -lt 60 ] && [ "$g" -lt 60 ]
}
bar_filled && fail "the progress bar is filled before any conversion"

fill_fields "$work/land.bmp" "$work/gui.ln2"
press_convert

wait_for 10 has_box dromland2 || fail "no size message"
has_box "dromland2: error" && fail "an error box appeared"
# While the size message is up, only the unfinished file exists.
[ -e "$work/gui.ln2" ] && fail "the destination exists before the conversion has finished"
ls "$work" | grep -q '^gui\.ln2\.' || fail "no unfinished file beside the destination"
answer_box dromland2

# The finished file takes the destination's name just before "All done!" is shown.
wait_for 10 test -f "$work/gui.ln2" || fail "no destination after the size message"
wait_for 10 has_box dromland2 || fail "no \"All done!\" message"
answer_box dromland2
wait_for 10 no_box dromland2 || fail "the \"All done!\" box did not close"

bar_filled || fail "the progress bar does not show the finished conversion ($(window_pixel 224 108))"
cmp "$work/cli.ln2" "$work/gui.ln2" || fail "the window wrote another file than the command line"
[ "$(stat -c %s "$work/gui.ln2")" -eq $((16 + 8 * 600)) ] || fail "wrong file size"
if ls "$work" | grep -q '^gui\.ln2\.'; then fail "an unfinished file was left behind"; fi

close_app
echo "e2e dromland2 window: passed"
