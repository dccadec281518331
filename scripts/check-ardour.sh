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

if [ ! -e "$ARTEFACTS/LV2/Vorlane.lv2/manifest.ttl" ] || [ ! -d "$ARTEFACTS/VST3/Vorlane.vst3/Contents" ]; then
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
python3 - "$ROOT/Resources/presets/$1.vnpr" "$ARTEFACTS/LV2/Vorlane.lv2/dsp.ttl" "$2" <<'PY'
import re, sys
import xml.etree.ElementTree as ET
values = {p.get("id"): float(p.get("value")) for p in ET.parse(sys.argv[1]).getroot().iter("PARAM")}
ttl = open(sys.argv[2]).read()
names = dict(re.findall(r'lv2:symbol "(\w+)" ;\s*lv2:name "([^"]+)"', ttl))
missing = sorted(set(values) - set(names))
if missing:
    sys.exit("check-ardour: no port for " + ", ".join(missing))
print("%s = {" % sys.argv[3])
for pid, value in sorted(values.items()):
    print('    ["%s"] = %r,' % (names[pid], value))
print("}")
PY
}
lua_values Typical lv2_startup > "$WORK/startup.lua"
lua_values "Acid Squelch" lv2_preset > "$WORK/preset.lua"
ls "$ROOT/Resources/presets"/*.vnpr | sed 's|.*/||; s|\.vnpr$||' > "$WORK/factory-presets.txt"

# Shared by both Lua programs: the engine, plug-in lookup and the checks.
cat > "$WORK/common.lua" <<'EOF'
failures = 0

function check (ok, what)
    if ok then
        print ("ok    " .. what)
    else
        print ("FAIL  " .. what)
        failures = failures + 1
    end
end

function start_engine ()
    local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
    assert (backend, "no Dummy backend")
    backend:set_device_name ("Sine Sweep")
    assert (AudioEngine:start (false) == 0, "engine did not start")
end

-- Lets the engine run some process cycles (the Dummy backend runs in real time).
function settle () ARDOUR.LuaAPI.usleep (400000) end

function track_named (name)
    local r = Session:route_by_name (name)
    assert (not r:isnil (), "no track " .. name)
    return r:to_track ()
end

function first_region (track)
    for region in track:playlist ():region_list ():iter () do return region end
    error ("no region on " .. track:name ())
end

-- The plug-in's parameters as the host shows them, by name.
function host_controls (track)
    local proc = track:nth_plugin (0)
    assert (not proc:isnil (), "no plug-in on " .. track:name ())
    local automatable = proc:to_automatable ()
    local controls = {}
    for param in automatable:all_automatable_params ():iter () do
        local c = automatable:automation_control (param, false)
        if not c:isnil () then controls[c:name ()] = c end
    end
    return controls
end

-- What the plug-in starts with, by parameter name, in plain units (written
-- by this script from the start-up preset; see startup.lua below).
dofile (arg[1] .. "/startup.lua")

-- What the check sets, by name: the LV2 in plain units, the VST3 in
-- normalised units, values whose two forms meet exactly (Cutoff's range is
-- skewed: ((2810 - 80) / 10920) ^ 0.5 = 0.5). The LFO is free-running, so the
-- two instances' phases differ: its depth goes to 0 for the comparison.
settings = {
    { "Cutoff", 2810, 0.5 },
    { "Drive", 55, 0.55 },
    { "Dry/Wet", 45, 0.45 },
    { "Cutoff Mod Depth", 0, 0 },
}

-- The MIDI-learned change: CC 74 at this value moves the LV2's Cutoff (editor
-- closed); the VST3's Cutoff is set through the host to the same normalised value.
learned_cc_value = 100

function near (a, b, tolerance) return a ~= nil and math.abs (a - b) <= tolerance end

function check_lv2_values (controls, expected, when)
    local count = 0
    for _ in pairs (controls) do count = count + 1 end
    check (count >= 21, string.format ("LV2 %s: the host shows %d parameters", when, count))
    for name, value in pairs (expected) do
        local c = controls[name]
        local got = c and c:get_value ()
        check (near (got, value, math.max (1e-3, math.abs (value) * 1e-5)),
               string.format ("LV2 %s: %s reads %s, expected %g", when, name, tostring (got), value))
    end
