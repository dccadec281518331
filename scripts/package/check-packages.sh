#!/usr/bin/env bash
# The quick checks of the packages in DIST (scripts/package.sh runs them): one
# version in the names, the Debian metadata, the renderer and each bundle's
# moduleinfo.json; each archive holds the files it should, licence and notices
# included; the checksums; lintian reports no error.
#
# usage: scripts/package/check-packages.sh DIST VERSION LINUX_BUILD WINDOWS_BUILD
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
DIST="$1" VERSION="$2" BUILD="$3" WIN_BUILD="$4"
WIN_NAME="Vorlane-$VERSION-win64" TAR_NAME="Vorlane-$VERSION-linux-x86_64" DEB="vorlane_${VERSION}-1_amd64.deb"
failed=0
check() { # LABEL COMMAND...
  local label="$1"; shift
  if "$@"; then echo "  ok    $label"; else echo "  FAIL  $label"; failed=$((failed + 1)); fi
}
has_all() { # LISTING_FILE PATH...   every PATH is a line of the listing
  local list="$1" p missing=0; shift
  for p in "$@"; do grep -qxF -- "$p" "$list" || { echo "        missing: $p"; missing=1; }; done
  return "$missing"
}
same() { [ "$1" = "$2" ] || { echo "        '$1' is not '$2'"; return 1; }; }
moduleinfo_version() { python3 -c 'import json, sys; print(json.load(sys.stdin)["Version"])'; }

T="$(mktemp -d)"
remove_on_exit "$T"
DOCS=(README.md CHANGELOG.md LICENSE THIRD-PARTY-NOTICES Roboto-LICENSE.txt)

log "checking the packages of version $VERSION in $DIST"
check "SHA256SUMS lists the four packages and matches them" \
  bash -c "cd '$DIST' && [ \$(wc -l <SHA256SUMS) -eq 4 ] && sha256sum --quiet -c SHA256SUMS"

# One version: the renderer's, the plug-in's own (moduleinfo.json, written from
# the module's factory) and the package metadata.
check "vorlane-render --version is the project version" \
  same "$("$BUILD/bin/vorlane-render" --version)" "vorlane-render $VERSION"
check "the Windows renderer --version too (wine)" \
  same "$(WINEDEBUG=-all wine "$WIN_BUILD/bin/vorlane-render.exe" --version 2>/dev/null | tr -d '\r')" "vorlane-render $VERSION"
check "the .deb's version is $VERSION-1" same "$(dpkg-deb -f "$DIST/$DEB" Version)" "$VERSION-1"

check "the installer's version resource says $VERSION" \
  bash -c "strings -el '$DIST/$WIN_NAME-setup.exe' | grep -qxF '$VERSION'"

# -- the zip --------------------------------------------------------------------
unzip -Z1 "$DIST/$WIN_NAME.zip" | sed 's|/$||' >"$T/zip.txt"
zip_files=("$WIN_NAME/vorlane-render.exe" "$WIN_NAME/Vorlane.vst3/Contents/x86_64-win/Vorlane.vst3"
           "$WIN_NAME/Vorlane.vst3/Contents/Resources/moduleinfo.json" "$WIN_NAME/Vorlane.vst3/desktop.ini"
           "$WIN_NAME/Vorlane.vst3/Plugin.ico")
for d in "${DOCS[@]}"; do zip_files+=("$WIN_NAME/$d"); done
check "the zip holds the bundle with its icon and moduleinfo.json, the renderer, licence and notices" \
  has_all "$T/zip.txt" "${zip_files[@]}"
check "the zip's moduleinfo.json says $VERSION" \
  same "$(unzip -p "$DIST/$WIN_NAME.zip" "$WIN_NAME/Vorlane.vst3/Contents/Resources/moduleinfo.json" | moduleinfo_version)" "$VERSION"

# -- the .deb -------------------------------------------------------------------
dpkg-deb -c "$DIST/$DEB" | awk '{print $6}' | sed 's|^\./||; s|/$||' >"$T/deb.txt"
check "the .deb holds every format, the renderer, the app with its menu entry, icon and man pages" \
  has_all "$T/deb.txt" usr/lib/vst3/Vorlane.vst3/Contents/x86_64-linux/Vorlane.so \
    usr/lib/vst3/Vorlane.vst3/Contents/Resources/moduleinfo.json usr/lib/lv2/Vorlane.lv2/manifest.ttl \
    usr/lib/lv2/Vorlane.lv2/libVorlane.so usr/lib/clap/Vorlane.clap usr/bin/vorlane-render usr/bin/vorlane \
    usr/share/applications/vorlane.desktop usr/share/icons/hicolor/256x256/apps/vorlane.png \
    usr/share/man/man1/vorlane-render.1.gz usr/share/man/man1/vorlane.1.gz \
    usr/share/doc/vorlane/copyright usr/share/doc/vorlane/changelog.gz usr/share/doc/vorlane/changelog.Debian.gz \
    usr/share/doc/vorlane/THIRD-PARTY-NOTICES.gz usr/share/doc/vorlane/Roboto-LICENSE.txt.gz
check "the .deb's Depends came from dpkg-shlibdeps (libc6 and the libraries the binaries link)" \
  bash -c "dpkg-deb -f '$DIST/$DEB' Depends | grep -q 'libc6 (>= ' && dpkg-deb -f '$DIST/$DEB' Depends | grep -q libflac"
check "the .deb's moduleinfo.json says $VERSION" \
  same "$(dpkg-deb --fsys-tarfile "$DIST/$DEB" | tar -xOf - ./usr/lib/vst3/Vorlane.vst3/Contents/Resources/moduleinfo.json | moduleinfo_version)" "$VERSION"
check "the man page is vorlane-render's --help, every option in it" \
  bash -c "[ \$(dpkg-deb --fsys-tarfile '$DIST/$DEB' | tar -xOf - ./usr/share/man/man1/vorlane-render.1.gz | gzip -dc | grep -c '^\.TP') \
           -eq \$('$BUILD/bin/vorlane-render' --help | grep -c '^  -') ]"
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$DIST/$DEB" >"$T/lintian.txt" 2>&1 || true
  sed 's/^/        /' "$T/lintian.txt"
  check "lintian: no errors ($(grep -c '^W:' "$T/lintian.txt" || true) warnings, each explained in docs/development.md)" \
    bash -c "! grep -q '^E:' '$T/lintian.txt'"
else
  log "lintian is not installed: skipped"
fi

# -- the tarball ----------------------------------------------------------------
tar -tzf "$DIST/$TAR_NAME.tar.gz" | sed 's|/$||' >"$T/tar.txt"
tar_files=("$TAR_NAME/install.sh" "$TAR_NAME/VERSION" "$TAR_NAME/vorlane-render" "$TAR_NAME/vorlane" "$TAR_NAME/Vorlane.clap"
           "$TAR_NAME/Vorlane.vst3/Contents/x86_64-linux/Vorlane.so" "$TAR_NAME/Vorlane.vst3/Contents/Resources/moduleinfo.json"
           "$TAR_NAME/Vorlane.lv2/manifest.ttl")
for d in "${DOCS[@]}"; do tar_files+=("$TAR_NAME/$d"); done
check "the tarball holds the bundles, the CLAP, the app, the renderer, install.sh, licence and notices" \
  has_all "$T/tar.txt" "${tar_files[@]}"
check "the tarball's VERSION says $VERSION" same "$(tar -xzOf "$DIST/$TAR_NAME.tar.gz" "$TAR_NAME/VERSION")" "$VERSION"

log "$failed failed"
[ "$failed" -eq 0 ]
