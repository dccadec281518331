#!/usr/bin/env python3
"""Compares two pictures of the editor pixel by pixel.

usage: compare_pictures.py [--threshold T] [--max-share S] [--max-tile-share D]
                           [--tile N] [--texts FILE] [--diff OUT.png] A.png B.png

A pixel differs when one of its red, green or blue values is more than T
(0-255) apart in the two pictures. Drawing from the same outlines by two
rasterisers differs along edges: a thin scatter of differing pixels, allowed
up to S of the compared pixels. A control out of place or a wrong colour
differs in whole areas: no N x N tile may have more than D of its pixels
differing. The pictures must have the same size. Uses ImageMagick's stream to
read them; --diff writes the differing pixels in white on black.

--texts names a file of lines "text X Y W H AARRGGBB": the areas of text and
the colour the text is drawn in. JUCE sizes text from different font metrics
on each platform (on Windows from the typeface's win ascent and descent,
elsewhere from its hhea ascender and descender: for Roboto Medium 2701 against
2400 units, so Windows text is 0.889 times as large). Those areas are left out
of the pixel comparison and checked on their own: in both pictures the pixels
of the text colour (over the area's commonest colour) are found; their box
must have a height ratio B/A between --text-scale-min and --text-scale-max, a
width ratio within 0.05 more of that, and the same left edge, centre or right
edge and the same vertical centre within 4 pixels.
"""
import argparse
import subprocess
import sys


def size_of(path):
    out = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def rgb_of(path):
    return subprocess.run(["stream", "-map", "rgb", "-storage-type", "char", path + "[0]", "-"],
                          check=True, capture_output=True).stdout


def read_texts(path, w, h):
    texts = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 6 and parts[0] == "text":
                x, y, rw, rh = (int(v) for v in parts[1:5])
                argb = int(parts[5], 16)
                x0, y0, x1, y1 = max(0, x), max(0, y), min(w, x + rw), min(h, y + rh)
                if x0 < x1 and y0 < y1:
                    texts.append(((x0, y0, x1, y1), argb))
    return texts


def text_box(pixels, w, rect, colour, tolerance):
    """The box around the pixels of an area that have the text's colour."""
    x0, y0, x1, y1 = rect
    box = None
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * w + x) * 3
            if max(abs(pixels[i + c] - colour[c]) for c in range(3)) > tolerance:
                continue
            box = (x, y, x + 1, y + 1) if box is None else (min(box[0], x), min(box[1], y),
                                                            max(box[2], x + 1), max(box[3], y + 1))
    return box


