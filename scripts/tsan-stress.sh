#!/usr/bin/env bash
# Builds the stress tests under ThreadSanitizer and runs them:
#  - the state/MIDI one: an audio thread (controllers, program changes), the
#    message thread (map edits, preset loads, the parameter container's timers)
#    and a host thread (state calls) at once;
#  - the CLAP one, the built Vorlane.clap in the tests' CLAP host on a virtual X
#    server: an audio thread (parameter events, controllers, program changes),
#    the main thread (the editor opened, sized, scaled and closed) and a host
#    thread (state saves and loads through short streams, values and texts).
# Exits non-zero on any ThreadSanitizer report or test failure.
#
#   VORLANE_STRESS_SECONDS  how long the threads run (default 10)
#   VORLANE_TSAN_BUILD_DIR  build folder (default build-tsan)
#
# The first build compiles JUCE again with the sanitizer (several minutes on
# two cores); later runs rebuild only what changed.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"

build="${VORLANE_TSAN_BUILD_DIR:-build-tsan}"
configure tsan "$build"
build_targets "$build" vorlane-state-stress vorlane-clap-stress

home="$(mktemp -d)"
remove_on_exit "$home"

HOME="$home" XDG_CONFIG_HOME="$home/.config" \
VORLANE_STRESS_SECONDS="${VORLANE_STRESS_SECONDS:-10}" \
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$build/tests/state/vorlane-state-stress"

HOME="$home" XDG_CONFIG_HOME="$home/.config" \
VORLANE_STRESS_SECONDS="${VORLANE_STRESS_SECONDS:-10}" \
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    on_virtual_display 1600x1000x24 "$build/tests/clap/vorlane-clap-stress"
