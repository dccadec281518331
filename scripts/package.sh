#!/usr/bin/env bash
# Builds the release packages into dist/:
#   Vorlane-<version>-win64-setup.exe   the Windows installer (NSIS)
#   Vorlane-<version>-win64.zip         the bare Windows bundle(s) and renderer
#   vorlane_<version>-1_amd64.deb       the Debian package
#   Vorlane-<version>-linux-x86_64.tar.gz  the Linux bundles with an install.sh
#   SHA256SUMS
# then checks them: the quick checks always (names and metadata against the
# built plug-in's version, each archive's list of files, lintian), and with
# --check the installs too (scripts/package/check-install.sh: the installer
# under wine in a throwaway prefix, the .deb unpacked, the tarball's install.sh
# into a temporary home, each with the project's host tests).
#
# usage: scripts/package.sh [--check] [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
#        (defaults: build, build-win)
# Existing build folders are reused: each is brought up to date (a build of an
# up-to-date folder compiles nothing); a missing Windows build is made with
# scripts/build-windows.sh. The version is the CMake project version, read from
# the Linux build's cache.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"
CHECK=0
if [ "${1:-}" = "--check" ]; then CHECK=1; shift; fi
BUILD="$(realpath -m "${1:-build}")"
WIN_BUILD="$(realpath -m "${2:-build-win}")"
DIST="$ROOT/dist"
TEMPLATES="$ROOT/scripts/package"
t_all=$SECONDS

# The packaging tools (scripts/setup-windows.sh lists them too).
install_missing_packages nsis lintian zip unzip dpkg-dev binutils imagemagick >/dev/null

# -- builds ---------------------------------------------------------------------
t0=$SECONDS
[ -f "$BUILD/CMakeCache.txt" ] || configure release "$BUILD"
linux_targets=(Vorlane_VST3 Vorlane_LV2 Vorlane_CLAP Vorlane_Standalone vorlane-render)
# The install checks run the host tests on the installed plug-ins.
[ "$CHECK" = 1 ] && linux_targets+=(vorlane-host-tests vorlane-lv2-port-tests)
build_targets "$BUILD" "${linux_targets[@]}" > >(grep -E 'Building|Linking|rror|arning' || true)
if [ -f "$WIN_BUILD/CMakeCache.txt" ] && [ -f "$WIN_BUILD/deps/.complete" ]; then
  win_targets=(Vorlane_VST3 vorlane-render)
  if cmake --build "$WIN_BUILD" --target help | grep -q '^\.\.\. Vorlane_CLAP$'; then win_targets+=(Vorlane_CLAP); fi
  build_targets "$WIN_BUILD" "${win_targets[@]}" > >(grep -E 'Building|Linking|rror|arning' || true)
else
  bash "$ROOT/scripts/build-windows.sh" "$WIN_BUILD"
fi
log "builds up to date in $((SECONDS - t0)) s"

VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
[ -n "$VERSION" ] || die "no project version in $BUILD/CMakeCache.txt"
ART="$BUILD/Vorlane_artefacts/Release"
WART="$WIN_BUILD/Vorlane_artefacts/Release"
WIN_CLAP="$WART/CLAP/Vorlane.clap"
for f in "$ART/VST3/Vorlane.vst3/Contents/Resources/moduleinfo.json" "$ART/LV2/Vorlane.lv2/manifest.ttl" \
         "$ART/CLAP/Vorlane.clap" "$ART/Standalone/Vorlane" "$BUILD/bin/vorlane-render" \
         "$WART/VST3/Vorlane.vst3/Contents/x86_64-win/Vorlane.vst3" "$WART/VST3/Vorlane.vst3/Plugin.ico" \
         "$WIN_BUILD/bin/vorlane-render.exe"; do
  [ -e "$f" ] || die "missing $f"
done

rm -rf "$DIST"
mkdir -p "$DIST"
WORK="$(mktemp -d)"
remove_on_exit "$WORK"
# Every file in the archives gets the time of the last commit, so that the same
# sources give the same archives.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
DOCS=(README.md CHANGELOG.md LICENSE THIRD-PARTY-NOTICES Resources/Roboto-LICENSE.txt)

