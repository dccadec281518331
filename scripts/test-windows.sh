#!/usr/bin/env bash
# Holds the Windows build to the Linux build's tests, under wine on a virtual
# X server (wine's X11 driver), in a fresh wine prefix:
#
#  1. the suites: core, state (presets, program change, preferences, map
#     files, hostile documents, allocation, stress), host state through the
#     Windows VST3, the editor suite and the CLAP host test on the Windows
#     .clap (against the Windows VST3), cross-built with the MinGW toolchain
#     and run by ctest. They share the prefix's %APPDATA%, so they run one
#     after another; each test empties Halvern_Audio there first.
#  2. the editor picture: the Windows editor shown in a real window as in the
#     documentation picture, photographed from the X server (ImageMagick's
#     import) and compared with the Linux editor's picture rendered from the
#     same sources by LINUX_BUILD_DIR's editor tests (scripts/compare_pictures.py).
#
# usage: scripts/test-windows.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
#        (defaults: build, build-win)
# Needs the cross build configured by scripts/build-windows.sh. Work files and
# the pictures go to WINDOWS_BUILD_DIR/wine-tests.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
# Room for the editor at 1400 x 800, the size of the documentation picture.
SCREEN=1600x1000x24

if [ "${1:-}" != --on-display ]; then
  LINUX_BUILD="$(realpath -m "${1:-$ROOT/build}")"
  WIN_BUILD="$(realpath -m "${2:-$ROOT/build-win}")"
  WORK="$WIN_BUILD/wine-tests"
  TARGETS=(vorlane-core-tests vorlane-state-tests vorlane-state-alloc-tests vorlane-state-stress
           vorlane-host-state-tests vorlane-editor-tests vorlane-clap-tests)
  [ -f "$WIN_BUILD/gtest/lib/cmake/GTest/GTestConfig.cmake" ] && [ -f "$WIN_BUILD/CTestTestfile.cmake" ] ||
    { log "no Windows test build in $WIN_BUILD (scripts/build-windows.sh makes it)" >&2; exit 2; }
  t0=$SECONDS
  build_targets "$WIN_BUILD" "${TARGETS[@]}"
  log "test programs built in $((SECONDS - t0)) s"

  linux_editor_tests="$LINUX_BUILD/tests/editor/vorlane-editor-tests"
  [ -x "$linux_editor_tests" ] || { log "missing $linux_editor_tests (the Linux build)" >&2; exit 2; }
  command -v wine >/dev/null || { log "wine is not installed (scripts/setup-windows.sh)" >&2; exit 2; }

  rm -rf "$WORK"
  mkdir -p "$WORK/linux-home" "$WORK/linux" "$WORK/handshake"

  # The Linux picture, made as docs/editor.png is, into the work folder.
  t0=$SECONDS
  (unset XDG_CONFIG_HOME
   export HOME="$WORK/linux-home" VORLANE_WRITE_DOCS=1 VORLANE_PICTURE_DIR="$WORK/linux"
   on_virtual_display "$SCREEN" "$linux_editor_tests" --gtest_filter='*DocumentationPictures') >"$WORK/linux-picture.log" 2>&1 ||
    { cat "$WORK/linux-picture.log" >&2; die "the Linux picture failed"; }
  log "Linux picture rendered in $((SECONDS - t0)) s"

  # The rest runs on a virtual display of its own; set -e passes its failure on.
  on_virtual_display "$SCREEN" bash "$0" --on-display "$LINUX_BUILD" "$WIN_BUILD"
  exit 0
fi

# -- on the virtual display ---------------------------------------------------
# A fresh wine prefix. The tests refuse to run in a profile that does not call
# itself throwaway.
LINUX_BUILD="$2"
WIN_BUILD="$3"
WORK="$WIN_BUILD/wine-tests"
export VORLANE_TEST_THROWAWAY_PROFILE=1
on_exit 'wineserver -k >/dev/null 2>&1'
fresh_wine_prefix "$WIN_BUILD/wineprefix-tests"

status=0

# -- 1. the suites -------------------------------------------------------------
t0=$SECONDS
if ! ctest --test-dir "$WIN_BUILD" --output-on-failure -j1; then
  status=1
fi
log "suites took $((SECONDS - t0)) s"

# -- 2. the editor picture -----------------------------------------------------
t0=$SECONDS
handshake="$WORK/handshake"
VORLANE_SCREENSHOT_DIR="Z:${handshake//\//\\}" wine "$WIN_BUILD/tests/editor/vorlane-editor-tests.exe" \
  --gtest_filter='*HoldsThePictureOnScreenForAScreenshot' >"$WORK/windows-picture.log" 2>&1 &
editor=$!

picture_ok=0
for _ in $(seq 1 1200); do
  [ -f "$handshake/ready" ] && break
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
if [ -f "$handshake/ready" ]; then
  tr -d '\r' <"$handshake/ready" >"$WORK/areas.txt"
  read -r _ x y w h <"$WORK/areas.txt"
  if import -window root -crop "${w}x${h}+${x}+${y}" +repage "$WORK/windows-editor.png"; then
    picture_ok=1
  fi
  touch "$handshake/taken"
else
  log "the Windows editor never said it had painted" >&2
fi
wait "$editor" || { picture_ok=0; log "the Windows editor program failed:" >&2; }
[ "$picture_ok" = 1 ] || { cat "$WORK/windows-picture.log" >&2; status=1; }

if [ "$picture_ok" = 1 ]; then
  # Both draw with JUCE's software renderer: outside the text the pictures
  # are bit-identical today; the margins are for anti-aliasing alone.
  python3 "$ROOT/scripts/compare_pictures.py" --diff "$WORK/difference.png" --texts "$WORK/areas.txt" \
    --threshold 40 --max-share 0.002 --max-tile-share 0.25 --text-scale-min 0.80 --text-scale-max 1.05 \
    "$WORK/linux/editor.png" "$WORK/windows-editor.png" || status=1
fi
log "editor picture took $((SECONDS - t0)) s (pictures in $WORK)"

exit "$status"
