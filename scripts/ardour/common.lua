-- Shared by the Lua programs of scripts/check-ardour.sh (run by ardour7-lua
-- with the work folder as arg[1]): the engine, plug-in lookup and the checks.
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

-- The LV2's URI (lv2_uri), as the build wrote it.
dofile (arg[1] .. "/plugin.lua")

-- What the plug-in starts with, by parameter name, in plain units (written
-- by check-ardour.sh from the start-up preset, as startup.lua).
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
