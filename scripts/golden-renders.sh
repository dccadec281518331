#!/usr/bin/env bash
# Makes the full reference renders of the golden-render test with the
# reference build: the commit tagged sound-reference-1.5.0 (the release DSP
# with the test's case table), built in a temporary worktree. The repository
# keeps only a compact form of them (tests/golden/renders.tar.xz).
#
# usage: scripts/golden-renders.sh [OUT_DIR]      (default: build/golden-full)
# then:  VORLANE_GOLDEN_FULL=OUT_DIR build/tests/golden/vorlane-golden-tests
#        compares every sample. The renders are deterministic: the same
#        commit gives the same bits on every run.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
TAG="${VORLANE_SOUND_REFERENCE:-sound-reference-1.5.0}"
OUT="$(realpath -m "${1:-$ROOT/build/golden-full}")"
WORK="$(mktemp -d)"
remove_on_exit "$WORK"
on_exit "$(printf 'git -C %q worktree remove --force %q >/dev/null 2>&1' "$ROOT" "$WORK/src")"

git -C "$ROOT" worktree add --detach "$WORK/src" "$TAG" >/dev/null
export CCACHE_BASEDIR="$WORK/src"
cmake -S "$WORK/src" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DVORLANE_BUILD_BENCH=OFF >/dev/null
nice cmake --build "$WORK/build" -j"$JOBS" --target vorlane-golden-tests >/dev/null
mkdir -p "$WORK/home" "$OUT"
HOME="$WORK/home" VORLANE_GOLDEN_WRITE="$OUT" "$WORK/build/tests/golden/vorlane-golden-tests" >/dev/null
log "$(ls "$OUT"/*.f32 | wc -l) full renders of $TAG in $OUT"