end

function finish ()
    print (string.format ("ardour check: %d failure(s)", failures))
    if failures > 0 then error ("checks failed") end
end
EOF

cat > "$WORK/create.lua" <<'EOF'
dofile (arg[1] .. "/common.lua")
start_engine ()
create_session (arg[1] .. "/session", "vorlane", 48000)

local function new_track (name)
    local tracks = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                            ARDOUR.TrackMode.Normal, true)
    assert (tracks:size () == 1, "cannot create track " .. name)
    return tracks:front ()
end
local lv2, vst3 = new_track ("LV2"), new_track ("VST3")
-- A MIDI input on the LV2's track, so that its plug-in gets MIDI (the learned controller).
assert (lv2:input ():add_port ("", nil, ARDOUR.DataType ("midi")) == 0, "cannot add a MIDI input")

local function insert (track, id, kind)
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
    assert (not plugin:isnil (), "Ardour found no plug-in " .. id)
    assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert " .. id)
end
insert (lv2, "https://halvern-audio.com/plugins/vorlane", ARDOUR.PluginType.LV2)
insert (vst3, "Vorlane", ARDOUR.PluginType.VST3)
settle ()

check_lv2_values (host_controls (lv2), lv2_startup, "after insertion")

-- A region of about a second on the LV2 track, copied to the VST3 track.
lv2:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
settle ()
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1200000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
settle ()
lv2:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
Session:disable_record (false, false)
local region = first_region (lv2)
vst3:playlist ():add_region (ARDOUR.RegionFactory.clone_region (region, true, false),
                             region:position (), 1, false, 0, 0, false)

-- The settings, through the host.
local lv2Controls, vst3Controls = host_controls (lv2), host_controls (vst3)
for _, s in ipairs (settings) do
    lv2Controls[s[1]]:set_value (s[2], PBD.GroupControlDisposition.NoGroup)
    vst3Controls[s[1]]:set_value (s[3], PBD.GroupControlDisposition.NoGroup)
end
settle ()

local expected = {}
for name, value in pairs (lv2_startup) do expected[name] = value end
for _, s in ipairs (settings) do expected[s[1]] = s[2] end
check_lv2_values (host_controls (lv2), expected, "after setting")

Session:save_state ("", false, false, false, false, false)
close_session ()
finish ()
EOF

cat > "$WORK/learn.lua" <<'EOF'
dofile (arg[1] .. "/common.lua")
start_engine ()
load_session (arg[1] .. "/session", "vorlane")
settle ()

local lv2, vst3 = track_named ("LV2"), track_named ("VST3")
local insert = lv2:nth_plugin (0):to_plugininsert ()
local parser = ARDOUR.RawMidiParser ()
for _, byte in ipairs ({ 0xb0, 74, learned_cc_value }) do
    if parser:process_byte (byte) then
        check (insert:write_immediate_event (Evoral.EventType.MIDI_EVENT, parser:buffer_size (), parser:midi_buffer ()),
               "CC 74 sent to the LV2")
    end
end
host_controls (vst3)["Cutoff"]:set_value (learned_cc_value / 127, PBD.GroupControlDisposition.NoGroup)
settle ()

-- The host was not told (no editor open): its control keeps its value.
local got = host_controls (lv2)["Cutoff"]:get_value ()
check (near (got, 2810, 1e-3), string.format ("LV2 after the MIDI change: the host's Cutoff reads %s, expected 2810", tostring (got)))

Session:save_state ("", false, false, false, false, false)
close_session ()
finish ()
EOF

cat > "$WORK/reopen.lua" <<'EOF'
dofile (arg[1] .. "/common.lua")
start_engine ()
load_session (arg[1] .. "/session", "vorlane")
settle ()

local lv2, vst3 = track_named ("LV2"), track_named ("VST3")

local expected = {}
for name, value in pairs (lv2_startup) do expected[name] = value end
for _, s in ipairs (settings) do expected[s[1]] = s[2] end
check_lv2_values (host_controls (lv2), expected, "after reopening")

local vst3Controls = host_controls (vst3)
for _, s in ipairs (settings) do
    local c = vst3Controls[s[1]]
    local got = c and c:get_value ()
    local want = s[1] == "Cutoff" and learned_cc_value / 127 or s[3]
    check (near (got, want, 1e-4),
           string.format ("VST3 after reopening: %s reads %s, expected %.6f", s[1], tostring (got), want))
