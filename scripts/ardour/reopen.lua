-- check-ardour.sh, phase 3: every value read back through the host, saved,
-- and the region bounced through each plug-in.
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
