#!/usr/bin/env python3
"""Writes a small, valid set of the game's data files into a folder (default: the current one).

qav.pal     256 colours of 6-bit components, none of them dark, each easy to tell from its
            neighbours
nqav2.ln2   a 16-byte header (Width 2599, Height 200 as int32 LE, 8 zero bytes), then one 8-byte
            record per column (land row, water row, 6 zero bytes): rolling ground with a lake
*.pic       the building, bomb and aircraft pictures: records of a header (Width, Height: the last
            column and the last row, int16 LE), the pixels row after row and 2 tail bytes; 262 bytes
            (16 x 16 pixels) for the buildings and the bomb, 486 (20 x 24 pixels) for the aircraft

tests/support/test_data.h writes the same formats for the C++ tests.
"""
import math
import os
import struct
import sys


def palette_entry(i):
    # 6-bit components, all at least 8 so that no colour (nor a blend of two) is near black.
    return (8 + (i * 7) % 56, 8 + (i * 13 + 20) % 56, 8 + (i * 29 + 40) % 56)


def palette():
    return bytes(c for i in range(256) for c in palette_entry(i))


def landscape():
    width, height = 2599, 200
    out = bytearray(struct.pack("<ii8x", width, height))
    for x in range(width):
        land = 150 + int(20 * math.sin(x / 60.0))
        water = land
        if 1200 <= x < 1400:  # a lake: water from row 140 down to the ground
            land, water = 175, 140
        out += struct.pack("<BB6x", land, water)
    return bytes(out)


def picture(width, height, pixel_bytes, records, colour):
    """Records of a header (last column, last row) and a filled shape on a transparent ground."""
    row = width + 1
    out = bytearray()
    for r in range(records):
        pixels = bytearray(pixel_bytes + 2)
        for p in range(pixel_bytes):
            x, y = p % row, p // row
            if 2 <= x < row - 2 and 2 <= y < min(height + 1, pixel_bytes // row) - 2:
                pixels[p] = (colour + r) % 255 + 1
        out += struct.pack("<hh", width, height) + pixels
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    files = {"qav.pal": palette(), "nqav2.ln2": landscape()}
    for n, name in enumerate(["dead1.pic", "tdead1.pic", "hangar2.pic", "petrol3.pic", "tank5.pic", "fact4.pic"]):
        files[name] = picture(15, 15, 256, 1, 40 + 10 * n)
    files["bomb32.pic"] = picture(15, 15, 256, 32, 120)
    files["rqav32.pic"] = picture(19, 19, 480, 32, 160)
    files["Lqav32.pic"] = picture(19, 19, 480, 32, 200)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
