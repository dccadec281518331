#!/usr/bin/env bash
# The LV2 and the VST3 in a real Linux DAW (headless Ardour; installed if
# missing): values after insertion, setting and reopening, and the bounces.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/check-ardour.sh build
