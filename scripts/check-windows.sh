#!/usr/bin/env bash
# Checks the Windows build against the Linux build: the Windows renderer runs
# the Windows VST3 under wine, the Linux renderer runs the Linux VST3, both on
# the same demo input with the same settings, and the outputs must agree to
# within 1e-5 sample by sample. A state saved by each build is restored into
# the other, and both must list the same parameters.
#
# usage: scripts/check-windows.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
#        (defaults: build, build-win)
# Needs wine (scripts/setup-windows.sh) and both builds; no display.
# An installed copy instead of the Windows build (scripts/package/check-install.sh):
# VORLANE_CHECK_WINEPREFIX (the prefix it is installed in, kept as it is),
# VORLANE_CHECK_WIN_RENDER and VORLANE_CHECK_WIN_BUNDLE (the installed renderer
# and bundle, as paths on this side) and VORLANE_CHECK_WORK (the folder for the
# renders).
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
LINUX_BUILD="$(realpath -m "${1:-$ROOT/build}")"
WIN_BUILD="$(realpath -m "${2:-$ROOT/build-win}")"
TOLERANCE=1e-5

LINUX_RENDER="$LINUX_BUILD/bin/vorlane-render"
LINUX_BUNDLE="$LINUX_BUILD/Vorlane_artefacts/Release/VST3/Vorlane.vst3"
WIN_RENDER="${VORLANE_CHECK_WIN_RENDER:-$WIN_BUILD/bin/vorlane-render.exe}"
WIN_BUNDLE="${VORLANE_CHECK_WIN_BUNDLE:-$WIN_BUILD/Vorlane_artefacts/Release/VST3/Vorlane.vst3}"

for f in "$LINUX_RENDER" "$LINUX_BUNDLE" "$WIN_RENDER" "$WIN_BUNDLE/Contents/x86_64-win/Vorlane.vst3"; do
  [ -e "$f" ] || { log "missing $f" >&2; exit 2; }
done

WORK="${VORLANE_CHECK_WORK:-$WIN_BUILD/wine-check}"
rm -rf "$WORK"
mkdir -p "$WORK/linux-home"

# A fresh wine with its null display driver, so no X server is needed.
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${VORLANE_CHECK_WINEPREFIX:-}" ]; then
  use_wine_prefix "$VORLANE_CHECK_WINEPREFIX"
else
  fresh_wine_prefix "$WIN_BUILD/wineprefix"
fi
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1

