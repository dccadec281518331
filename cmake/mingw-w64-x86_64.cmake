# Cross toolchain for 64-bit Windows with Debian's mingw-w64, posix thread model.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DVORLANE_MINGW_PREFIX=$PWD/build-win/deps
#
# VORLANE_MINGW_PREFIX (optional) is an extra sysroot-style prefix holding
# static MinGW libraries that Debian does not package (scripts/setup-windows.sh
# builds libjpeg and libpng there).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORLANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${VORLANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${VORLANE_MINGW_TRIPLET}-windres)
set(CMAKE_AR           ${VORLANE_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       ${VORLANE_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read the toolchain file again; hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLANE_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VORLANE_MINGW_TRIPLET})
if(VORLANE_MINGW_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VORLANE_MINGW_PREFIX}")
endif()

# Programs (juceaide, code generators) run on the build machine; libraries,
# headers and packages come from the Windows side only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained binaries: libgcc, libstdc++ and winpthread linked in, so the
# DLL and the renderer import Windows system libraries only.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The package search is re-rooted at the Windows prefix, where there is no
# JUCE: point at the build machine's (Debian's) JUCE, whose prebuilt juceaide
# runs here during the build.
if(NOT JUCE_DIR)
    file(GLOB _vorlane_juce_dirs /usr/lib/*/cmake/JUCE-* /usr/lib/cmake/JUCE-* /usr/local/lib/cmake/JUCE-*)
    if(_vorlane_juce_dirs)
        list(GET _vorlane_juce_dirs 0 _vorlane_juce_dir)
        set(JUCE_DIR "${_vorlane_juce_dir}" CACHE PATH "JUCE's CMake package folder")
    endif()
endif()
