#!/usr/bin/env python3
"""Checks where and how the game's picture sits in its window, from a screenshot (binary PPM).

    qav9j_check_view.py SHOT.ppm PALETTE.pal X Y W H VX VY VW VH whole|smooth

X Y W H is the window on the screen, VX VY VW VH the picture inside the window. Outside the
picture every pixel is black (the bars); inside none is near black (no colour of the test palette
is, nor a blend of two). "whole": every pixel inside is exactly a palette colour scaled from 6 to
8 bits, never a blend. "smooth": most are, a blend only where a window pixel straddles two.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ppm import read_ppm  # noqa: E402
from qav9j_check_shot import read_palette, scale  # noqa: E402


def main():
    shot, pal_path = sys.argv[1], sys.argv[2]
    x0, y0, w, h, vx, vy, vw, vh = (int(v) for v in sys.argv[3:11])
    mode = sys.argv[11]
    width, height, px = read_ppm(shot)
    colours = {tuple(scale(c) for c in rgb) for rgb in read_palette(pal_path)}
    exact = inside = 0
    for y in range(h):
        row = (y0 + y) * width
        for x in range(w):
            i = 3 * (row + x0 + x)
            rgb = tuple(px[i:i + 3])
            if vx <= x < vx + vw and vy <= y < vy + vh:
                inside += 1
                if max(rgb) < 24:
                    sys.exit(f"near-black pixel {rgb} at ({x},{y}) inside the picture")
                if rgb in colours:
                    exact += 1
                elif mode == "whole":
                    sys.exit(f"blended pixel {rgb} at ({x},{y}): whole-number scaling blends none")
            elif rgb != (0, 0, 0):
                sys.exit(f"pixel {rgb} at ({x},{y}) outside the picture {vx},{vy} {vw}x{vh}")
    share = exact / inside
    if share < 0.8:
        sys.exit(f"only {share:.0%} of the picture's pixels are palette colours")
    print(f"{w}x{h} window, picture {vw}x{vh} at ({vx},{vy}), {share:.1%} exact colours")


if __name__ == "__main__":
    main()
