#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero on any failure. The steps, in order:
#
#   setup          the Debian packages (scripts/setup.sh), and qtractor, whose
#                  plug-in scanner is the real CLAP host of clap.qtractor_scan
#   build, ctest   the Release build and every suite
#   renderer       the demo through the freshly built VST3
#   conformance    Steinberg's VST3 validator (normal and extensive) and
#                  pluginval at strictness 10 with the editor, where the tools
#                  are present (scripts/conformance.sh says where it looks)
#   ardour         the LV2 and the VST3 in a real Linux DAW, headless Ardour
#                  (installed if missing): values after insertion, setting and
#                  reopening, and the bounces (scripts/check-ardour.sh)
#   fuzz           the readers of outside documents under ASan + UBSan, then
#                  each fuzz target for VORLANE_FUZZ_SECONDS (default 30) each
#   standalone ui  the standalone app in a real window, driven with real mouse
#                  events (scripts/check-standalone-ui.sh)
#   tsan stress    the state and MIDI threads under ThreadSanitizer: an audio
#                  thread, the message thread and a host thread at once
#   windows        the MinGW cross build, compared under wine with the Linux
#                  build made here, its own suites and editor picture, and the
#                  VST3 validator, under wine (scripts/ci-windows.sh); a first run installs the
#                  toolchain and wine and cross-builds for several minutes
#   packages       the release packages from the two builds, checked and installed
#                  (scripts/package.sh --check: under wine, unpacked, into a temporary
#                  home); about 70 s; needs the Windows build, so it goes with it
#
# VORLANE_CHECK_TSAN=0 and VORLANE_CHECK_WINDOWS=0 skip those steps for
# quick local runs.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"

# Runs the step unless its switch is 0: optional_step NAME SWITCH COMMAND...
optional_step() {
    if [ "${!2:-1}" = 0 ]; then
        echo "== test: $1 skipped ($2=0)"
    else
        step "$1" "${@:3}"
    fi
}

build_all() { configure release build; build_targets build; }
run_suites() { (cd build && ctest --output-on-failure -j"$JOBS"); }
render_demo() {
    build/bin/vorlane-render --plugin build/Vorlane_artefacts/Release/VST3/Vorlane.vst3 \
        --seconds 1 --out build/test-render.wav --set drive=50 > /dev/null
}

step setup $SUDO bash scripts/setup.sh
step "test hosts" install_missing_packages qtractor
step build build_all
step ctest run_suites
step renderer render_demo
step conformance bash scripts/conformance.sh linux build
step ardour bash scripts/check-ardour.sh build
step fuzz bash scripts/fuzz.sh "${VORLANE_FUZZ_SECONDS:-30}"
step "standalone ui" bash scripts/check-standalone-ui.sh
optional_step "tsan stress" VORLANE_CHECK_TSAN bash scripts/tsan-stress.sh
optional_step windows VORLANE_CHECK_WINDOWS bash scripts/ci-windows.sh build build-win
optional_step packages VORLANE_CHECK_WINDOWS bash scripts/package.sh --check build build-win
echo "All tests passed."
