# JUCE, and the libraries the plug-in and the tools build on. Included from the
# root CMakeLists.txt.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

# JUCE settings of both the plug-in and JUCE's host modules: nothing that opens
# connections or splash screens, modal loops for the file dialogs.
set(VORLANE_JUCE_SETTINGS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

# Debian's JUCE builds against the system zlib, libjpeg and libpng instead of
# its bundled copies; juce_core links zlib by name. For MinGW the image
# libraries are static builds found through the toolchain's prefix
# (scripts/setup-windows.sh makes them).
if(MINGW)
    find_path(VORLANE_JPEG_INCLUDE_DIR jpeglib.h REQUIRED)
    find_path(VORLANE_PNG_INCLUDE_DIR png.h REQUIRED)
    find_library(VORLANE_JPEG_LIBRARY NAMES libjpeg.a jpeg REQUIRED)
    find_library(VORLANE_PNG_LIBRARY NAMES libpng16.a libpng.a png16 png REQUIRED)
    target_include_directories(juce_graphics INTERFACE
        "${VORLANE_JPEG_INCLUDE_DIR}" "${VORLANE_PNG_INCLUDE_DIR}")
    target_link_libraries(juce_graphics INTERFACE
        "${VORLANE_PNG_LIBRARY}" "${VORLANE_JPEG_LIBRARY}" z)
endif()

# expat parses every document that comes from outside (hlvnlib/XmlGate).
# MinGW links the static build scripts/setup-windows.sh makes.
find_package(EXPAT REQUIRED)
if(MINGW)
    set_property(TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
endif()

# xsimd (header only): the DSP's double-precision tanh, sin and tan of both
# channels at once. MinGW finds the copy scripts/setup-windows.sh puts in its
# prefix.
find_path(VORLANE_XSIMD_INCLUDE_DIR xsimd/xsimd.hpp REQUIRED)
