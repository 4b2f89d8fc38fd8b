#!/usr/bin/env python3
"""Checks a screenshot (binary PPM) for the game's picture in the window at X Y W H.

    qav9j_check_shot.py SHOT.ppm PALETTE.pal X Y W H

PALETTE.pal is the game's palette file (256 x red, green, blue, 6-bit components). The window of
a 4:3 size is filled by the picture: no pixel is near black (no colour of the test palette is,
nor a blend of two: every such blend keeps a component of at least 42 in 8 bits), and most
pixels are exactly a palette colour scaled from 6 to 8 bits. Prints what it found.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ppm import read_ppm  # noqa: E402


def scale(v):
    return (v << 2) | (v >> 4)


def read_palette(path):
    """The 256 colours of a palette file as (red, green, blue) 6-bit triples."""
    with open(path, "rb") as f:
        data = f.read(768)
    if len(data) != 768:
        sys.exit(f"{path}: shorter than 768 bytes")
    return [tuple(data[3 * i:3 * i + 3]) for i in range(256)]


def main():
    path, palette_path = sys.argv[1:3]
    x0, y0, w, h = map(int, sys.argv[3:7])
    width, height, pixels = read_ppm(path)
    palette = read_palette(palette_path)
    colours = {tuple(scale(c) for c in entry): i for i, entry in enumerate(palette)}
    if any(max(rgb) < 24 for rgb in colours):
        sys.exit(f"{palette_path}: has near-black colours; the check needs a palette without")
    exact = dark = total = 0
    seen = {}
    for y in range(y0 + 1, y0 + h - 1, 3):
        for x in range(x0 + 1, x0 + w - 1, 3):
            if not (0 <= x < width and 0 <= y < height):
                continue
            p = 3 * (y * width + x)
            rgb = tuple(pixels[p:p + 3])
            total += 1
            if max(rgb) < 24:
                dark += 1
            if rgb in colours:
                exact += 1
                seen[colours[rgb]] = seen.get(colours[rgb], 0) + 1
    common = sorted(seen.items(), key=lambda kv: -kv[1])[:5]
    print(f"window {w}x{h} at ({x0},{y0}): {total} samples, {exact} palette colours, {dark} near black; "
          f"most common indices {common}")
    if total == 0 or dark > 0 or exact * 2 < total:
        sys.exit(1)


if __name__ == "__main__":
    main()
