#!/usr/bin/env bash
# Vorlane in a real Linux DAW: Ardour 7, headless (its Lua session tool and the
# Dummy audio backend). Installs Ardour if it is missing.
#
#   1. A new session with two tracks: the LV2 on one, the VST3 on the other.
#      Right after insertion the host must show the plug-in's real values.
#   2. A short region is recorded from the Dummy backend's test signal and
#      copied to the second track.
#   3. Cutoff, Drive, Dry/Wet and the LFO's depth are set through the host on
#      both plug-ins; the session is saved and closed.
#   4. MIDI learn: the LV2's saved state gets a binding of Cutoff to CC 74 (as
#      if learned in its editor). A second Ardour process opens the session and
#      sends CC 74 to the LV2 (its editor closed, so the host cannot know), sets
#      the VST3's Cutoff to the same value through the host, saves and closes.
#   5. A third Ardour process reopens the session and reads every value back
#      through the host (LV2 in plain units, VST3 normalised; the LV2's Cutoff
#      still the host's 2810), saves once more (the LV2 must still hold the
#      learned cutoff), then bounces the region through each plug-in
#      (Track:bounce_range; Ardour's own export tool is not used, it can hang at
#      teardown): the LV2 must play the learned cutoff, as the VST3 does.
#   6. The two bounces must agree (to -80 dB, see below), and differ from the
#      dry region.
#   7. Ardour lists the LV2 bundle's factory presets by name; loading one on a
#      new LV2 instance sets the preset file's values (this phase saves nothing).
#
# The LV2 build shows each parameter as a control port: Ardour starts it from
# the port's default, which is the value the plug-in starts with (the factory
# start-up preset "Typical", installed in this fresh home), stores it in the
# session and sets it again on reopening.
#
# usage: scripts/check-ardour.sh [BUILD_DIR]   (default: build; the VST3 and LV2
# bundles are built there if missing)
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"
BUILD="$(realpath -m "${1:-build}")"
ARTEFACTS="$BUILD/Vorlane_artefacts/Release"

command -v ardour7-lua > /dev/null || install_missing_packages ardour

if [ ! -e "$ARTEFACTS/LV2/Vorlane.lv2/manifest.ttl" ] || [ ! -d "$ARTEFACTS/VST3/Vorlane.vst3/Contents" ] ||
   [ ! -f "$BUILD/lv2-uri.txt" ]; then
    configure release "$BUILD"
    build_targets "$BUILD" Vorlane_VST3 Vorlane_LV2
fi

WORK="$(mktemp -d)"
if [ -n "${KEEP_ARDOUR_SESSION:-}" ]; then
    log "session and logs kept in $WORK"
else
    remove_on_exit "$WORK"
fi

# A home of its own: Ardour's configuration and plug-in caches, the plug-ins'
# presets and preferences, and only our bundles in the user plug-in folders.
export HOME="$WORK/home"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
ln -s "$ARTEFACTS/LV2/Vorlane.lv2" "$HOME/.lv2/Vorlane.lv2"
ln -s "$ARTEFACTS/VST3/Vorlane.vst3" "$HOME/.vst3/Vorlane.vst3"
unset LV2_PATH VST3_PATH

# Ardour's Lua tool does not scan for VST3 plug-ins itself; it takes them from
# the cache its scanner writes (in this home).
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/Vorlane.vst3"

# A preset's values by parameter name (the names from the bundle's ports, the
# values from the preset file), as a Lua table: the start-up preset is what
# the host must show at first; "Acid Squelch" is loaded from the host's list.
lua_values () {
    python3 "$ROOT/scripts/ardour/lua_values.py" "$ROOT/Resources/presets/$1.vnpr" "$ARTEFACTS/LV2/Vorlane.lv2/dsp.ttl" "$2"
}
lua_values Typical lv2_startup > "$WORK/startup.lua"
lua_values "Acid Squelch" lv2_preset > "$WORK/preset.lua"
ls "$ROOT/Resources/presets"/*.vnpr | sed 's|.*/||; s|\.vnpr$||' > "$WORK/factory-presets.txt"

