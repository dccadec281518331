# JUCE 7.0.5's plug-in clients, built from patched copies instead of the
# system's files (which are never edited). The copies live in the build folder;
# their relative includes are pointed back at the system module. Each client has
# a series of patches, one concern each, applied in the order of their numbers;
# every patch says at its top why it exists. A patch must apply cleanly, so
# another JUCE version stops the configure step instead of building an
# unpatched client.
#
# cmake/patches/juce-7.0.5-vst3-wrapper/ (the VST3 wrapper):
#   0001 refuses a saved state whose private-data size does not fit in the
#        block, and reads the private data only in the form the wrapper writes;
#   0002 processes a host block longer than the prepared maximum in slices;
#   0003 flags the parameters that carry MIDI controllers hidden.
#
# cmake/patches/juce-7.0.5-lv2-client/ (the LV2 client):
#   0001 every parameter is an LV2 control input port (plain units) instead of a
#        patch property, so hosts that keep no values for properties (Ardour)
#        show, store and automate the real values; a port's default is the value
#        the parameter holds when the plug-in is created; a port's value is
#        applied exactly when the host changed it since the plug-in last saw it;
#        the plug-in's own changes reach the host through its editor (the UI's
#        port write), each write recognised once when it comes back;
#   0002 the port values the plug-in last saw are saved with its state, so a
#        reload plays what played when the session was saved;
#   0003 the transport position runs on between the host's position messages;
#   0004 the bypass parameter follows the enabled port only when the port
#        changes (JUCE set it on every block, taking its listeners' locks on the
#        audio thread);
#   0005 the manifest is written with a home folder of its own, so it does not
#        depend on the files of whoever builds;
#   0006 every value read from a session is checked before use, no exception
#        leaves a C callback, and no port or patch:Set value makes a parameter
#        non-finite;
#   0007 save and restore never wait for the host's idle calls (one lock for the
#        UI callbacks and the state calls, which stand in for the message thread).
#   0008 a block longer than the prepared maximum runs in slices of at most that
#        size, in the buffers made when the plug-in was prepared;
#   0009 options and bounded block lengths are optional: the maximum block length comes from an
#        atom:Int or atom:Long option of any integer size, else 4096 frames;
#   0010 the atom input and output are optional connections;
#   0011 no feature is required: without urid:map the instance maps its own URIDs;
#   0012 each parameter port carries the properties, unit and scale points the plug-in
#        gives it (Source/Lv2PortInfo.h), and the plug-in its classes;
#   0013 no LV2 preset for the single placeholder program;
#   0014 the message thread waits for messages instead of waking every millisecond;
#   0015 a preset that names itself in its state gives the processor its name.

# FORMAT: the client's name in JUCE (VST3, LV2); WRAPPER: the wrapper source
# inside the client module; SERIES: the folder of its patches in cmake/patches.
function(vorlane_use_patched_juce_client format wrapper series)
    set(client_target "juce_audio_plugin_client_${format}")
    if(NOT TARGET ${client_target})
        return()
    endif()

    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "juce_audio_plugin_client_${format}\\.cpp$")
    list(LENGTH sources count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "JUCE's ${format} client source not found (${sources})")
    endif()

    get_filename_component(client_dir "${sources}" DIRECTORY)
    get_filename_component(wrapper_name "${wrapper}" NAME)
    set(original "${client_dir}/${wrapper}")
    file(GLOB patch_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/patches/${series}/*.patch")
    list(SORT patch_files)
    if(NOT patch_files)
        message(FATAL_ERROR "No patches in cmake/patches/${series}")
    endif()
    set(out_dir "${CMAKE_BINARY_DIR}/patched-juce/${format}")
    set(patched "${out_dir}/${wrapper_name}")
    set(unit "${out_dir}/juce_audio_plugin_client_${format}.cpp")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_files} "${original}")

    # Patched in a staging folder; the copy the build compiles is replaced only
    # when its text changes, so a re-configure rebuilds nothing.
    find_program(VORLANE_PATCH_PROGRAM patch REQUIRED)
    set(staging_dir "${out_dir}/staging")
    set(staged "${staging_dir}/${wrapper_name}")
    file(MAKE_DIRECTORY "${staging_dir}")
    file(COPY_FILE "${original}" "${staged}")
    foreach(patch_file IN LISTS patch_files)
        execute_process(
            COMMAND "${VORLANE_PATCH_PROGRAM}" --batch --forward --quiet -p1 -i "${patch_file}"
            WORKING_DIRECTORY "${staging_dir}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            get_filename_component(patch_name "${patch_file}" NAME)
            message(FATAL_ERROR "${series}/${patch_name} does not apply to ${original}:\n${output}")
        endif()
    endforeach()

    # Relative includes of the copy point at the system module.
    file(READ "${staged}" text)
    string(REPLACE "#include \"../utility/" "#include \"${client_dir}/utility/" text "${text}")
    file(WRITE "${staged}" "${text}")
    configure_file("${staged}" "${patched}" COPYONLY)

    file(WRITE "${unit}.in" "// The ${format} client, compiled from the patched wrapper.\n#include \"${patched}\"\n")
    configure_file("${unit}.in" "${unit}" COPYONLY)

    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES "${unit}")
endfunction()