end

-- What the LV2 holds now is checked in its saved state (outside).
Session:save_state ("", false, false, false, false, false)

-- The region bounced through each plug-in; the files are compared outside.
local region = first_region (lv2)
local first = region:position ():samples ()
local last = first + region:length ():samples ()
local out = io.open (arg[1] .. "/bounces.txt", "w")
for _, track in ipairs ({ lv2, vst3 }) do
    local bounced = track:bounce_range (first, last, ARDOUR.InterThreadInfo (), track:main_outs (), false,
                                        "bounce-" .. track:name ())
    check (not bounced:isnil (), "bounced the region through the " .. track:name ())
    out:write (track:name (), "\n")
end
out:write ("source ", region:name (), "\n")
out:close ()

close_session ()
finish ()
EOF

cat > "$WORK/presets.lua" <<'EOF'
dofile (arg[1] .. "/common.lua")
dofile (arg[1] .. "/preset.lua")
start_engine ()
load_session (arg[1] .. "/session", "vorlane")
settle ()

-- The host's preset list for the LV2 holds every factory preset by name.
local listed = {}
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
    if info.unique_id == "https://halvern-audio.com/plugins/vorlane" then
        for preset in info:get_presets (false):iter () do listed[preset.label] = true end
    end
end
for name in io.lines (arg[1] .. "/factory-presets.txt") do
    check (listed[name], "LV2 preset list holds " .. name)
end

-- Loaded on a new instance, a preset gives the host the file's values.
local tracks = Session:new_audio_track (2, 2, nil, 1, "Presets", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local plugin = ARDOUR.LuaAPI.new_plugin (Session, "https://halvern-audio.com/plugins/vorlane", ARDOUR.PluginType.LV2, "")
assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert the LV2")
settle ()
local insert = track:nth_plugin (0):to_insert ():plugin (0)
local preset = insert:preset_by_label ("Acid Squelch")
check (preset and preset.valid, "LV2 preset Acid Squelch found by name")
if preset and preset.valid then
    check (insert:load_preset (preset), "LV2 preset Acid Squelch loaded")
    settle ()
    check_lv2_values (host_controls (track), lv2_preset, "after loading Acid Squelch")
end

close_session ()
finish ()
EOF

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
    python3 - "$1" "$(ls -d "$WORK"/session/plugins/*/state* | sort -V | tail -n 1)/state.ttl" <<'PY'
import re, struct, sys
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
def decode(text):
    size, chars = text.split(".", 1)
    out, acc, bits = bytearray(), 0, 0
    for c in chars:
        acc |= alphabet.index(c) << bits
        bits += 6
        while bits >= 8 and len(out) < int(size):
            out.append(acc & 0xff); acc >>= 8; bits -= 8
    return bytes(out)
def encode(data):
    out, acc, bits = str(len(data)) + ".", 0, 0
    for b in data:
        acc |= b << bits
        bits += 8
        while bits >= 6:
            out += alphabet[acc & 63]; acc >>= 6; bits -= 6
    return out + (alphabet[acc & 63] if bits else "")
ttl = open(sys.argv[2]).read()
match = re.search(r':StateString> "([^"]+)"', ttl)
xml = decode(match.group(1))[8:-1].decode()
if sys.argv[1] == "cutoff":
    print(re.search(r'id="filter_cutoff" value="([^"]+)"', xml).group(1))
else:
    xml = re.sub(r'<Vorlane_MIDI_MAP\s*/>|<Vorlane_MIDI_MAP>', '<Vorlane_MIDI_MAP><filter_cutoff cc="74"/>', xml, count=1)
    xml = xml.replace('<Vorlane_MIDI_MAP><filter_cutoff cc="74"/><Preset', '<Vorlane_MIDI_MAP><filter_cutoff cc="74"/></Vorlane_MIDI_MAP><Preset')
    data = xml.encode()
    block = b"VC2!" + struct.pack("<I", len(data) + 1) + data + b"\0"
    open(sys.argv[2], "w").write(ttl[:match.start(1)] + encode(block) + ttl[match.end(1):])
PY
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
