-- check-ardour.sh, phase 4: the LV2's factory presets in the host's list,
-- one loaded on a new instance.
dofile (arg[1] .. "/common.lua")
dofile (arg[1] .. "/preset.lua")
start_engine ()
load_session (arg[1] .. "/session", "vorlane")
settle ()

-- The host's preset list for the LV2 holds every factory preset by name.
local listed = {}
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
    if info.unique_id == lv2_uri then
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
local plugin = ARDOUR.LuaAPI.new_plugin (Session, lv2_uri, ARDOUR.PluginType.LV2, "")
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
