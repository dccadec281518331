#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# for every reader of outside documents and audio files, runs the suites that read
# such documents under the same sanitizers, then fuzzes each target for a bounded time.
# Fails on any crash, hang (an input running longer than 10 s), sanitizer report
# or broken invariant; libFuzzer leaves the input in build-fuzz/artifacts/.
#
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET]        (default 30)
#   VORLANE_FUZZ_BUILD_DIR   build folder (default build-fuzz)
#   VORLANE_FUZZ_SKIP_TESTS=1  fuzz only
# A long run, e.g. four hours per target:   scripts/fuzz.sh 14400
# The corpus grows in BUILD/corpus/<target>; the seeds are tests/fuzz/corpus/<target>.
#   VORLANE_FUZZ_SEED        libFuzzer's random seed (default 1, so a CI run repeats
#                            the same search; 0 picks a new one for exploratory runs)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build="${VORLANE_FUZZ_BUILD_DIR:-build-fuzz}"
export CCACHE_BASEDIR="$PWD"

t0=$SECONDS
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVORLANE_SANITIZE=fuzz -DVORLANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
targets=(vorlane-fuzz-statedocument vorlane-fuzz-presetfile vorlane-fuzz-mapfile vorlane-fuzz-preferences
         vorlane-fuzz-audiofile)
if [ "${VORLANE_FUZZ_SKIP_TESTS:-0}" != 1 ]; then
    targets+=(vorlane-state-tests vorlane-state-alloc-tests)
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
echo "fuzz: build took $((SECONDS - t0)) s"

export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1"

if [ "${VORLANE_FUZZ_SKIP_TESTS:-0}" != 1 ]; then
    t0=$SECONDS
    (cd "$build" && ctest --output-on-failure -j"$(nproc)" -L state -LE host -E stress)
    echo "fuzz: state suites under ASan/UBSan took $((SECONDS - t0)) s"
fi

# A private home for the targets: the plug-in creates its folders there.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$build/artifacts"

for name in statedocument:state presetfile:preset mapfile:map preferences:preferences audiofile:audio; do
    target="${name%%:*}"
    seeds="tests/fuzz/corpus/${name##*:}"
    corpus="$build/corpus/${name##*:}"
    mkdir -p "$corpus"
    log="$build/fuzz-$target.log"
    echo "== fuzzing $target for $seconds s"
    if ! HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        "$build/fuzz/vorlane-fuzz-$target" "$corpus" "$seeds" \
        -max_total_time="$seconds" -seed="${VORLANE_FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 > "$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz: $target FAILED; the input is in $build/artifacts/" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units)' "$log" | tail -n 2
done
echo "fuzz: all targets clean"
