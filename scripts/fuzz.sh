#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# for every reader of outside documents and audio files, runs the suites that read
# such documents and the editor's suite under the same sanitizers, then fuzzes each
# target for a bounded time.
# Fails on any crash, hang (an input running longer than its time-out), sanitizer report
# or broken invariant; libFuzzer leaves the input in build-fuzz/artifacts/.
#
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET]        (default 30)
#   VORLANE_FUZZ_BUILD_DIR   build folder (default build-fuzz)
#   VORLANE_FUZZ_SKIP_TESTS=1  fuzz only
# A long run, e.g. four hours per target:   scripts/fuzz.sh 14400
#   Runs of 600 s or more per target are long runs: inputs grow up to each reader's
#   size limit and an input taking longer than 2 s is a finding (slowness counts);
#   shorter runs (CI) keep inputs to 64 kB and the 10 s time-out.
# The corpus grows in BUILD/corpus/<target>; the seeds are tests/fuzz/corpus/<target>.
#   VORLANE_FUZZ_SEED        libFuzzer's random seed (default 1, so a CI run repeats
#                            the same search; 0 picks a new one for exploratory runs)
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"

seconds="${1:-30}"
build="${VORLANE_FUZZ_BUILD_DIR:-build-fuzz}"

t0=$SECONDS
configure fuzz "$build"
targets=(vorlane-fuzz-statedocument vorlane-fuzz-presetfile vorlane-fuzz-mapfile vorlane-fuzz-preferences
         vorlane-fuzz-lv2state vorlane-fuzz-clapstate vorlane-fuzz-audiofile)
if [ "${VORLANE_FUZZ_SKIP_TESTS:-0}" != 1 ]; then
    targets+=(vorlane-state-tests vorlane-state-alloc-tests vorlane-editor-tests)
fi
# The LV2 bundle's metadata is written at build time by running the (sanitized)
# plug-in itself; leaks reported at its exit must not fail the build.
ASAN_OPTIONS="detect_leaks=0" build_targets "$build" "${targets[@]}"
log "build took $((SECONDS - t0)) s"

export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1"

if [ "${VORLANE_FUZZ_SKIP_TESTS:-0}" != 1 ]; then
    t0=$SECONDS
    (cd "$build" && ctest --output-on-failure -j"$JOBS" -L state -LE host -E stress)
    log "state suites under ASan/UBSan took $((SECONDS - t0)) s"
    # The editor too: windows opened and closed, focus, typed values.
    t0=$SECONDS
    (cd "$build" && ctest --output-on-failure -R '^editor\.gui$')
    log "editor suite under ASan/UBSan took $((SECONDS - t0)) s"
fi

# A private home for the targets: the plug-in creates its folders there.
home="$(mktemp -d)"
remove_on_exit "$home"
mkdir -p "$build/artifacts"

# target:corpus:size limit of what it reads (see Source/DocumentLimits.h and
# hlvnlib/CCMapper.h; an LV2 session holds the state document in base64; a CLAP
# state is the document itself after two bytes choosing the stream's steps; audio
# files have no limit, long runs take them up to 1 MB).
for name in statedocument:state:262144 presetfile:preset:262144 mapfile:map:65536 preferences:preferences:65536 \
            lv2state:lv2state:524288 clapstate:clapstate:262146 audiofile:audio:1048576; do
    target="${name%%:*}"
    rest="${name#*:}"
    seeds="tests/fuzz/corpus/${rest%%:*}"
    corpus="$build/corpus/${rest%%:*}"
    if [ "$seconds" -ge 600 ]; then
        limits=(-timeout=2 -max_len="${rest##*:}")
    else
        limits=(-timeout=10 -max_len=65536)
    fi
    mkdir -p "$corpus"
    log="$build/fuzz-$target.log"
    echo "== fuzzing $target for $seconds s"
    if ! HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        "$build/fuzz/vorlane-fuzz-$target" "$corpus" "$seeds" \
        -max_total_time="$seconds" -seed="${VORLANE_FUZZ_SEED:-1}" "${limits[@]}" -rss_limit_mb=4096 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 > "$log" 2>&1; then
        tail -n 60 "$log"
        die "$target FAILED; the input is in $build/artifacts/"
    fi
    grep -E '^(Done|stat::number_of_executed_units)' "$log" | tail -n 2
done
log "all targets clean"
