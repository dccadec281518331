-- check-ardour.sh, phase 1: a new session with the LV2 and the VST3 on two
-- tracks, a recorded region, the settings through the host; saved.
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
insert (lv2, lv2_uri, ARDOUR.PluginType.LV2)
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
