-- check-ardour.sh, phase 2: a MIDI-learned change sent to the LV2 with its
-- editor closed, the VST3 set to the same value through the host; saved.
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
