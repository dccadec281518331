#!/usr/bin/env bash
# The format owner's VST3 validator (normal and extensive) and pluginval at
# strictness 10 with the editor (on a virtual display) on the Linux VST3, or
# the validator's MinGW build under wine on the Windows VST3. Fails on any
# failed test.
#
# The tools are not part of the project and not installed by its scripts:
#   VORLANE_VST3_VALIDATOR      Steinberg's validator (Linux)
#   VORLANE_VST3_VALIDATOR_EXE  the same for Windows, run under wine
#   VORLANE_PLUGINVAL           pluginval (Linux)
# each defaulting to ../shared/tools beside the repository. A tool that is not
# there is skipped with a message saying so.
#
# usage: scripts/conformance.sh [linux|windows] [BUILD_DIR]
#        (defaults: linux, and build or build-win)
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
platform="${1:-linux}"
case "$platform" in
    linux) BUILD="$(realpath -m "${2:-$ROOT/build}")" ;;
    windows) BUILD="$(realpath -m "${2:-$ROOT/build-win}")" ;;
    *) die "usage: $0 [linux|windows] [BUILD_DIR]" ;;
esac
tools="$(realpath -m "$ROOT/../shared/tools")"
validator="${VORLANE_VST3_VALIDATOR:-$tools/vst3-validator}"
validator_exe="${VORLANE_VST3_VALIDATOR_EXE:-$tools/vst3-validator.exe}"
pluginval="${VORLANE_PLUGINVAL:-$tools/pluginval}"
bundle="$BUILD/Vorlane_artefacts/Release/VST3/Vorlane.vst3"

work="$(mktemp -d)"
remove_on_exit "$work"
# The plug-in writes its presets and preferences into a home of its own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

# Runs the validator (a command line ending in the bundle) and checks its summary:
# every test passed, none failed.
validate() { # LABEL COMMAND...
    local label="$1" out="$work/validator.log" status=0
    shift
    "$@" > "$out" 2>&1 || status=$?
    local passed failed
    passed="$(grep -oE 'Result: [0-9]+ tests passed' "$out" | grep -oE '[0-9]+' || true)"
    failed="$(grep -oE '[0-9]+ tests failed' "$out" | grep -oE '[0-9]+' | tail -n 1 || true)"
    if [ "$status" -ne 0 ] || [ -z "$passed" ] || [ "${failed:-0}" != 0 ]; then
        grep -E 'ERROR|Failed|failed' "$out" | head -n 40 >&2 || cat "$out" >&2
        die "$label: the VST3 validator failed (exit $status, ${passed:-no} passed, ${failed:-?} failed)"
    fi
    log "$label: $passed tests passed, 0 failed"
}

[ -d "$bundle" ] || die "no VST3 at $bundle (build it first)"

if [ "$platform" = windows ]; then
    if [ ! -f "$validator_exe" ]; then
        log "skipped: the validator's Windows build not found at $validator_exe (set VORLANE_VST3_VALIDATOR_EXE)"
        exit 0
    fi
    fresh_wine_prefix "$work/wine"
    cp "$validator_exe" "$work/validator.exe"
    validate "validator under wine" wine "$work/validator.exe" "Z:$bundle"
    validate "validator under wine, extensive" wine "$work/validator.exe" -e "Z:$bundle"
    wineserver -k || true
    exit 0
fi

if [ -x "$validator" ]; then
    validate "validator" "$validator" "$bundle"
    validate "validator, extensive" "$validator" -e "$bundle"
else
    log "skipped: Steinberg's VST3 validator not found at $validator (set VORLANE_VST3_VALIDATOR)"
fi

if [ -x "$pluginval" ]; then
    # A fixed seed, so that the fuzzed parameter values are the same on every run.
    out="$work/pluginval.log"
    if ! on_virtual_display 1280x1024x24 "$pluginval" --strictness-level 10 --random-seed 1 \
            --timeout-ms 120000 --validate "$bundle" > "$out" 2>&1; then
        grep -nE 'FAILED|\*\*\*|!!!' "$out" | head -n 40 >&2 || true
        tail -n 30 "$out" >&2
        die "pluginval at strictness 10 failed (log above)"
    fi
    grep -q 'SUCCESS' "$out" || die "pluginval did not report success"
    log "pluginval: strictness 10 with the editor passed"
else
    log "skipped: pluginval not found at $pluginval (set VORLANE_PLUGINVAL)"
fi
