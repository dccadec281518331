#!/bin/sh
# Debian's own LV2 tools on the built bundle, as a user runs them: lv2bench runs the
# plug-in, lv2apply (no features at all, audio and control ports only) and lv2file
# render a file through it, and the renders differ from the input; lv2file's renders
# with port values (-p) and with a factory preset (-P) equal the renderer's LV2 renders
# of the same values and input, sample for sample.
#
# usage: lv2-tools.sh BUNDLE_PARENT PLUGIN_URI COMPARE_WAVS VORLANE_RENDER
set -eu
parent="$1" uri="$2" compare="$3" render="$4"

for tool in lv2bench lv2apply lv2file; do
    command -v "$tool" >/dev/null || { echo "lv2-tools: $tool is not installed (scripts/setup.sh)"; exit 77; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LV2_PATH="$parent" HOME="$work/home"
# The renderer (JUCE's LV2 hosting) looks in ~/.lv2.
mkdir -p "$HOME/.lv2"
ln -s "$(cd "$parent" && pwd)"/*.lv2 "$HOME/.lv2/"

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
# The same values through lv2file and the renderer (which starts from the plug-in's
# start-up sound as lv2file starts the ports from the bundle's defaults): choices and
# switches by their numbers, as ports hold them.
set -- filter_cutoff:900 drive:60 shape:35 lfo_wave:1 lfo_sync:0 lfo_rate:3 filter_cutoff_mod_depth:70 filter_post:1 out_gain:-3
ports="" sets=""
for value in "$@"; do
    ports="$ports -p $value"
    sets="$sets --set ${value%%:*}=${value#*:}"
done
lv2file -b 512 $ports -i "$work/in.wav" -o "$work/ports.wav" "$uri"
python3 "$compare" --at-least 0.01 --label "lv2file -p against no values" "$work/file.wav" "$work/ports.wav"
"$render" --quiet --lv2 "$uri" --no-preroll --tail 0 $sets --in "$work/in.wav" --out "$work/ports-render.wav"
python3 "$compare" --tolerance 0 --label "lv2file -p against vorlane-render --set" "$work/ports.wav" "$work/ports-render.wav"

# A factory preset with a tempo-synced LFO and the filter after the distortion.
preset="Drive into Sweep"
lv2file -b 512 -P "$preset" -i "$work/in.wav" -o "$work/preset.wav" "$uri"
python3 "$compare" --at-least 0.01 --label "lv2file -P against no preset" "$work/file.wav" "$work/preset.wav"
"$render" --quiet --lv2 "$uri" --no-preroll --tail 0 --preset "$preset" --in "$work/in.wav" --out "$work/preset-render.wav"
python3 "$compare" --tolerance 0 --label "lv2file -P against vorlane-render --preset" "$work/preset.wav" "$work/preset-render.wav"
echo "lv2-tools: lv2bench, lv2apply and lv2file ran the plug-in; lv2file's renders equal the renderer's"
