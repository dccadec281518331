# The plug-in: its formats, JUCE's patched clients, the embedded resources, its
# sources and the shared-code target (vorlane_core) that tests, benchmarks and
# tools link. Included from the root CMakeLists.txt.
set(VORLANE_LV2_URI "https://halvern-audio.com/plugins/vorlane")
# For the scripts that name the LV2 (scripts/check-ardour.sh); written only when it changes.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/lv2-uri.txt" CONTENT "${VORLANE_LV2_URI}\n")

if(WIN32)
    set(VORLANE_FORMATS VST3)
else()
    set(VORLANE_FORMATS VST3 LV2 Standalone)
endif()

juce_add_plugin(Vorlane
    PRODUCT_NAME "Vorlane"
    COMPANY_NAME "Halvern_Audio"
    # mailto: because LV2 metadata writes the address as an IRI (foaf:mbox).
    COMPANY_WEBSITE "https://halvern-audio.com"
    COMPANY_EMAIL "mailto:support@halvern-audio.com"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE hlvN
    PLUGIN_CODE Vxrl
    FORMATS ${VORLANE_FORMATS}
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    LV2URI "${VORLANE_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The VST3 and LV2 clients, patched (see cmake/PatchedJuceClients.cmake).
include(cmake/PatchedJuceClients.cmake)
vorlane_use_patched_juce_client(VST3 VST3/juce_VST3_Wrapper.cpp juce-7.0.5-vst3-wrapper)
vorlane_use_patched_juce_client(LV2 LV2/juce_LV2_Client.cpp juce-7.0.5-lv2-client)

# moduleinfo.json in the VST3 bundle, and the Windows bundle's icon.
include(cmake/Vst3Bundle.cmake)

# The factory bank as LV2 presets in the bundle, after JUCE's helper wrote
# its manifest.
if(TARGET Vorlane_LV2)
    add_custom_command(TARGET Vorlane_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DPRESETS=${CMAKE_CURRENT_SOURCE_DIR}/Resources/presets"
                "-DBUNDLE=$<TARGET_FILE_DIR:Vorlane_LV2>" "-DURI=${VORLANE_LV2_URI}"
                -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2Presets.cmake"
        VERBATIM)
endif()

# Embedded typeface, artwork and factory presets.
file(GLOB VORLANE_RESOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/*.svg"
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/*.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/presets/*.vnpr"
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/presets/vst3/*.vstpreset")
if(VORLANE_RESOURCES)
    juce_add_binary_data(VorlaneAssets SOURCES ${VORLANE_RESOURCES})
    set_target_properties(VorlaneAssets PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    # Every resource ships in the plug-in, also those no code draws yet.
    set(VORLANE_ASSET_TARGET "$<LINK_LIBRARY:WHOLE_ARCHIVE,VorlaneAssets>")
endif()

file(GLOB_RECURSE VORLANE_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Source/*.cpp")
list(FILTER VORLANE_SOURCES EXCLUDE REGEX "Avx2\\.cpp$")
# The CLAP adapter is a format of its own (cmake/Clap.cmake), not shared code.
list(FILTER VORLANE_SOURCES EXCLUDE REGEX "/Source/clap/")
target_sources(Vorlane PRIVATE ${VORLANE_SOURCES})

# The in-house library, its own target (hlvnlib/CMakeLists.txt).
add_subdirectory(hlvnlib)

# The AVX2 kernels (Source/dsp/CpuKernels.h): the one file built for AVX2,
# always optimised, chosen at run time only where the CPU has AVX2. MinGW
# cannot align the stack for AVX registers, so its moves are made unaligned.
add_library(vorlane_avx2_kernels OBJECT "${CMAKE_CURRENT_SOURCE_DIR}/Source/dsp/CpuKernelsAvx2.cpp")
target_include_directories(vorlane_avx2_kernels SYSTEM PRIVATE "${VORLANE_XSIMD_INCLUDE_DIR}")
# FMA only where the code asks for it: the compiler fuses nothing on its own
# (-ffp-contract=off), so xsimd's functions give the bits they give elsewhere.
target_compile_options(vorlane_avx2_kernels PRIVATE -mavx2 -mfma -ffp-contract=off -O2 $<$<BOOL:${MINGW}>:-Wa,-muse-unaligned-vector-move>)
set_target_properties(vorlane_avx2_kernels PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
target_sources(Vorlane PRIVATE $<TARGET_OBJECTS:vorlane_avx2_kernels>)
target_include_directories(Vorlane PUBLIC
    "${CMAKE_CURRENT_SOURCE_DIR}/Source"
    "${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(Vorlane SYSTEM PUBLIC "${VORLANE_XSIMD_INCLUDE_DIR}")

# Code that must stay audio-thread safe and dialog-capable in every format.
target_compile_definitions(Vorlane
    PUBLIC
        ${VORLANE_JUCE_SETTINGS}
        JUCE_USE_FLAC=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
        JucePlugin_LV2URI="${VORLANE_LV2_URI}")

target_link_libraries(Vorlane
    PRIVATE
        ${VORLANE_ASSET_TARGET}
    PUBLIC
        hlvnlib
        EXPAT::EXPAT
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Tests, benchmarks and tools link the shared code: they need its include
# paths and definitions without compiling the JUCE modules a second time.
add_library(vorlane_core INTERFACE)
target_link_libraries(vorlane_core INTERFACE Vorlane)
target_include_directories(vorlane_core INTERFACE
    $<TARGET_PROPERTY:Vorlane,INCLUDE_DIRECTORIES>)
target_compile_definitions(vorlane_core INTERFACE
    $<TARGET_PROPERTY:Vorlane,COMPILE_DEFINITIONS>)

# The CLAP, built by the project's own adapter (Source/clap/), for Linux and
# Windows.
include(cmake/Clap.cmake)
