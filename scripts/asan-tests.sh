#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the test suite (the ThreadSanitizer stress test has its own script). Fails on
# any sanitizer report. The first build takes a while: JUCE is compiled again.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"

build="${VORLANE_ASAN_BUILD_DIR:-build-asan}"
configure asan "$build"
build_targets "$build"

export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
(cd "$build" && ctest --output-on-failure -j"$JOBS" -E stress)
