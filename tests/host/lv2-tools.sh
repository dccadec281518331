#!/bin/sh
# Debian's own LV2 tools on the built bundle, as a user runs them: lv2bench runs the
# plug-in, lv2apply (no features at all, audio and control ports only) and lv2file
# render a file through it, and the renders differ from the input.
#
# usage: lv2-tools.sh BUNDLE_PARENT PLUGIN_URI COMPARE_WAVS
set -eu
parent="$1" uri="$2" compare="$3"

for tool in lv2bench lv2apply lv2file; do
    command -v "$tool" >/dev/null || { echo "lv2-tools: $tool is not installed (scripts/setup.sh)"; exit 77; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LV2_PATH="$parent" HOME="$work/home"
mkdir -p "$HOME"

# One second of a stereo chord as 32-bit float.
python3 - "$work/in.wav" <<'EOF'
import math, struct, sys
n, rate = 48000, 48000
frames = b"".join(struct.pack("<ff", 0.4 * math.sin(2 * math.pi * 110 * i / rate), 0.4 * math.sin(2 * math.pi * 165 * i / rate))
                  for i in range(n))
fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(frames)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(frames)) + frames)
EOF

bench="$(lv2bench -n 24000 "$uri" 2>&1)"
echo "$bench"
case "$bench" in
    *"$uri"*) ;;
    *) echo "lv2-tools: lv2bench did not run the plug-in"; exit 1 ;;
esac
case "$bench" in
    *kip*|*equire*) echo "lv2-tools: lv2bench skipped the plug-in"; exit 1 ;;
esac

lv2apply -i "$work/in.wav" -o "$work/applied.wav" "$uri"
python3 "$compare" --at-least 0.01 --label lv2apply "$work/in.wav" "$work/applied.wav"

lv2file -i "$work/in.wav" -o "$work/file.wav" "$uri"
python3 "$compare" --at-least 0.01 --label lv2file "$work/in.wav" "$work/file.wav"
echo "lv2-tools: lv2bench, lv2apply and lv2file ran the plug-in"
