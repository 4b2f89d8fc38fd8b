#!/usr/bin/env python3
"""Checks a screenshot (binary PPM) for the game's picture in the window at X Y W H.

The window of a 4:3 size is filled by the picture: no pixel is near black (no colour of the
test palette is, nor a blend of two), and most pixels are exactly a palette colour scaled
from 6 to 8 bits. Prints what it found.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_test_data import palette_entry  # noqa: E402
from ppm import read_ppm  # noqa: E402


def scale(v):
    return (v << 2) | (v >> 4)


def main():
    path, x0, y0, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    width, height, pixels = read_ppm(path)
    colours = {tuple(scale(c) for c in palette_entry(i)): i for i in range(256)}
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
