# What hosts read from the VST3 bundle besides the module: Contents/Resources/
# moduleinfo.json, written after each link by tools/vorlane_moduleinfo.cpp from
# what the built module's own factory reports (under wine in the cross build),
# and on Windows the folder icon of Steinberg's bundle layout (desktop.ini and
# Plugin.ico at the bundle's top, the icon drawn from Resources/Vorlane_Logo.svg).
# Included from cmake/Plugin.cmake.
set(VORLANE_SDK_INTERFACES "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_executable(vorlane-moduleinfo
    "${CMAKE_CURRENT_SOURCE_DIR}/tools/vorlane_moduleinfo.cpp"
    "${VORLANE_SDK_INTERFACES}/pluginterfaces/base/funknown.cpp"
    "${VORLANE_SDK_INTERFACES}/pluginterfaces/base/coreiids.cpp")
target_include_directories(vorlane-moduleinfo SYSTEM PRIVATE "${VORLANE_SDK_INTERFACES}")
target_link_libraries(vorlane-moduleinfo PRIVATE ${CMAKE_DL_LIBS} $<$<BOOL:${WIN32}>:ole32>)
target_link_options(vorlane-moduleinfo PRIVATE $<$<BOOL:${MINGW}>:-static>)
set_target_properties(vorlane-moduleinfo PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

get_target_property(VORLANE_VST3_BUNDLE_DIR Vorlane_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
# Under wine a Windows program reaches the build tree through drive Z:.
set(VORLANE_BUNDLE_ARG "${VORLANE_VST3_BUNDLE_DIR}")
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(VORLANE_BUNDLE_ARG "Z:${VORLANE_VST3_BUNDLE_DIR}")
endif()
add_dependencies(Vorlane_VST3 vorlane-moduleinfo)
add_custom_command(TARGET Vorlane_VST3 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VORLANE_VST3_BUNDLE_DIR}/Contents/Resources"
    COMMAND vorlane-moduleinfo "${VORLANE_BUNDLE_ARG}"
    VERBATIM)

if(WIN32)
    find_program(VORLANE_CONVERT convert DOC "ImageMagick, for the bundle's Plugin.ico")
    if(VORLANE_CONVERT)
        set(VORLANE_PLUGIN_ICO "${CMAKE_BINARY_DIR}/Plugin.ico")
        add_custom_command(OUTPUT "${VORLANE_PLUGIN_ICO}"
            COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/scripts/package/plugin-icon.sh" "${VORLANE_PLUGIN_ICO}"
            DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/scripts/package/plugin-icon.sh"
                    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/Vorlane_Logo.svg"
            VERBATIM)
        add_custom_target(vorlane-plugin-icon DEPENDS "${VORLANE_PLUGIN_ICO}")
        add_dependencies(Vorlane_VST3 vorlane-plugin-icon)
        add_custom_command(TARGET Vorlane_VST3 POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy "${VORLANE_PLUGIN_ICO}" "${VORLANE_VST3_BUNDLE_DIR}/Plugin.ico"
            COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/scripts/package/desktop.ini"
                    "${VORLANE_VST3_BUNDLE_DIR}/desktop.ini"
            VERBATIM)
    else()
        message(WARNING "ImageMagick's convert not found: the Windows bundle gets no Plugin.ico (scripts/setup-windows.sh installs it)")
    endif()
endif()
