#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW, compared under wine with the
# Linux build that scripts/test.sh has just made, and its own test suites and
# editor picture run under wine (scripts/ci-windows.sh).
# A first run installs the toolchain and wine and cross-builds for several
# minutes; VORLANE_CHECK_WINDOWS=0 skips it for quick local runs.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${VORLANE_CHECK_WINDOWS:-1}" = 0 ]; then
  echo "windows: skipped (VORLANE_CHECK_WINDOWS=0)"
  exit 0
fi
bash scripts/ci-windows.sh build build-win
