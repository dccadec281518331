# Vorlane.clap: the project's own CLAP adapter (Source/clap/) around the
# plug-in's shared code, on Debian's copy of the CLAP 1.1.1 headers (package
# dpf-source). Only the headers' own folder is put on the include path, under
# the build tree, so nothing else of that package can be included.
# Included from cmake/Plugin.cmake.
# The headers are plain C and the same for every target: the cross build
# (whose searches stay inside the MinGW roots) finds them on the build machine.
find_path(VORLANE_CLAP_HEADERS NAMES clap/entry.h clap/ext/params.h
          PATHS /usr/share/dpf/distrho/src NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "The folder holding the CLAP headers' clap/ folder")
if(NOT VORLANE_CLAP_HEADERS)
    message(FATAL_ERROR "The CLAP headers were not found: install dpf-source (scripts/setup.sh)")
endif()
set(VORLANE_CLAP_INCLUDE_DIR "${CMAKE_BINARY_DIR}/clap-include")
file(MAKE_DIRECTORY "${VORLANE_CLAP_INCLUDE_DIR}")
file(CREATE_LINK "${VORLANE_CLAP_HEADERS}/clap" "${VORLANE_CLAP_INCLUDE_DIR}/clap" SYMBOLIC)

file(GLOB VORLANE_CLAP_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Source/clap/*.cpp")
add_library(Vorlane_CLAP MODULE ${VORLANE_CLAP_SOURCES})
# As JUCE links its own formats' wrappers: the shared code's include paths,
# the shared code itself, hidden symbols but the entry point.
target_include_directories(Vorlane_CLAP PRIVATE $<TARGET_PROPERTY:Vorlane,INCLUDE_DIRECTORIES>)
target_include_directories(Vorlane_CLAP SYSTEM PRIVATE "${VORLANE_CLAP_INCLUDE_DIR}")
# The identity the other formats have, from the plug-in's own settings.
set(VORLANE_CLAP_ID "com.halvern-audio.vorlane")
target_compile_definitions(Vorlane_CLAP PRIVATE
    VORLANE_VERSION="${PROJECT_VERSION}"
    VORLANE_CLAP_ID="${VORLANE_CLAP_ID}"
    VORLANE_PRODUCT_NAME="$<TARGET_PROPERTY:Vorlane,JUCE_PRODUCT_NAME>"
    VORLANE_COMPANY_NAME="$<TARGET_PROPERTY:Vorlane,JUCE_COMPANY_NAME>"
    VORLANE_COMPANY_WEBSITE="$<TARGET_PROPERTY:Vorlane,JUCE_COMPANY_WEBSITE>")
target_link_libraries(Vorlane_CLAP PRIVATE Vorlane)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(Vorlane_CLAP PRIVATE "-Wl,--no-undefined")
endif()
set_target_properties(Vorlane_CLAP PROPERTIES
    OUTPUT_NAME "Vorlane"
    PREFIX ""
    SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Vorlane_artefacts/$<CONFIG>/CLAP"
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
if(TARGET Vorlane_All)
    add_dependencies(Vorlane_All Vorlane_CLAP)
endif()
