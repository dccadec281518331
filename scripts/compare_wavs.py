#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample by sample.

usage: compare_wavs.py [--tolerance T | --at-least D] [--label NAME] A.wav B.wav

Prints the largest absolute difference and where it is, and exits non-zero if
it exceeds the tolerance, if the files differ in layout or length, if either
holds a NaN or infinity, or if both are silent (two silent renders agree, but
prove nothing). With --at-least the files must instead differ somewhere by D
or more (a setting that should change the sound did). Python's wave module refuses float WAVs, so the RIFF chunks
are read here.
"""
import argparse
import math
import struct
import sys
from array import array

WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF/WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == WAVE_FORMAT_EXTENSIBLE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]  # first field of the sub-format GUID
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag != WAVE_FORMAT_IEEE_FLOAT or bits != 32:
        raise ValueError(f"{path}: not 32-bit float (format {tag}, {bits} bits)")
    values = array("f")
    values.frombytes(samples[:len(samples) - len(samples) % 4])
    if sys.byteorder != "little":
        values.byteswap()
    return channels, rate, values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--tolerance", type=float, default=1e-5)
    parser.add_argument("--at-least", type=float, default=None)
    parser.add_argument("--label", default="")
    args = parser.parse_args()
    label = (args.label + ": ") if args.label else ""

    try:
        ca, ra, va = read_float_wav(args.a)
        cb, rb, vb = read_float_wav(args.b)
    except (OSError, ValueError) as e:
        print(f"{label}FAIL {e}")
        return 1

    if (ca, ra, len(va)) != (cb, rb, len(vb)):
        print(f"{label}FAIL layouts differ: {ca} ch {ra} Hz {len(va) // max(ca, 1)} frames"
              f" vs {cb} ch {rb} Hz {len(vb) // max(cb, 1)} frames")
        return 1

    worst, where, peak_a, peak_b = 0.0, 0, 0.0, 0.0
    for i, (x, y) in enumerate(zip(va, vb)):
        if not (math.isfinite(x) and math.isfinite(y)):
            print(f"{label}FAIL non-finite sample at frame {i // ca}, channel {i % ca}")
            return 1
        d = abs(x - y)
        if d > worst:
            worst, where = d, i
        peak_a = max(peak_a, abs(x))
        peak_b = max(peak_b, abs(y))

    frames = len(va) // ca
    if args.at_least is not None:
        differ = worst >= args.at_least
        print(f"{label}{'ok' if differ else 'FAIL'} max |diff| {worst:.3e}, must be at least {args.at_least:g}")
        return 0 if differ else 1

    verdict = "ok" if worst <= args.tolerance else "FAIL"
    print(f"{label}{verdict} max |diff| {worst:.3e} (frame {where // ca}, channel {where % ca}; "
          f"{frames} frames x {ca} ch; peaks {peak_a:.4f} / {peak_b:.4f})")
    if worst > args.tolerance:
        return 1
    if peak_a < 1e-3 and peak_b < 1e-3:
        print(f"{label}FAIL both renders are silent")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