# -- Windows: the zip and the installer -----------------------------------------
t0=$SECONDS
WIN_NAME="Vorlane-$VERSION-win64"
zipdir="$WORK/zip/$WIN_NAME"
mkdir -p "$zipdir"
cp -R "$WART/VST3/Vorlane.vst3" "$zipdir/"
[ -f "$WIN_CLAP" ] && cp "$WIN_CLAP" "$zipdir/"
cp "$WIN_BUILD/bin/vorlane-render.exe" "$zipdir/"
cp "${DOCS[@]}" "$zipdir/"
find "$WORK/zip" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$WORK/zip" && find "$WIN_NAME" | LC_ALL=C sort | zip -q -X -@ "$DIST/$WIN_NAME.zip")

stage="$WORK/nsis"
mkdir -p "$stage/vst3" "$stage/app" "$stage/docs"
cp -R "$WART/VST3/Vorlane.vst3" "$stage/vst3/"
if [ -f "$WIN_CLAP" ]; then mkdir -p "$stage/clap"; cp "$WIN_CLAP" "$stage/clap/"; fi
cp "$WIN_BUILD/bin/vorlane-render.exe" "${DOCS[@]}" "$stage/app/"
cp LICENSE "$stage/docs/LICENSE"
cp "$WART/VST3/Vorlane.vst3/Plugin.ico" "$stage/Vorlane.ico"
python3 "$TEMPLATES/nsis-lists.py" "$stage"
size_kb=$(( ($(du -sb "$stage/vst3" "$stage/app" $([ -d "$stage/clap" ] && echo "$stage/clap") | awk '{s += $1} END {print s}') + 1023) / 1024 ))
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$stage" -DSIZE_KB="$size_kb" \
  -DOUTFILE="$DIST/$WIN_NAME-setup.exe" "$TEMPLATES/vorlane.nsi"
log "Windows packages in $((SECONDS - t0)) s$([ -f "$WIN_CLAP" ] && echo ", with the CLAP" || echo ", no Windows CLAP in this build")"

# -- Debian package -------------------------------------------------------------
t0=$SECONDS
DEB="vorlane_${VERSION}-1_amd64.deb"
root="$WORK/deb"
doc="$root/usr/share/doc/vorlane"
install -d "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/lib/clap" \
  "$root/usr/share/applications" "$root/usr/share/icons/hicolor/256x256/apps" "$root/usr/share/icons/hicolor/48x48/apps" \
  "$root/usr/share/man/man1" "$doc"
cp -R "$ART/VST3/Vorlane.vst3" "$root/usr/lib/vst3/"
cp -R "$ART/LV2/Vorlane.lv2" "$root/usr/lib/lv2/"
install -m 644 "$ART/CLAP/Vorlane.clap" "$root/usr/lib/clap/Vorlane.clap"
install -m 755 "$BUILD/bin/vorlane-render" "$root/usr/bin/vorlane-render"
install -m 755 "$ART/Standalone/Vorlane" "$root/usr/bin/vorlane"
# Plug-in modules are libraries: not executable, stripped of what only a
# debugger needs, as Debian's tools do.
find "$root/usr/lib" -type f \( -name '*.so' -o -name '*.clap' \) -exec chmod 644 {} +
find "$root/usr" -type f \( -name '*.so' -o -name '*.clap' \) -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/vorlane-render" "$root/usr/bin/vorlane"
install -m 644 "$TEMPLATES/vorlane.desktop" "$root/usr/share/applications/vorlane.desktop"
sh "$TEMPLATES/plugin-icon.sh" "$root/usr/share/icons/hicolor/256x256/apps/vorlane.png" 256
sh "$TEMPLATES/plugin-icon.sh" "$root/usr/share/icons/hicolor/48x48/apps/vorlane.png" 48
python3 "$TEMPLATES/help-to-man.py" "$VERSION" <("$BUILD/bin/vorlane-render" --help) >"$root/usr/share/man/man1/vorlane-render.1"
sed "s/@VERSION@/$VERSION/" "$TEMPLATES/vorlane.1" >"$root/usr/share/man/man1/vorlane.1"
gzip -n -9 "$root/usr/share/man/man1/"*.1
# The project's own copyright years: from its first commit to its last.
years="$(git log --reverse --format=%ad --date=format:%Y 2>/dev/null | sed -n '1p;$p' | uniq | paste -sd-)"
python3 "$TEMPLATES/deb-copyright.py" THIRD-PARTY-NOTICES "${years:-$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)}" >"$doc/copyright"
cp CHANGELOG.md "$doc/changelog"
cp README.md THIRD-PARTY-NOTICES Resources/Roboto-LICENSE.txt "$doc/"
date_r="$(date -u -R -d "@$SOURCE_DATE_EPOCH")"
printf 'vorlane (%s-1) unstable; urgency=medium\n\n  * Release %s; the changes are in changelog.gz.\n\n -- Halvern_Audio <support@halvern-audio.com>  %s\n' \
  "$VERSION" "$VERSION" "$date_r" >"$doc/changelog.Debian"
