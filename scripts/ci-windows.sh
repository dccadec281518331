#!/usr/bin/env bash
# The Windows part of CI: toolchain and MinGW libraries, the cross build with
# its self-containedness checks, the wine comparison against the Linux build in
# LINUX_BUILD_DIR (its renderer is built there first if missing), Steinberg's
# VST3 validator on the Windows VST3 (scripts/conformance.sh), then the
# Windows test suites and the editor picture under wine (scripts/test-windows.sh).
#
# usage: scripts/ci-windows.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
#        (defaults: build, build-win)
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
LINUX_BUILD="$(realpath -m "${1:-$ROOT/build}")"
WIN_BUILD="$(realpath -m "${2:-$ROOT/build-win}")"
start=$SECONDS

step setup bash "$ROOT/scripts/setup-windows.sh" "$WIN_BUILD"
step "cross build" env VORLANE_SKIP_SETUP=1 bash "$ROOT/scripts/build-windows.sh" "$WIN_BUILD"
if [ ! -x "$LINUX_BUILD/bin/vorlane-render" ]; then
  step "linux renderer" build_targets "$LINUX_BUILD" vorlane-render
fi
step "wine check" bash "$ROOT/scripts/check-windows.sh" "$LINUX_BUILD" "$WIN_BUILD"
step "validator under wine" bash "$ROOT/scripts/conformance.sh" windows "$WIN_BUILD"
if [ ! -x "$LINUX_BUILD/tests/editor/vorlane-editor-tests" ]; then
  step "linux editor tests" build_targets "$LINUX_BUILD" vorlane-editor-tests
fi
step "wine tests" bash "$ROOT/scripts/test-windows.sh" "$LINUX_BUILD" "$WIN_BUILD"
echo "== $SCRIPT_NAME: total $((SECONDS - start)) s"