def check_text(a, b, w, text, args):
    (x0, y0, x1, y1), argb = text
    # The text colour over the area's commonest colour in the first picture.
    counts = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * w + x) * 3
            key = bytes(a[i:i + 3])
            counts[key] = counts.get(key, 0) + 1
    background = max(counts, key=counts.get)
    alpha = (argb >> 24) / 255.0
    ink = [round(alpha * ((argb >> s) & 255) + (1 - alpha) * background[c]) for c, s in enumerate((16, 8, 0))]
    contrast = max(abs(ink[c] - background[c]) for c in range(3))
    if contrast < 8:
        return "", None  # nothing visible to compare
    tolerance = max(3, min(32, contrast // 3))
    box_a = text_box(a, w, (x0, y0, x1, y1), ink, tolerance)
    box_b = text_box(b, w, (x0, y0, x1, y1), ink, tolerance)
    if box_a is None or box_b is None:
        return ("no text of its colour in " + ("either picture" if box_a is None and box_b is None
                else "the first picture" if box_a is None else "the second picture")), None
    wa, ha = box_a[2] - box_a[0], box_a[3] - box_a[1]
    wb, hb = box_b[2] - box_b[0], box_b[3] - box_b[1]
    scale = hb / ha
    faults = []
    if not args.text_scale_min <= scale <= args.text_scale_max:
        faults.append(f"height {ha} and {hb} px")
    if not args.text_scale_min - 0.05 <= wb / wa <= args.text_scale_max + 0.05:
        faults.append(f"width {wa} and {wb} px")
    offsets = (abs(box_a[0] - box_b[0]), abs(box_a[2] - box_b[2]),
               abs((box_a[0] + box_a[2]) - (box_b[0] + box_b[2])) / 2)
    if min(offsets) > 4:
        faults.append(f"placed {min(offsets):.0f} px apart")
    if abs((box_a[1] + box_a[3]) - (box_b[1] + box_b[3])) / 2 > 4:
        faults.append("not at the same height")
    return "; ".join(faults), scale


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--threshold", type=int, default=40)
    parser.add_argument("--max-share", type=float, default=0.01)
    parser.add_argument("--max-tile-share", type=float, default=0.35)
    parser.add_argument("--tile", type=int, default=16)
    parser.add_argument("--texts")
    parser.add_argument("--text-scale-min", type=float, default=0.80)
    parser.add_argument("--text-scale-max", type=float, default=1.05)
    parser.add_argument("--diff")
    args = parser.parse_args()

    (wa, ha), (wb, hb) = size_of(args.a), size_of(args.b)
    if (wa, ha) != (wb, hb):
        print(f"compare_pictures: FAIL sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 1
    w, h = wa, ha
    a, b = rgb_of(args.a), rgb_of(args.b)
    if len(a) != w * h * 3 or len(b) != w * h * 3:
        print("compare_pictures: FAIL could not read the pixels")
        return 1

    t = args.threshold
    n = args.tile
    texts = read_texts(args.texts, w, h) if args.texts else []
    masked = bytearray(w * h)
    for (x0, y0, x1, y1), _ in texts:
        for y in range(y0, y1):
            masked[y * w + x0:y * w + x1] = b"\x01" * (x1 - x0)
    compared = w * h - sum(masked)
    tiles_x = (w + n - 1) // n
    tile_counts = [0] * (tiles_x * ((h + n - 1) // n))
    mask = bytearray(w * h) if args.diff else None
    differing = 0
    total = 0
    for y in range(h):
        row = y * w * 3
        tile_row = (y // n) * tiles_x
        for x in range(w):
            if masked[y * w + x]:
                continue
            i = row + x * 3
            d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
            total += d
            if d > t:
                differing += 1
                tile_counts[tile_row + x // n] += 1
                if mask is not None:
                    mask[y * w + x] = 255

    share = differing / compared
    worst = max(range(len(tile_counts)), key=tile_counts.__getitem__)
    tile_share = tile_counts[worst] / (n * n)
    wx, wy = (worst % tiles_x) * n, (worst // tiles_x) * n
    print(f"compare_pictures: {w}x{h}, {len(texts)} text areas set apart, {compared} pixels compared: "
          f"mean difference {total / compared:.3f} of 255, {differing} pixels ({100 * share:.3f} %) differ by more than {t} "
          f"(allowed {100 * args.max_share:.2f} %), densest {n}x{n} tile at {wx},{wy}: "
          f"{100 * tile_share:.1f} % (allowed {100 * args.max_tile_share:.0f} %)")

    if mask is not None:
        header = f"P5 {w} {h} 255\n".encode()
        subprocess.run(["convert", "pgm:-", args.diff], input=header + bytes(mask), check=True)

    ok = share <= args.max_share and tile_share <= args.max_tile_share
    scales = []
    for text in texts:
        fault, scale = check_text(a, b, w, text, args)
        if scale is not None:
            scales.append(scale)
        if fault:
            (x0, y0, x1, y1), _ = text
            print(f"compare_pictures: text at {x0},{y0} {x1 - x0}x{y1 - y0}: {fault}")
            ok = False
    if scales:
        print(f"compare_pictures: text size B/A from {min(scales):.3f} to {max(scales):.3f} "
              f"(allowed {args.text_scale_min} to {args.text_scale_max})")
    print("compare_pictures: " + ("ok" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