# The Lua programs, one per phase, and common.lua that they share (the engine,
# plug-in lookup and the checks), run from the work folder beside the tables
# above and plugin.lua, which names the LV2 by the URI the build gave it.
cp "$ROOT"/scripts/ardour/*.lua "$WORK/"
printf 'lv2_uri = "%s"\n' "$(cat "$BUILD/lv2-uri.txt")" > "$WORK/plugin.lua"

# Ardour prints a lot; only the checks' lines are shown. A phase whose checks
# fail still saves the session, so the next phase runs all the same.
status=0
run_lua () {
    local rc=0
    ardour7-lua "$WORK/$1" "$WORK" > "$WORK/$1.log" 2>&1 || rc=$?
    grep -E '^(ok|FAIL|ardour check)' "$WORK/$1.log" || true
    if [ "$rc" -ne 0 ]; then
        log "$1 failed (exit $rc); its last lines:"
        grep -vE '^(ok|FAIL)' "$WORK/$1.log" | tail -n 15
        status=1
    fi
}

# The LV2's newest saved state in the session (Ardour writes a folder per save):
# "cutoff" prints the plug-in's Cutoff, "learn" binds Cutoff to CC 74 in it.
lv2_state () {
    python3 "$ROOT/scripts/ardour/lv2_state.py" "$1" "$(ls -d "$WORK"/session/plugins/*/state* | sort -V | tail -n 1)/state.ttl"
}

started=$SECONDS
echo "== Ardour: new session, insert, record, set, save"
run_lua create.lua
echo "== Ardour: MIDI-learned change with the editor closed, save"
lv2_state learn
run_lua learn.lua
learned="$(lv2_state cutoff)"
echo "== Ardour: reopen, read back, save, bounce"
run_lua reopen.lua
reopened="$(lv2_state cutoff)"
# CC value v is the normalised value v/127: Cutoff's range 80-11000 Hz, skewed 0.5, whole Hz.
expected="$(python3 -c 'print(float(round(80 + 10920 * (100 / 127) ** 2)))')"
for pair in "after the MIDI change:$learned" "after reopening:$reopened"; do
    if [ "${pair#*:}" = "$expected" ]; then
        echo "ok    LV2 ${pair%%:*}: the plug-in holds the learned Cutoff, ${pair#*:} Hz"
    else
        echo "FAIL  LV2 ${pair%%:*}: the plug-in holds Cutoff ${pair#*:} Hz, expected the learned $expected"
        status=1
    fi
done
echo "== Ardour: the LV2's factory presets"
run_lua presets.lua

echo "== The bounces"
audio="$(echo "$WORK"/session/interchange/*/audiofiles)"
for side in L R; do
    lv2="$(ls "$audio"/bounce-LV2*%"$side".wav)"
    vst3="$(ls "$audio"/bounce-VST3*%"$side".wav)"
    source="$(ls "$audio"/*%"$side".wav | grep -v '/bounce-' | head -n 1)"
    # Not to the bit: a parameter's ramp is re-aimed every block and adds its
    # step in float, so where it settles can differ in a last bit with the
    # blocks in which each host applied the change (-100 dB here). Without
    # parameter changes the two bounces are identical.
    python3 scripts/compare_wavs.py --tolerance 1e-4 --label "LV2 and VST3 bounces ($side)" "$lv2" "$vst3" || status=1
    python3 scripts/compare_wavs.py --at-least 0.01 --label "bounce against the dry region ($side)" "$lv2" "$source" || status=1
done

log "$((SECONDS - started)) s in Ardour and the comparisons"
if [ "$status" -ne 0 ]; then
    log "FAILED"
    exit 1
fi
log "passed"
