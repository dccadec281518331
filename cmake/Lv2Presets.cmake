# Adds the factory bank to a built LV2 bundle as LV2 presets, which LV2 hosts
# list in their preset browser: presets.ttl holds each preset's port values
# (every parameter is a control port named by its ID, in plain units, as the
# .vnpr file holds them) and its name in its state, and the manifest names
# each preset. Run after JUCE's helper has written the manifest:
#   cmake -DPRESETS=<folder of .vnpr> -DBUNDLE=<Vorlane.lv2> -DURI=<plug-in URI> -P Lv2Presets.cmake
set(marker "# Factory presets (cmake/Lv2Presets.cmake)")

file(GLOB presets "${PRESETS}/*.vnpr")
list(SORT presets)
if(NOT presets)
    message(FATAL_ERROR "No factory presets in ${PRESETS}")
endif()

set(manifest "${BUNDLE}/manifest.ttl")
file(READ "${manifest}" manifest_text)
string(FIND "${manifest_text}" "${marker}" at)
if(at GREATER -1)
    string(SUBSTRING "${manifest_text}" 0 ${at} manifest_text)
endif()

set(presets_text "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n")
# The plug-in's entry names the presets file too, so a host that loads a preset
# by its URI finds it without listing the presets first.
set(manifest_text "${manifest_text}${marker}\n\n<${URI}>\n\trdfs:seeAlso <presets.ttl> .\n")

foreach(preset IN LISTS presets)
    get_filename_component(name "${preset}" NAME_WE)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" slug "${name}")
    set(preset_uri "${URI}:factory-${slug}")

    file(READ "${preset}" xml)
    string(REGEX MATCHALL "<PARAM id=\"[a-z_]+\" value=\"[-+0-9.eE]+\"/>" params "${xml}")
    list(LENGTH params count)
    if(count EQUAL 0)
        message(FATAL_ERROR "No parameters in ${preset}")
    endif()

    set(ports "")
    foreach(param IN LISTS params)
        string(REGEX REPLACE "<PARAM id=\"([a-z_]+)\" value=\"([-+0-9.eE]+)\"/>" "\\1;\\2" pair "${param}")
        list(GET pair 0 symbol)
        list(GET pair 1 value)
        if(NOT value MATCHES "[.eE]")
            set(value "${value}.0")
        endif()
        list(APPEND ports "\t\t[ lv2:symbol \"${symbol}\" ; pset:value ${value} ]")
    endforeach()
    list(JOIN ports " ,\n" ports)

    # The state names the preset, so the plug-in shows the name of what a host loaded
    # (the ports alone carry only the sound).
    string(APPEND presets_text "\n<${preset_uri}>\n\ta pset:Preset ;\n\tlv2:appliesTo <${URI}> ;\n\trdfs:label \"${name}\" ;\n\tstate:state [ <${URI}:PresetName> \"${name}\" ] ;\n\tlv2:port\n${ports} .\n")
    string(APPEND manifest_text "\n<${preset_uri}>\n\ta pset:Preset ;\n\tlv2:appliesTo <${URI}> ;\n\trdfs:seeAlso <presets.ttl> .\n")
endforeach()

file(WRITE "${BUNDLE}/presets.ttl" "${presets_text}")
file(WRITE "${manifest}" "${manifest_text}")
