# Included from the root CMakeLists.txt.
# JUCE's modules with its own VST3 and LV2 hosting, compiled once as a static
# library (vorlane_juce_host_modules) under which the project's hosting code
# (vorlane_host_tools, tools/CMakeLists.txt) serves the command-line renderer
# and the real-host tests. It is separate from the plug-in so that a host
# process never links the plug-in's code.
if(NOT WIN32 OR VORLANE_BUILD_WINDOWS_HOST)
    add_library(vorlane_juce_host_modules STATIC)
    target_link_libraries(vorlane_juce_host_modules
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_audio_formats
            juce::juce_dsp
        PUBLIC
            juce::juce_recommended_config_flags)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        # Debian's JUCE uses the system image libraries; a plain static library
        # has to name them for its consumers.
        target_link_libraries(vorlane_juce_host_modules PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    # FLAC in and out for the renderer: JUCE's reader and writer on Debian's
    # libFLAC (juce-modules-source ships without JUCE's copy of it). MinGW has
    # no libFLAC here, so the Windows renderer reads and writes WAV and AIFF.
    set(VORLANE_HOST_FLAC OFF)
    if(NOT MINGW)
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(VORLANE_FLAC REQUIRED IMPORTED_TARGET flac)
        target_link_libraries(vorlane_juce_host_modules PUBLIC PkgConfig::VORLANE_FLAC)
        set(VORLANE_HOST_FLAC ON)
    endif()
    target_compile_definitions(vorlane_juce_host_modules
        PUBLIC
            ${VORLANE_JUCE_SETTINGS}
            JUCE_PLUGINHOST_VST3=1
            JUCE_PLUGINHOST_LV2=$<NOT:$<BOOL:${WIN32}>>
            JUCE_USE_FLAC=$<BOOL:${VORLANE_HOST_FLAC}>
            JUCE_INCLUDE_FLAC_CODE=0
            JUCE_STANDALONE_APPLICATION=1
        INTERFACE
            $<TARGET_PROPERTY:vorlane_juce_host_modules,COMPILE_DEFINITIONS>)
    target_include_directories(vorlane_juce_host_modules INTERFACE
        $<TARGET_PROPERTY:vorlane_juce_host_modules,INCLUDE_DIRECTORIES>)
    set_target_properties(vorlane_juce_host_modules PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    include(cmake/SharedJuceModules.cmake)

    add_subdirectory(tools)
    add_subdirectory(tools/presets)
endif()
