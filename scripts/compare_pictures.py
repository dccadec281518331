#!/usr/bin/env python3
"""Compares two pictures of the editor pixel by pixel.

usage: compare_pictures.py [--threshold T] [--max-share S] [--max-tile-share D]
                           [--tile N] [--diff OUT.png] A.png B.png

A pixel differs when one of its red, green or blue values is more than T
(0-255) apart in the two pictures. Text drawn from the same outlines by two
rasterisers differs along the edges of the glyphs: a thin scatter of differing
pixels, which is allowed up to S of the whole picture. A control out of place,
a wrong colour or another typeface differs in whole areas: no N x N tile may
have more than D of its pixels differing. The pictures must have the same size.
Uses ImageMagick's stream to read them; --diff writes the differing pixels in
white on black.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--threshold", type=int, default=40)
    parser.add_argument("--max-share", type=float, default=0.01)
    parser.add_argument("--max-tile-share", type=float, default=0.35)
    parser.add_argument("--tile", type=int, default=16)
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
    tiles_x = (w + n - 1) // n
    tile_counts = [0] * (tiles_x * ((h + n - 1) // n))
    mask = bytearray(w * h) if args.diff else None
    differing = 0
    total = 0
    for y in range(h):
        row = y * w * 3
        tile_row = (y // n) * tiles_x
        for x in range(w):
            i = row + x * 3
            d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
            total += d
            if d > t:
                differing += 1
                tile_counts[tile_row + x // n] += 1
                if mask is not None:
                    mask[y * w + x] = 255

    share = differing / (w * h)
    worst = max(range(len(tile_counts)), key=tile_counts.__getitem__)
    tile_share = tile_counts[worst] / (n * n)
    wx, wy = (worst % tiles_x) * n, (worst // tiles_x) * n
    print(f"compare_pictures: {w}x{h}, mean difference {total / (w * h * 1.0):.3f} of 255, "
          f"{differing} pixels ({100 * share:.3f} %) differ by more than {t} "
          f"(allowed {100 * args.max_share:.2f} %), densest {n}x{n} tile at {wx},{wy}: "
          f"{100 * tile_share:.1f} % (allowed {100 * args.max_tile_share:.0f} %)")

    if mask is not None:
        header = f"P5 {w} {h} 255\n".encode()
        subprocess.run(["convert", "pgm:-", args.diff], input=header + bytes(mask), check=True)

    ok = share <= args.max_share and tile_share <= args.max_tile_share
    print("compare_pictures: " + ("ok" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
