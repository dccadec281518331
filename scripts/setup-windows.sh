#!/usr/bin/env bash
# Installs what the Windows cross build and its wine checks need on Debian 12,
# then builds the MinGW libraries Debian does not package (libjpeg, libpng,
# expat) as static libraries from Debian's own source packages, and GoogleTest
# for the Windows test suites from the sources Debian ships in googletest.
#
# usage: scripts/setup-windows.sh [BUILD_DIR]      (default: build-win)
# The libraries go to BUILD_DIR/deps; a second run finds them there and skips.
# Idempotent. Runs as root or via sudo.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
BUILD_DIR="$(realpath -m "${1:-$ROOT/build-win}")"
DEPS="$BUILD_DIR/deps"
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev libxsimd-dev
  wine wine64 googletest
  xvfb imagemagick x11-apps
  cmake make dpkg-dev python3
  nsis lintian zip unzip   # the release packages (scripts/package.sh)
)

# -- packages ---------------------------------------------------------------
t0=$SECONDS
# apt-get source needs deb-src entries; add them beside the binary ones.
SRC_LIST=/etc/apt/sources.list.d/vorlane-deb-src.sources
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  log "adding deb-src entries ($SRC_LIST)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$SRC_LIST" >/dev/null
  else
    grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee "${SRC_LIST%.sources}.list" >/dev/null
  fi
  $SUDO apt-get update -qq
fi
install_missing_packages "${PACKAGES[@]}"
log "packages took $((SECONDS - t0)) s"

# -- xsimd: header only, the same headers for both builds ---------------------
# The cross build looks for headers in its own prefixes only.
copy_xsimd() {
  mkdir -p "$DEPS/include"
  rm -rf "$DEPS/include/xsimd"
  cp -r /usr/include/xsimd "$DEPS/include/xsimd"
}

TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"

# -- GoogleTest for MinGW ------------------------------------------------------
# Debian's googletest package holds the sources; built static with the cross
# toolchain into their own prefix, so the library recipe below can start over
# without touching it.
GTEST_PREFIX="$BUILD_DIR/gtest"
if [ -f "$GTEST_PREFIX/lib/libgtest.a" ] && [ -f "$GTEST_PREFIX/lib/cmake/GTest/GTestConfig.cmake" ]; then
  log "MinGW GoogleTest already in $GTEST_PREFIX"
else
  t0=$SECONDS
  rm -rf "$BUILD_DIR/gtest-build" "$GTEST_PREFIX"
  cmake -S /usr/src/googletest -B "$BUILD_DIR/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$GTEST_PREFIX" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$BUILD_DIR/gtest-build" -j"$JOBS" >/dev/null
  cmake --install "$BUILD_DIR/gtest-build" >/dev/null
  rm -rf "$BUILD_DIR/gtest-build"
  log "MinGW GoogleTest built into $GTEST_PREFIX in $((SECONDS - t0)) s"
fi

# -- static MinGW libjpeg and libpng ----------------------------------------
# Bump when the recipe below changes, so cached builds are redone.
RECIPE=3
if [ -f "$DEPS/lib/libjpeg.a" ] && [ -f "$DEPS/lib/libpng.a" ] && [ -f "$DEPS/lib/libexpat.a" ] && [ "$(cat "$DEPS/.complete" 2>/dev/null)" = "$RECIPE" ]; then
  log "MinGW libjpeg, libpng and expat already in $DEPS"
  copy_xsimd
  exit 0
fi

t0=$SECONDS
SRC="$BUILD_DIR/deps-src"
rm -rf "$SRC" "$DEPS"
mkdir -p "$SRC" "$DEPS"

# The newest source first; a mirror that lacks it (a security update not yet
# mirrored) still has the release's own version.
fetch_source() {
  local pkg="$1" suite attempt spec
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  for attempt in 1 2; do
    for spec in "$pkg" "$pkg/$suite-updates" "$pkg/$suite"; do
      if (cd "$SRC" && apt-get source -qq --download-only -o APT::Sandbox::User=root "$spec" >/dev/null 2>&1); then
        return 0
      fi
    done
    [ "$attempt" -eq 1 ] && $SUDO apt-get update -qq   # stale or missing source lists
  done
  log "cannot fetch the source package $pkg (is there a deb-src entry?)" >&2
  return 1
}
fetch_source libjpeg-turbo
fetch_source libpng1.6
fetch_source expat
(cd "$SRC" && for dsc in *.dsc; do dpkg-source -q -x "$dsc" >/dev/null 2>&1; done)

jpeg_src="$(find "$SRC" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)"
png_src="$(find "$SRC" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
expat_src="$(find "$SRC" -maxdepth 1 -type d -name 'expat-*' | head -n1)"
[ -n "$jpeg_src" ] && [ -n "$png_src" ] && [ -n "$expat_src" ] || die "source packages not unpacked"

common=(-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$DEPS" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

cmake -S "$jpeg_src" -B "$SRC/jpeg-build" "${common[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
  -DWITH_JPEG8=OFF >/dev/null
cmake --build "$SRC/jpeg-build" -j"$JOBS" --target jpeg-static >/dev/null
install -d "$DEPS/lib" "$DEPS/include"
install -m644 "$SRC/jpeg-build/libjpeg.a" "$DEPS/lib/libjpeg.a"
# jpegint.h too: JUCE includes the library with JPEG_INTERNALS defined.
install -m644 "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" "$DEPS/include/"
install -m644 "$SRC/jpeg-build/jconfig.h" "$DEPS/include/jconfig.h"

# JUCE includes jpeglib.h inside its own namespace, after windows.h. The
# Windows jconfig.h leaves out its boolean typedef once windows.h (rpcndr.h)
# has declared one, which leaves JUCE's namespaced copy of the library without
# it. C++ always gets the typedef.
if ! grep -q 'defined(__cplusplus) ||' "$DEPS/include/jconfig.h"; then
  sed -i 's/^#ifndef __RPCNDR_H__\b.*/#if defined(__cplusplus) || !defined(__RPCNDR_H__)/' "$DEPS/include/jconfig.h"
fi
grep -q 'defined(__cplusplus) ||' "$DEPS/include/jconfig.h" ||
  die "jconfig.h has no boolean guard to widen; check its layout"

cmake -S "$png_src" -B "$SRC/png-build" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  >/dev/null
cmake --build "$SRC/png-build" -j"$JOBS" >/dev/null
cmake --install "$SRC/png-build" >/dev/null
[ -f "$DEPS/lib/libpng.a" ] || cp "$DEPS/lib/libpng16.a" "$DEPS/lib/libpng.a"

# expat: the XML parser every outside document goes through.
expat_cmake="$expat_src"; [ -f "$expat_src/expat/CMakeLists.txt" ] && expat_cmake="$expat_src/expat"
# Debian's security fixes test "XML_DTD == 1", as its autotools build defines
# it; expat's CMake template defines it empty. Give it the value.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$expat_cmake/expat_config.h.cmake"
cmake -S "$expat_cmake" -B "$SRC/expat-build" "${common[@]}" \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
cmake --build "$SRC/expat-build" -j"$JOBS" >/dev/null
cmake --install "$SRC/expat-build" >/dev/null
[ -f "$DEPS/lib/libexpat.a" ] || cp "$(find "$DEPS/lib" -maxdepth 1 -name 'libexpat*.a' | head -n1)" "$DEPS/lib/libexpat.a"

copy_xsimd
echo "$RECIPE" > "$DEPS/.complete"
log "MinGW libjpeg, libpng and expat built into $DEPS in $((SECONDS - t0)) s"
