#!/usr/bin/env bash
# The renderer's figures quoted in the README, measured on the Release build:
#   memory  peak resident memory (/usr/bin/time -v) rendering one hour of 96 kHz
#           stereo 24-bit WAV (about 2 GB in, 2 GB out, in a temporary folder)
#   speed   a batch of 400 one-second files rendered with --jobs 1 and --jobs 2,
#           alternately, five times each; the fastest run of each is compared
# Other work on the machine distorts the speed-up: the load average is printed
# with each figure.
# usage: scripts/render-measure.sh [memory|speed|all]     (default all)
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"

what="${1:-all}"
render=(build/bin/vorlane-render --plugin build/Vorlane_artefacts/Release/VST3/Vorlane.vst3 --quiet
        --set drive=60 --set filter_cutoff=900 --set filter_resonance=60)
work="$(mktemp -d)"
remove_on_exit "$work"

# A WAV of 16 or 24-bit stereo: SECONDS of a decaying chord, the first 10 s
# repeated for longer files.
make_wav() { # FILE RATE BITS SECONDS
    python3 - "$@" <<'PY'
import math, struct, sys
path, rate, bits, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
width = bits // 8
frames = int(rate * min(seconds, 10.0))
scale = 2 ** (bits - 1) - 1
block = bytearray()
for i in range(frames):
    env = math.exp(-3.0 * (i % rate) / rate)
    for c in range(2):
        v = int(0.3 * env * math.sin(2 * math.pi * (110 + 55 * c) * i / rate) * scale)
        block += struct.pack('<i', v)[:width]
repeats = max(1, round(seconds / 10.0)) if seconds > 10 else 1
data = len(block) * repeats
with open(path, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + data) + b'WAVE')
    f.write(b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 2, rate, rate * 2 * width, 2 * width, bits))
    f.write(b'data' + struct.pack('<I', data))
    for _ in range(repeats):
        f.write(block)
PY
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

if [ "$what" = memory ] || [ "$what" = all ]; then
    make_wav "$work/hour.wav" 96000 24 3600
    /usr/bin/time -v "${render[@]}" --in "$work/hour.wav" --out "$work/wet.wav" --tail 0 2> "$work/time.txt"
    echo "memory: one hour at 96 kHz, 24-bit stereo: peak resident" \
         "$(awk '/Maximum resident/ { printf "%.1f MB", $6 / 1024 }' "$work/time.txt")," \
         "$(awk -F': ' '/Elapsed/ { print $2 }' "$work/time.txt") wall (load $(load))"
    rm -f "$work/hour.wav" "$work/wet.wav"
fi

if [ "$what" = speed ] || [ "$what" = all ]; then
    mkdir -p "$work/lib"
    make_wav "$work/lib/hit000.wav" 48000 16 1
    for k in $(seq 1 399); do cp "$work/lib/hit000.wav" "$work/lib/hit$(printf %03d "$k").wav"; done
    best=(0 999999999 999999999) # milliseconds, by --jobs
    for _ in 1 2 3 4 5; do
        for jobs in 1 2; do
            rm -rf "$work/out"
            t0=$(date +%s%N)
            "${render[@]}" --in "$work/lib" --out "$work/out" --jobs "$jobs"
            ms=$(( ($(date +%s%N) - t0) / 1000000 ))
            echo "speed: --jobs $jobs: $ms ms (load $(load))"
            if (( ms < best[jobs] )); then best[jobs]=$ms; fi
        done
    done
    echo "speed: 400 one-second files, fastest of 5: --jobs 1 ${best[1]} ms, --jobs 2 ${best[2]} ms:" \
         "$(awk -v a="${best[1]}" -v b="${best[2]}" 'BEGIN { printf "%.2f", a / b }') times as fast ($(nproc) cores)"
fi
