#!/usr/bin/env bash
# After a conversion a second window beside the form shows the landscape as the game will see
# it, with the black columns marked; a failed conversion takes it away. Ctrl+O in a path field
# opens a file chooser whose choice lands in the field. Screenshots of the screen before and
# after the conversion are kept in $QAV_SCREENSHOTS.
set -euo pipefail
source "$(dirname "$0")/dromland2_lib.sh"
: "${QAV_SCREENSHOTS:?QAV_SCREENSHOTS must name the folder for the screenshots}"
mkdir -p "$QAV_SCREENSHOTS"
start_x 1600x900
# The file chooser keeps its recent files under HOME.
export HOME="$work/home"
mkdir -p "$HOME/.local/share"

make_picture "$work/land.bmp" 2599 200
start_app
fill_fields "$work/land.bmp" "$work/land.ln2"
no_preview || fail "a preview before any conversion"
import -window root "$QAV_SCREENSHOTS/dromland2-before.png" || fail "no screenshot before"

convert_and_answer "$work/land.ln2"
wait_for 10 has_preview || fail "no preview after the conversion"
pw="$(preview)"
import -window root "$QAV_SCREENSHOTS/dromland2-after.png" || fail "no screenshot after"

# Beside the form, not over it, and on the screen.
eval "$(xdotool getwindowgeometry --shell "$pw")"
[ "$X" -ge $((200 + 435)) ] || fail "the preview at x $X overlaps the form"
[ $((X + WIDTH)) -le 1600 ] && [ $((Y + HEIGHT)) -le 900 ] || fail "the preview leaves the screen: ${WIDTH}x$HEIGHT at $X,$Y"

# The picture: column 3 is land from its top row, column 5 water without land, so the game
# makes it ground from the top: it is the one marked column. Columns 100 to 199 hold a lake.
# Under the red marks, the buildings' columns are marked.
import -window "$pw" -depth 8 "$work/preview.ppm" || fail "no screenshot of the preview"
PYTHONPATH="$e2e_dir" python3 - "$work/preview.ppm" <<'PY' || fail "the preview does not show the landscape"
import sys
from ppm import read_ppm
width, height, px = read_ppm(sys.argv[1])
def at(x, y):
    return tuple(px[3 * (y * width + x):][:3])
SKY, WATER, GROUND, MARK = (8, 8, 24), (40, 90, 255), (46, 139, 87), (230, 30, 30)
# The full-size profile is the lowest 200 rows of sky, water and ground; its band of marks
# lies just under it. Find the band: the lowest row with a red run.
band = max((y for y in range(height) if any(at(x, y) == MARK for x in range(width))), default=None)
if band is None:
    sys.exit("no marks")
reds = [x for x in range(width) if at(x, band) == MARK]
left = min(reds) - 4  # marks are three pixels wide around column 5 (columns 4 to 6)
if reds != [left + 4, left + 5, left + 6]:
    sys.exit(f"marks at {reds}")
bottom = band - 1
while at(left, bottom) not in (SKY, WATER, GROUND):
    bottom -= 1
top = bottom - 199
def column(c):
    return [at(left + c, y) for y in range(top, bottom + 1)]
if column(5) != [GROUND] * 200:
    sys.exit("column 5 is not ground from the top")
if column(3)[0] != SKY or column(3)[1:] != [GROUND] * 199:
    sys.exit("column 3 is not ground from row 1")
lake = column(150)
if lake[109] != SKY or lake[110] != WATER or lake[-1] != GROUND:
    sys.exit(f"no lake in column 150: {lake[105:115]} ... {lake[-1]}")
if column(600)[100] != SKY or column(600)[-1] != GROUND:
    sys.exit("column 600 is not hills under sky")
# Below the red marks, what stands where: the buildings in amber (the start column, 1080, is
# scrolled out of sight).
AMBER, NO_MARK = (255, 170, 0), (200, 200, 200)
things = band + 2
for c in (7, 100, 225, 354, 500, 622, 749):
    if [at(left + x, things) for x in (c - 1, c, c + 1)] != [AMBER] * 3:
        sys.exit(f"no building's mark at column {c}")
