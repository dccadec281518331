#!/usr/bin/env bash
# The Windows part of CI: toolchain and MinGW libraries, the cross build with
# its self-containedness checks, the wine comparison against the Linux build in
# LINUX_BUILD_DIR (its renderer is built there first if missing), then the
# Windows test suites and the editor picture under wine (scripts/test-windows.sh).
#
# usage: scripts/ci-windows.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
#        (defaults: build, build-win)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINUX_BUILD="$(realpath -m "${1:-$ROOT/build}")"
WIN_BUILD="$(realpath -m "${2:-$ROOT/build-win}")"
start=$SECONDS

step() {
  local name="$1" t0=$SECONDS; shift
  echo "== windows: $name"
  "$@"
  echo "== windows: $name took $((SECONDS - t0)) s"
}

step setup bash "$ROOT/scripts/setup-windows.sh" "$WIN_BUILD"
step "cross build" env VORLANE_SKIP_SETUP=1 bash "$ROOT/scripts/build-windows.sh" "$WIN_BUILD"
if [ ! -x "$LINUX_BUILD/bin/vorlane-render" ]; then
  step "linux renderer" cmake --build "$LINUX_BUILD" -j"${JOBS:-2}" --target vorlane-render
fi
step "wine check" bash "$ROOT/scripts/check-windows.sh" "$LINUX_BUILD" "$WIN_BUILD"
if [ ! -x "$LINUX_BUILD/tests/editor/vorlane-editor-tests" ]; then
  step "linux editor tests" cmake --build "$LINUX_BUILD" -j"${JOBS:-2}" --target vorlane-editor-tests
fi
step "wine tests" bash "$ROOT/scripts/test-windows.sh" "$LINUX_BUILD" "$WIN_BUILD"
echo "== windows: total $((SECONDS - start)) s"
