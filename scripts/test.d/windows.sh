#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW and compared under wine with the
# Linux build that scripts/test.sh has just made (scripts/ci-windows.sh).
# Runs in CI; elsewhere only with VORLANE_CHECK_WINDOWS=1, since a first run
# installs the toolchain and wine and cross-builds for several minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${CI:-}" != true ] && [ "${VORLANE_CHECK_WINDOWS:-0}" != 1 ]; then
  echo "windows: skipped outside CI (VORLANE_CHECK_WINDOWS=1 runs it)"
  exit 0
fi
bash scripts/ci-windows.sh build build-win
