#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then bash scripts/setup.sh; else sudo bash scripts/setup.sh; fi

export CCACHE_BASEDIR="$PWD"
cmake --preset release
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")

# The renderer end to end: the demo through the freshly built VST3.
build/bin/vorlane-render --plugin build/Vorlane_artefacts/Release/VST3/Vorlane.vst3 \
    --seconds 1 --out build/test-render.wav --set drive=50 > /dev/null
for extra in scripts/test.d/*.sh; do
    [ -e "$extra" ] || continue
    echo "== $extra"
    bash "$extra"
done
echo "All tests passed."
