#!/usr/bin/env bash
# Writes a 24-bit Windows bitmap landscape for the dromland2 tests:
#   dromland2_picture.sh PATH WIDTH HEIGHT
# Sky, a lake, hills, a column of land from row 0 and a blue column without land.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PATH WIDTH HEIGHT" >&2; exit 2; }
python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row_bytes = (w * 3 + 3) // 4 * 4
rows = []
for y in range(h):
    row = bytearray()
    for x in range(w):
        ground = 120 + (x * 7) % 60
        if x == 3:
            colour = (90, 60, 30)                      # land from the top row
        elif x == 5:
            colour = (0, 0, 200) if y >= 100 else (0, 0, 0)  # water, no land
        elif y >= ground:
            colour = (40, 160, 40) if x % 2 else (120, 90, 60)
        elif 100 <= x < 200 and y >= 110:
            colour = (10, 20, 220)                     # the lake
        else:
            colour = (0, 0, 0)
        r, g, b = colour
        row += bytes((b, g, r))
    rows.append(bytes(row) + bytes(row_bytes - len(row)))
pixels = b"".join(reversed(rows))  # bottom-up
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(path, "wb").write(header + info + pixels)
PY