if at(left + 600, things) != NO_MARK or at(left + 5, things) != NO_MARK:
    sys.exit("a building's mark where none stands")
PY

# The warnings of a conversion take more room in its preview than the first one's summary.
before_height=$HEIGHT

# An RLE8 bitmap whose runs go past its rows' end, as ImageMagick writes them: its rows are cut,
# with a warning.
if command -v convert >/dev/null 2>&1; then
  convert "$work/land.bmp" -type palette -compress RLE "BMP3:$work/rle8.bmp" || fail "convert wrote no RLE8 bitmap"
  xdotool windowfocus --sync "$win"
  xdotool key shift+Tab  # the focus is on Convert after a conversion; Edit1 is before it
  fill_fields "$work/rle8.bmp" "$work/rle8.ln2"
  convert_and_answer "$work/rle8.ln2"
  wait_for 10 has_preview || fail "no preview after the RLE8 conversion"
  eval "$(xdotool getwindowgeometry --shell "$(preview)")"
  [ "$HEIGHT" -gt "$before_height" ] || fail "the preview has no room for the RLE8 warning ($HEIGHT <= $before_height)"
  import -window root "$QAV_SCREENSHOTS/dromland2-rle8-warning.png" || fail "no screenshot with the RLE8 warning"
else
  echo "SKIP: ImageMagick's convert is not installed, so no RLE8 bitmap of its making"
fi

# A picture of another size: the preview of the new conversion says what the game makes of it.
make_picture "$work/small.bmp" 300 150
xdotool windowfocus --sync "$win"
xdotool key shift+Tab  # the focus is on Convert after a conversion; Edit1 is before it
fill_fields "$work/small.bmp" "$work/small.ln2"
convert_and_answer "$work/small.ln2"
wait_for 10 has_preview || fail "no preview after the second conversion"
eval "$(xdotool getwindowgeometry --shell "$(preview)")"
[ "$HEIGHT" -gt "$before_height" ] || fail "the preview has no room for the warnings ($HEIGHT <= $before_height)"
import -window root "$QAV_SCREENSHOTS/dromland2-warnings.png" || fail "no screenshot with warnings"

# A failed conversion takes the preview of the earlier one away.
xdotool windowfocus --sync "$win"
xdotool key shift+Tab
type_into_focus "$work/missing.bmp"
press_convert
wait_for 10 has_box "dromland2: error" || fail "no error box for a missing picture"
wait_for 10 no_preview || fail "the preview of the earlier conversion stayed"
answer_box "dromland2: error"
wait_for 10 no_box "dromland2: error" || fail "the error box did not close"

# Ctrl+O in the picture's field: the desktop's file chooser, starting where the field points;
# a path typed there and Enter put the chosen file in the field.
make_picture "$work/chosen.bmp" 50 40
chooser() { xdotool search --onlyvisible --name '^Choose the landscape picture$' 2>/dev/null | head -n1; }
has_chooser() { [ -n "$(chooser)" ]; }
no_chooser() { [ -z "$(chooser)" ]; }
xdotool windowfocus --sync "$win"
xdotool key shift+Tab
type_into_focus "$work/"  # the chooser opens in the work folder, with no file chosen yet
xdotool key ctrl+o
wait_for 15 has_chooser || fail "Ctrl+O opened no file chooser"
xdotool windowfocus --sync "$(chooser)"
sleep 0.5  # the chooser takes keys once it has drawn its folder
xdotool type --delay 20 "$work/chosen.bmp"
sleep 0.3
xdotool key Return
wait_for 15 no_chooser || fail "the file chooser did not close"
xdotool windowfocus --sync "$win"
xdotool key Tab Tab
type_into_focus "$work/chosen.ln2"
convert_and_answer "$work/chosen.ln2"
[ "$(stat -c %s "$work/chosen.ln2")" -eq $((16 + 8 * 50)) ] || fail "the chosen picture was not converted"

# Closing the form ends the program, the preview with it.
close_app
echo "e2e dromland2 preview: passed"
