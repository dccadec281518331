#!/usr/bin/env bash
# Cross-builds the 64-bit Windows VST3, the CLAP and the Windows renderer with
# Debian's mingw-w64, then checks that the DLLs are self-contained.
#
# usage: scripts/build-windows.sh [BUILD_DIR]      (default: build-win)
# Produces BUILD_DIR/Vorlane_artefacts/Release/VST3/Vorlane.vst3 (the bundle,
# Contents/x86_64-win/Vorlane.vst3 inside), BUILD_DIR/Vorlane_artefacts/Release/CLAP/Vorlane.clap
# and BUILD_DIR/bin/vorlane-render.exe.
# The Windows test programs are configured too; scripts/test-windows.sh builds
# and runs them.
# Installs the toolchain and builds the MinGW libraries first if needed
# (scripts/setup-windows.sh); set VORLANE_SKIP_SETUP=1 to skip that step.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
BUILD_DIR="$(realpath -m "${1:-$ROOT/build-win}")"
HOST=x86_64-w64-mingw32

if [ "${VORLANE_SKIP_SETUP:-0}" != 1 ]; then
  bash "$ROOT/scripts/setup-windows.sh" "$BUILD_DIR"
fi

# The test programs need the MinGW GoogleTest that setup-windows.sh builds.
GTEST_DIR="$BUILD_DIR/gtest/lib/cmake/GTest"
if [ -f "$GTEST_DIR/GTestConfig.cmake" ]; then TESTS=ON; else TESTS=OFF; fi

t0=$SECONDS
configure mingw "$BUILD_DIR" -DVORLANE_MINGW_PREFIX="$BUILD_DIR/deps" \
  -DVORLANE_BUILD_TESTS="$TESTS" -DVORLANE_BUILD_WINDOWS_TESTS="$TESTS" -DGTest_DIR="$GTEST_DIR"
build_targets "$BUILD_DIR" Vorlane_VST3 Vorlane_CLAP vorlane-render
log "build took $((SECONDS - t0)) s"

BUNDLE="$BUILD_DIR/Vorlane_artefacts/Release/VST3/Vorlane.vst3"
DLL="$BUNDLE/Contents/x86_64-win/Vorlane.vst3"
CLAP="$BUILD_DIR/Vorlane_artefacts/Release/CLAP/Vorlane.clap"
EXE="$BUILD_DIR/bin/vorlane-render.exe"

# -- self-containedness -------------------------------------------------------
# Windows' own libraries only: no MinGW runtime (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1) and no zlib1/libpng/libjpeg DLLs beside the plug-in.
SYSTEM_DLLS=" advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32
  kernel32 msvcrt ole32 oleaut32 opengl32 rpcrt4 secur32 setupapi shell32 shlwapi user32
  userenv uxtheme version winhttp wininet winmm winspool.drv ws2_32 wsock32 ucrtbase "
SYSTEM_DLLS=" $(echo $SYSTEM_DLLS) "

status=0
check_binary() {
  local file="$1"; shift
  [ -f "$file" ] || { log "missing $file" >&2; status=1; return; }
  local dump imports bad=()
  dump="$("$HOST-objdump" -p "$file")"
  imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)"
  for dll in $imports; do
    local base="${dll%.dll}"
    case "$base" in api-ms-win-*) continue ;; esac
    [[ "$SYSTEM_DLLS" == *" $base "* ]] || bad+=("$dll")
  done
  log "$(basename "$file") imports: $(echo $imports)"
  if [ "${#bad[@]}" -gt 0 ]; then
    log "FAIL: $file needs non-system DLLs: ${bad[*]}" >&2
    status=1
  fi
  for symbol in "$@"; do
    if ! grep -Eq "^[[:space:]]*\[[[:space:]]*[0-9]+\] $symbol\$" <<<"$dump"; then
      log "FAIL: $file does not export $symbol" >&2
      status=1
    fi
  done
}

check_binary "$DLL" GetPluginFactory InitDll ExitDll
check_binary "$CLAP" clap_entry
check_binary "$EXE"
[ "$status" -eq 0 ] || exit "$status"

log "bundle   $BUNDLE"
log "clap     $CLAP"
log "renderer $EXE"
