#!/usr/bin/env python3
"""Finds the aircraft in screenshots of the game's window, and how far the window has scrolled.

    qav9j_find_aircraft.py pictures FOLDER
        writes the aircraft's two picture files, rqav32.pic and Lqav32.pic, into FOLDER: every
        record a solid 20 x 24 block in a colour of its own set, with its record number marked
        in a second colour, so that a screenshot tells the set and the record drawn
    qav9j_find_aircraft.py find SHOT.ppm PALETTE.pal X Y W H IMAGE
        reads the game's 320 x 200 picture out of the window at X Y W H of the screenshot
        (letterboxed to 4:3 as the window shows it), writes it to IMAGE as palette indices and
        prints the aircraft's block as "COLUMN ROW WIDTH HEIGHT SET RECORD" in game pixels, SET
        being R or L; exits 1 when no aircraft is seen
    qav9j_find_aircraft.py scroll IMAGE1 IMAGE2
        prints by how many world columns the window moved right from IMAGE1 to IMAGE2 (negative
        when it moved left), matched on the landscape's columns away from the aircraft; exits 1
        when the two pictures show no common stretch of the world

No other picture of the game uses these colours: the world's sky, stars, ground and water stay
below 120, and make_test_data's building pictures use 32 to 231.
"""
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ppm import read_ppm  # noqa: E402

GAME_W, GAME_H = 320, 200
PIC_W, PIC_ROWS = 20, 24  # as the game draws an aircraft record
# Body colour of each set; body + 1 marks a set bit of the record number.
BODY = {"R": 240, "L": 250}
PICTURE_FILES = {"R": "rqav32.pic", "L": "Lqav32.pic"}
RECORDS = 32
MARK_ROW = 4  # the record number's five bits, 2 x 2 pixels each, lowest bit first
MARK_COLUMNS = (2, 5, 8, 11, 14)
# Columns around the aircraft (at 124) and its trail, left out of the scroll match.
NEAR_AIRCRAFT = range(96, 152)


def scale(v):
    return (v << 2) | (v >> 4)


def record_pixels(body, record):
    """The 480 pixel bytes of one record, row after row."""
    pixels = [body] * (PIC_W * PIC_ROWS)
    for bit, col in enumerate(MARK_COLUMNS):
        if record >> bit & 1:
            for dy in (0, 1):
                for dx in (0, 1):
                    pixels[(MARK_ROW + dy) * PIC_W + col + dx] = body + 1
    return pixels


def write_pictures(folder):
    for side, name in PICTURE_FILES.items():
        data = bytearray()
        for record in range(RECORDS):
            # Header: last column and last row (19, 19); then the pixels and 2 clear tail bytes.
            data += (19).to_bytes(2, "little") * 2
            data += bytes(record_pixels(BODY[side], record))
            data += bytes(2)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def read_palette(path):
    with open(path, "rb") as f:
        data = f.read(768)
    if len(data) != 768:
        sys.exit(f"{path}: shorter than 768 bytes")
    return [tuple(scale(c) for c in data[3 * i:3 * i + 3]) for i in range(256)]


def letterbox(x, y, w, h):
    """The 4:3 rectangle centred in the window, where the game's picture is shown."""
    if w * 3 > h * 4:
        pw, ph = (h * 4 + 1) // 3, h
    else:
        pw, ph = w, (w * 3 + 2) // 4
    return x + (w - pw) // 2, y + (h - ph) // 2, pw, ph


def game_image(shot, palette, x, y, w, h):
    """The game's picture as palette indices, one sample from the middle of each game pixel."""
    width, height, pixels = read_ppm(shot)
    x0, y0, pw, ph = letterbox(x, y, w, h)
    exact = {rgb: i for i, rgb in reversed(list(enumerate(palette)))}
    nearest = {}
    image = bytearray(GAME_W * GAME_H)
    for gy in range(GAME_H):
        sy = y0 + (2 * gy + 1) * ph // (2 * GAME_H)
        for gx in range(GAME_W):
            sx = x0 + (2 * gx + 1) * pw // (2 * GAME_W)
            if not (0 <= sx < width and 0 <= sy < height):
                sys.exit(f"{shot}: the window at ({x},{y}) {w}x{h} lies outside the screenshot")
            p = 3 * (sy * width + sx)
            rgb = tuple(pixels[p:p + 3])
            index = exact.get(rgb)
            if index is None:
                index = nearest.get(rgb)
                if index is None:
                    index = min(range(256),
                                key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, palette[i])))
                    nearest[rgb] = index
            image[gy * GAME_W + gx] = index
    return image


def find_aircraft(image):
    """(column, row, width, height, set, record) of the aircraft's block, or None."""
    colours = {BODY[s] + k: s for s in BODY for k in (0, 1)}
    found = [(i % GAME_W, i // GAME_W) for i, c in enumerate(image) if c in colours]
    if not found:
        return None
    sets = {colours[image[y * GAME_W + x]] for x, y in found}
    if len(sets) != 1:
        sys.exit(f"both picture sets seen at once: {sorted(sets)}")
    side = sets.pop()
    left, top = min(x for x, _ in found), min(y for _, y in found)
    w = max(x for x, _ in found) - left + 1
    h = max(y for _, y in found) - top + 1
    record = 0
    for bit, col in enumerate(MARK_COLUMNS):
        if image[(top + MARK_ROW) * GAME_W + left + col] == BODY[side] + 1:
            record |= 1 << bit
    return left, top, w, h, side, record


def column_signatures(image):
    return {
        x: bytes(image[y * GAME_W + x] for y in range(GAME_H))
        for x in range(GAME_W) if x not in NEAR_AIRCRAFT
    }


def scroll(image1, image2):
    """Window columns moved right from image1 to image2, by votes of identical columns."""
    where = {}
    for x, sig in column_signatures(image1).items():
        where.setdefault(sig, []).append(x)
    votes = Counter()
    for x2, sig in column_signatures(image2).items():
        for x1 in where.get(sig, []):
            votes[x1 - x2] += 1
    ranked = votes.most_common(2)
    if not ranked or ranked[0][1] < 20 or (len(ranked) > 1 and ranked[1][1] * 3 > ranked[0][1]):
        return None
    return ranked[0][0]


def main():
    args = sys.argv[1:]
    if args[:1] == ["pictures"] and len(args) == 2:
        write_pictures(args[1])
    elif args[:1] == ["find"] and len(args) == 8:
        shot, palette_path = args[1:3]
        x, y, w, h = map(int, args[3:7])
        image = game_image(shot, read_palette(palette_path), x, y, w, h)
        with open(args[7], "wb") as f:
            f.write(image)
        found = find_aircraft(image)
        if found is None:
            sys.exit(1)
        print(*found)
    elif args[:1] == ["scroll"] and len(args) == 3:
        images = []
        for path in args[1:]:
            with open(path, "rb") as f:
                images.append(f.read())
        moved = scroll(*images)
        if moved is None:
            sys.exit(1)
        print(moved)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
