# The JUCE modules the host modules library takes from the plug-in's shared code
# instead of compiling them a second time. Included from cmake/HostLibrary.cmake
# once vorlane_juce_host_modules exists.
#
# Both targets compile JUCE's modules into themselves, each with its own
# settings: the plug-in's (JucePlugin_* names and formats, no FLAC, no hosting)
# and the host modules library's (VST3 and LV2 hosting, FLAC). Most modules compile to
# the same code under both: their preprocessed text is the same, or differs
# only by declarations of classes the module's own code never uses (the FLAC
# reader and the hosting formats, seen through the headers of juce_dsp and
# juce_audio_utils). For those the host modules library links the plug-in's objects;
# the only difference for the host is hidden symbol visibility, which changes
# nothing in a program (an object compiled with the host's settings and the
# plug-in's visibility is byte for byte the plug-in's). The plug-in's own build
# is untouched.
#
# Compiled for each target, since they differ:
#   juce_audio_processors  the VST3 and LV2 hosting (and lilv with it);
#   juce_audio_formats     the FLAC reader and writer (where the host has
#                          them: not in the MinGW build);
#   juce_gui_basics        Windows only: the name it gives accessibility
#                          clients is the plug-in's name in the plug-in and the
#                          application's in a host. On Linux, where JUCE has
#                          no accessibility back end, it differs only in an
#                          invisible splash-screen component each of a host's
#                          windows makes and deletes again at once (with
#                          JUCE_DISPLAY_SPLASH_SCREEN=0 it never shows).
# docs/development.md ("Build time") says how the list was checked and what it
# saves.
set(VORLANE_SHARED_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_dsp juce_audio_utils)
if(NOT WIN32)
    list(APPEND VORLANE_SHARED_JUCE_MODULES juce_gui_basics)
endif()
if(NOT VORLANE_HOST_FLAC)
    list(APPEND VORLANE_SHARED_JUCE_MODULES juce_audio_formats)
endif()

# A module's sources go to every target that links it, except to a target
# with the property VORLANE_JUCE_OBJECTS_FROM_PLUGIN set: that one links the
# plug-in's objects of them.
set(shared_object_names)
foreach(module IN LISTS VORLANE_SHARED_JUCE_MODULES)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(guarded_sources)
    foreach(source IN LISTS sources)
        list(APPEND guarded_sources "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VORLANE_JUCE_OBJECTS_FROM_PLUGIN>>>:${source}>")
        get_filename_component(name "${source}" NAME)
        string(REPLACE "." "\\." name "${name}")
        list(APPEND shared_object_names "${name}")
    endforeach()
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${guarded_sources}")
endforeach()

list(JOIN shared_object_names "|" shared_object_regex)
set_property(TARGET vorlane_juce_host_modules PROPERTY VORLANE_JUCE_OBJECTS_FROM_PLUGIN ON)
target_sources(vorlane_juce_host_modules PRIVATE
    "$<FILTER:$<TARGET_OBJECTS:Vorlane>,INCLUDE,/(${shared_object_regex})\\.[^/]+$>")
add_dependencies(vorlane_juce_host_modules Vorlane)
