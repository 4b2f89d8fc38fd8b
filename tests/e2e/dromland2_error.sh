#!/usr/bin/env bash
# A picture that cannot be loaded shows the error box and makes no destination; the window
# stays usable and converts afterwards.
set -euo pipefail
source "$(dirname "$0")/dromland2_lib.sh"
start_x

start_app
fill_fields "$work/missing.bmp" "$work/out.ln2"
press_convert
wait_for 10 has_box "dromland2: error" || fail "no error box for a missing picture"
has_box dromland2 && fail "a message box appeared besides the error"
answer_box "dromland2: error"
wait_for 10 no_box "dromland2: error" || fail "the error box did not close"
[ -e "$work/out.ln2" ] && fail "a destination was made from a missing picture"
[ "$(ls "$work" | grep -c '^out\.ln2')" -eq 0 ] || fail "a file was left beside the destination"

# Still usable: the same window converts a real picture now.
make_picture "$work/land.bmp" 50 40
xdotool windowfocus --sync "$win"
xdotool key shift+Tab  # focus went back to Convert; Edit1 is before it
type_into_focus "$work/land.bmp"
convert_and_answer "$work/out.ln2"
[ "$(stat -c %s "$work/out.ln2")" -eq $((16 + 8 * 50)) ] || fail "wrong file after the error"

close_app
echo "e2e dromland2 error: passed"
