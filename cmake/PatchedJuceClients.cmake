# JUCE 7.0.5's plug-in clients, built from patched copies instead of the
# system's files (which are never edited). The copies live in the build folder;
# their relative includes are pointed back at the system module. Each client has
# a series of patches in cmake/patches/ (juce-7.0.5-vst3-wrapper/,
# juce-7.0.5-lv2-client/), one concern each, applied in the order of their
# numbers; every patch says at its top why it exists. What the LV2 client's
# patches call is project code (Source/lv2/): the patches hold the wiring. A
# patch must apply cleanly, so another JUCE version stops the configure step
# instead of building an unpatched client.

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
