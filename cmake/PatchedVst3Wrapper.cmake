# JUCE 7.0.5's VST3 wrapper, built from a patched copy instead of the system's
# file (which is never edited). The patch (cmake/patches/juce-7.0.5-vst3-wrapper.patch):
#  - refuses a saved state whose private-data size does not fit in the block,
#    and reads the private data only in the form the wrapper itself writes;
#  - processes a host block longer than the prepared maximum in slices.
#
# The copy lives in the build folder; its relative includes are pointed back at
# the system module. The patch must apply cleanly, so another JUCE version
# stops the configure step instead of building an unpatched wrapper.

function(vorlane_use_patched_vst3_wrapper)
    if(NOT TARGET juce_audio_plugin_client_VST3)
        message(FATAL_ERROR "JUCE's VST3 client target is missing")
    endif()

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH sources count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "JUCE's VST3 client source not found (${sources})")
    endif()

    get_filename_component(client_dir "${sources}" DIRECTORY)
    set(original "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
    set(patch_file "${PROJECT_SOURCE_DIR}/cmake/patches/juce-7.0.5-vst3-wrapper.patch")
    set(out_dir "${CMAKE_BINARY_DIR}/patched-juce")
    set(patched "${out_dir}/juce_VST3_Wrapper.cpp")
    set(unit "${out_dir}/juce_audio_plugin_client_VST3.cpp")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}" "${original}")

    find_program(VORLANE_PATCH_PROGRAM patch REQUIRED)
    file(MAKE_DIRECTORY "${out_dir}")
    configure_file("${original}" "${patched}" COPYONLY)
    execute_process(
        COMMAND "${VORLANE_PATCH_PROGRAM}" --batch --forward --quiet -p1 -i "${patch_file}"
        WORKING_DIRECTORY "${out_dir}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The VST3 wrapper patch does not apply to ${original}:\n${output}")
    endif()

    # Relative includes of the copy point at the system module.
    file(READ "${patched}" text)
    string(REPLACE "#include \"../utility/" "#include \"${client_dir}/utility/" text "${text}")
    file(WRITE "${patched}" "${text}")

    file(WRITE "${unit}.in" "// The VST3 client, compiled from the patched wrapper.\n#include \"${patched}\"\n")
    configure_file("${unit}.in" "${unit}" COPYONLY)

    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${unit}")
endfunction()
