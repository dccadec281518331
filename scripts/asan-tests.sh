#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the test suite (the ThreadSanitizer stress test has its own script). Fails on
# any sanitizer report. The first build takes a while: JUCE is compiled again.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VORLANE_ASAN_BUILD_DIR:-build-asan}"
export CCACHE_BASEDIR="$PWD"
cmake --preset asan -B "$build" > /dev/null
cmake --build "$build" -j"$(nproc)"

export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" -E stress)