# The Linux renderer gets an empty home too, so that neither side starts from
# presets or preferences left by earlier runs.
linux() { (cd "$WORK" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$WORK/linux-home" "$LINUX_RENDER" --plugin "$LINUX_BUNDLE" "$@"); }
# JUCE 7.0.5's Windows hosting opens the DLL inside the bundle rather than the
# bundle folder (its folder scan finds that DLL the same way).
WIN_DLL="$WIN_BUNDLE/Contents/x86_64-win/Vorlane.vst3"
windows() { (cd "$WORK" && wine "$WIN_RENDER" --plugin "Z:${WIN_DLL//\//\\}" "$@"); }
# The same on the baseline SIMD path (the CPU's widest path is the default).
windows_sse2() { VORLANE_SIMD=sse2 windows "$@"; }

# A fixed length: an automatic tail could end a sample apart on two builds
# that agree within the tolerance but not to the bit.
COMMON=(--rate 48000 --block 512 --seconds 3 --tail 0)

# name | parameter settings (plain units), and renderer options written as
# --option=value. fold_feedback is chaotic: the sine fold with feedback turns a
# last-bit difference between the two builds into a full-scale one within a
# second, so it only passes when both compute the same bits. The last two run
# the distortion without feedback and at the higher oversampling factors.
CASES=(
  "filter_only|distortion_active=0 filter_cutoff=900 filter_resonance=65 lpf_gain=-3 bpf_gain=-9"
  "distortion_only|filter_active=0 drive=70 shape=35 feedback=30"
  "both_lfo|filter_cutoff=400 filter_resonance=40 filter_cutoff_mod_depth=80 lfo_rate=3.5 lfo_wave=4 drive=55 shape=60"
  "fold_feedback|filter_active=0 drive=70 shape=100 feedback=30"
  "post_routing|filter_post=1 filter_cutoff=1500 hpf_gain=-12 notch_gain=-6 filter_cutoff_mod_depth=50 lfo_high_rate_mode=1 lfo_high_rate=110 drive=60 feedback=20 dry_wet=70 out_gain=-3"
  "fold_no_feedback_4x|filter_cutoff=2500 filter_resonance=50 drive=90 shape=80 dry_wet=80 --quality=4"
  "fold_feedback_16x|filter_active=0 drive=70 shape=100 feedback=30 --render-quality=16"
)

passed=0
failed=0
compare() {  # label, A, B, options
  local label="$1" a="$2" b="$3"; shift 3
  python3 "$ROOT/scripts/compare_wavs.py" --label "$label" "$@" "$WORK/$a" "$WORK/$b"
}
run() {  # side, log name, renderer options
  local side="$1" log="$WORK/$2.log"; shift 2
  if ! "$side" "${COMMON[@]}" "$@" >"$log" 2>"${log%.log}.err"; then
    log "the $side render failed:" >&2
    cat "$log" "${log%.log}.err" >&2
    return 1
  fi
}
verdict() {
  if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

t0=$SECONDS
# The defaults, so that each case can show its settings took effect.
run linux linux-default --out linux-default.wav || true

for entry in "${CASES[@]}"; do
  name="${entry%%|*}"
  sets=()
  for s in ${entry#*|}; do
    if [[ "$s" == --* ]]; then sets+=("${s%%=*}" "${s#*=}"); else sets+=(--set "$s"); fi
  done
  # Every case saves its state; two of them feed the state cases below.
  ok=0
  run linux "linux-$name" "${sets[@]}" --out "linux-$name.wav" --save-state "linux-$name.state" &&
    run windows "win-$name" "${sets[@]}" --out "win-$name.wav" --save-state "win-$name.state" &&
    compare "$name" "linux-$name.wav" "win-$name.wav" --tolerance "$TOLERANCE" &&
    compare "  $name vs defaults (linux)" "linux-default.wav" "linux-$name.wav" --at-least 1e-2 || ok=1
  verdict "$ok"
done

# The Windows build on the baseline SIMD path sounds like the Linux build on
# this CPU's default one.
ok=0
run windows_sse2 win-sse2-fold_feedback --set filter_active=0 --set drive=70 --set shape=100 --set feedback=30 \
    --out win-sse2-fold_feedback.wav &&
  compare fold_feedback_windows_sse2 "linux-fold_feedback.wav" "win-sse2-fold_feedback.wav" --tolerance "$TOLERANCE" || ok=1
verdict "$ok"

# States cross over: each build restores the other's saved state with no
# --set of its own and must sound like the build that saved it.
ok=0
run linux linux-from-win-state --state win-both_lfo.state --out linux-from-win-state.wav &&
  compare state_windows_to_linux "win-both_lfo.wav" "linux-from-win-state.wav" --tolerance "$TOLERANCE" || ok=1
verdict "$ok"
ok=0
run windows win-from-linux-state --state linux-post_routing.state --out win-from-linux-state.wav &&
  compare state_linux_to_windows "linux-post_routing.wav" "win-from-linux-state.wav" --tolerance "$TOLERANCE" || ok=1
verdict "$ok"
# Both hosts see the same parameters: IDs, names and default value texts,
# the emulated MIDI controller parameters included.
ok=0
if run linux linux-list --list && run windows win-list --list; then
  tr -d '\r' <"$WORK/win-list.log" >"$WORK/win-list.txt"
  if diff -u "$WORK/linux-list.log" "$WORK/win-list.txt" >"$WORK/list.diff"; then
    echo "parameter_list: ok $(wc -l <"$WORK/linux-list.log") parameters with the same IDs, names and texts"
  else
    echo "parameter_list: FAIL the two builds list different parameters:"
    head -n 20 "$WORK/list.diff"
    ok=1
  fi
else
  ok=1
fi
verdict "$ok"
log "renders and comparisons took $((SECONDS - t0)) s"

wineserver -k >/dev/null 2>&1 || true
log "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