gzip -n -9 "$doc/changelog" "$doc/changelog.Debian" "$doc/README.md" "$doc/THIRD-PARTY-NOTICES" "$doc/Roboto-LICENSE.txt"
find "$root/usr" -type d -exec chmod 755 {} +
find "$root/usr/share" "$root/usr/lib/lv2" "$root/usr/lib/vst3/Vorlane.vst3/Contents/Resources" -type f -exec chmod 644 {} +

# Depends from the binaries, as dpkg-shlibdeps reads them.
mkdir -p "$WORK/shlibs/debian"
printf 'Source: vorlane\n\nPackage: vorlane\nArchitecture: amd64\n' >"$WORK/shlibs/debian/control"
depends="$(cd "$WORK/shlibs" && dpkg-shlibdeps -O -e"$root/usr/bin/vorlane-render" -e"$root/usr/bin/vorlane" \
  $(find "$root/usr/lib" -type f \( -name '*.so' -o -name '*.clap' \) -printf ' -e%p') 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || die "dpkg-shlibdeps found no dependencies"
installed_kb="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
sed -e "s/@VERSION@/$VERSION/" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$installed_kb/" "$TEMPLATES/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -printf '%P\n' | LC_ALL=C sort | sed 's|^|usr/|' | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$DIST/$DEB" >/dev/null
log "Debian package in $((SECONDS - t0)) s"

# -- Linux tarball --------------------------------------------------------------
t0=$SECONDS
TAR_NAME="Vorlane-$VERSION-linux-x86_64"
tardir="$WORK/tar/$TAR_NAME"
mkdir -p "$tardir"
cp -R "$root/usr/lib/vst3/Vorlane.vst3" "$root/usr/lib/lv2/Vorlane.lv2" "$root/usr/lib/clap/Vorlane.clap" "$tardir/"
cp "$root/usr/bin/vorlane-render" "$root/usr/bin/vorlane" "$tardir/"
cp "$root/usr/share/icons/hicolor/256x256/apps/vorlane.png" "$TEMPLATES/vorlane.desktop" "$tardir/"
install -m 755 "$TEMPLATES/install-tarball.sh" "$tardir/install.sh"
echo "$VERSION" >"$tardir/VERSION"
cp "${DOCS[@]}" "$tardir/"
find "$WORK/tar" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
tar -C "$WORK/tar" --sort=name --owner=0 --group=0 --numeric-owner -czf "$DIST/$TAR_NAME.tar.gz" "$TAR_NAME"
log "tarball in $((SECONDS - t0)) s"

(cd "$DIST" && sha256sum "$WIN_NAME-setup.exe" "$WIN_NAME.zip" "$DEB" "$TAR_NAME.tar.gz" >SHA256SUMS)

# -- checks ---------------------------------------------------------------------
t0=$SECONDS
bash "$TEMPLATES/check-packages.sh" "$DIST" "$VERSION" "$BUILD" "$WIN_BUILD"
log "quick checks in $((SECONDS - t0)) s"
if [ "$CHECK" = 1 ]; then
  t0=$SECONDS
  bash "$TEMPLATES/check-install.sh" "$DIST" "$VERSION" "$BUILD" "$WIN_BUILD"
  log "install checks in $((SECONDS - t0)) s"
fi

log "packages in $DIST ($((SECONDS - t_all)) s):"
(cd "$DIST" && ls -l --time-style=+ | tail -n +2 | awk '{print "  " $5 "\t" $NF}')
