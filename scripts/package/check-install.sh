#!/usr/bin/env bash
# Installs the packages in DIST and checks what they installed
# (scripts/package.sh --check runs it):
#   Windows: the installer with /S in a throwaway wine prefix; every file where
#     the installer says; the uninstaller's entry in the registry; the installed
#     VST3 through the wine host check (scripts/check-windows.sh, the installed
#     renderer and bundle against the Linux build); a user preset saved with it;
#     the uninstaller with /S removes every installed file and its entry and
#     keeps the preset, the .vstpreset files and the preferences.
#   Linux: the .deb unpacked (dpkg-deb -x) into a temporary root, its VST3 and
#     LV2 loaded from there by the host tests (JUCE's VST3 and LV2 hosting, lilv
#     and Debian's LV2 tools on LV2_PATH) and its renderer run from there; the
#     tarball's install.sh into a temporary home, the renderer from there, and
#     install.sh --uninstall.
#
# usage: scripts/package/check-install.sh DIST VERSION LINUX_BUILD WINDOWS_BUILD
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
DIST="$(realpath "$1")" VERSION="$2" BUILD="$(realpath "$3")" WIN_BUILD="$(realpath "$4")"
WIN_NAME="Vorlane-$VERSION-win64" TAR_NAME="Vorlane-$VERSION-linux-x86_64" DEB="vorlane_${VERSION}-1_amd64.deb"
URI="https://halvern-audio.com/plugins/vorlane"
failed=0
check() { # LABEL COMMAND...
  local label="$1"; shift
  if "$@"; then echo "  ok    $label"; else echo "  FAIL  $label"; failed=$((failed + 1)); fi
}
all_exist() { local p bad=0; for p in "$@"; do [ -e "$p" ] || { echo "        missing: $p"; bad=1; }; done; return "$bad"; }
none_exist() { local p bad=0; for p in "$@"; do [ ! -e "$p" ] || { echo "        still there: $p"; bad=1; }; done; return "$bad"; }
quiet() { local out; out="$("$@" 2>&1)" || { echo "$out" | tail -n 30 | sed 's/^/        /'; return 1; }; }

T="$(mktemp -d)"
remove_on_exit "$T"

# -- Windows ----------------------------------------------------------------------
t0=$SECONDS
unset DISPLAY WAYLAND_DISPLAY
# wine links the prefix's Documents to $HOME: a home of its own, so nothing
# the plug-in writes there lands in the real one.
mkdir -p "$T/wine-home"
real_home="$HOME"
export HOME="$T/wine-home"
fresh_wine_prefix "$T/wine"
on_exit "wineserver -k >/dev/null 2>&1"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
drive_c="$WINEPREFIX/drive_c"
common="$drive_c/Program Files/Common Files"
app="$drive_c/Program Files/Halvern_Audio/Vorlane"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvern_Audio Vorlane'
reg_value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }

# What the installer must write: the zip's files, in their installed places.
unzip -q "$DIST/$WIN_NAME.zip" -d "$T/zip"
expected=()
while IFS= read -r f; do
  case "$f" in
    Vorlane.vst3/*) expected+=("$common/VST3/$f") ;;
    Vorlane.clap) expected+=("$common/CLAP/$f") ;;
    *) expected+=("$app/$f") ;;
  esac
done < <(cd "$T/zip/$WIN_NAME" && find . -type f -printf '%P\n' | sort)
expected+=("$app/uninstall.exe" "$app/Vorlane.ico")

wine "$DIST/$WIN_NAME-setup.exe" /S >/dev/null 2>&1
wineserver -w
check "/S install: every file where stated (${#expected[@]} files)" all_exist "${expected[@]}"
check "the installed bundle is byte for byte the zip's" \
  diff -r "$T/zip/$WIN_NAME/Vorlane.vst3" "$common/VST3/Vorlane.vst3"
check "Apps & features: name, version, publisher, icon, size, quiet uninstall" \
  bash -c "[ '$(reg_value DisplayVersion)' = '$VERSION' ] && [ '$(reg_value Publisher)' = 'Halvern_Audio' ] &&
           [ '$(reg_value DisplayName)' = 'Vorlane $VERSION' ] && [[ '$(reg_value DisplayIcon)' == *'Vorlane.ico' ]] &&
           [[ '$(reg_value EstimatedSize)' == 0x* ]] && [[ '$(reg_value QuietUninstallString)' == *'uninstall.exe\" /S' ]]"

# The installed plug-in through the wine host check, the installed renderer on
# the installed bundle; it also starts the plug-in, which writes its factory
# .vstpreset files to the user's documents.
check "the installed VST3 loads and renders as the Linux build does (scripts/check-windows.sh)" \
  quiet env VORLANE_CHECK_WINEPREFIX="$WINEPREFIX" VORLANE_CHECK_WORK="$T/wine-check" \
    VORLANE_CHECK_WIN_RENDER="$app/vorlane-render.exe" VORLANE_CHECK_WIN_BUNDLE="$common/VST3/Vorlane.vst3" \
    bash "$ROOT/scripts/check-windows.sh" "$BUILD" "$WIN_BUILD"

# A user preset, saved between install and uninstall, that the installed
# renderer finds by name (on the bundle it finds by itself).
user="$drive_c/users/$(whoami)"
presets="$user/AppData/Roaming/Halvern_Audio/Presets/Vorlane"
mkdir -p "$presets"
cp "$ROOT/Resources/presets/Deep Fold.vnpr" "$presets/My Fold.vnpr"
# and a .vstpreset as a host saves one, beside the factory ones.
vstpresets="$HOME/VST3 Presets/Halvern_Audio/Vorlane"
mkdir -p "$vstpresets"
cp "$ROOT/Resources/presets/vst3/Deep Fold.vstpreset" "$vstpresets/My Fold.vstpreset"
(cd "$T" && wine "$app/vorlane-render.exe" --preset "My Fold" --seconds 1 --out 'C:\users\preset.wav' >"$T/preset.log" 2>&1) || true
check "the installed renderer finds the installed VST3 by itself and the user preset" \
  bash -c "grep -q 'plug-in:     Vorlane $VERSION (VST3)' '$T/preset.log' && [ -s '$drive_c/users/preset.wav' ]"
kept=("$presets/My Fold.vnpr")
while IFS= read -r f; do kept+=("$f"); done < <(find -L "$user" "$HOME" \( -name '*.vstpreset' -o -name '*.prefs' \) -print | sort -u)
check "the plug-in wrote its factory .vstpreset files beside the user's ($(( ${#kept[@]} - 1 )) .vstpreset and preferences files)" \
  bash -c "[ ${#kept[@]} -gt 3 ]"

wine "$app/uninstall.exe" /S >/dev/null 2>&1
wineserver -w
check "/S uninstall removes every installed file, the install folder and the bundle" \
  none_exist "${expected[@]}" "$app" "$common/VST3/Vorlane.vst3"
check "/S uninstall removes its Apps & features entry" bash -c "! wine reg query '$key' >/dev/null 2>&1"
check "the user's preset, .vstpreset files and preferences are kept" all_exist "${kept[@]}"
wineserver -k >/dev/null 2>&1 || true
export HOME="$real_home"
log "Windows install checks in $((SECONDS - t0)) s"

# -- Linux: the .deb ----------------------------------------------------------------
t0=$SECONDS
root="$T/root"
dpkg-deb -x "$DIST/$DEB" "$root"
mkdir -p "$T/home"
check "the .deb's VST3 and LV2 load and play through JUCE's hosting (host tests)" \
  quiet env HOME="$T/home" VORLANE_LV2_URI="$URI" VORLANE_VST3_BUNDLE="$root/usr/lib/vst3/Vorlane.vst3" \
    VORLANE_LV2_BUNDLE="$root/usr/lib/lv2/Vorlane.lv2" "$BUILD/tests/host/vorlane-host-tests" \
    --gtest_filter='HostedVst3.*:Vst3Bundle.*:Lv2Bundle.*:HostedLv2.SoundsLikeTheVst3'
check "the .deb's LV2 loads through lilv in every host setup (LV2 load tests)" \
  quiet env HOME="$T/home" VORLANE_LV2_URI="$URI" VORLANE_LV2_BUNDLE="$root/usr/lib/lv2/Vorlane.lv2" \
    sh "$ROOT/tests/support/run-with-xvfb.sh" "$BUILD/tests/host/vorlane-lv2-port-tests" --gtest_filter='Lv2Load*'
check "Debian's LV2 tools run the .deb's LV2 on LV2_PATH, and render as the .deb's renderer does" \
  quiet sh "$ROOT/tests/host/lv2-tools.sh" "$root/usr/lib/lv2" "$URI" "$ROOT/scripts/compare_wavs.py" \
    "$root/usr/bin/vorlane-render"
(cd "$T" && HOME="$T/home" "$root/usr/bin/vorlane-render" --seconds 1 --out deb.wav >"$T/deb-render.log" 2>&1) || true
check "the .deb's renderer finds the .deb's VST3 beside it and renders" \
  bash -c "grep -q 'plug-in:     Vorlane $VERSION (VST3)' '$T/deb-render.log' && [ -s '$T/deb.wav' ]"
log "Debian package checks in $((SECONDS - t0)) s"

# -- Linux: the tarball ---------------------------------------------------------------
t0=$SECONDS
mkdir -p "$T/tar" "$T/tar-home"
tar -xzf "$DIST/$TAR_NAME.tar.gz" -C "$T/tar"
tar_env=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$T/tar-home" PATH="/usr/bin:/bin")
"${tar_env[@]}" sh "$T/tar/$TAR_NAME/install.sh" >"$T/install.log" 2>&1 || cat "$T/install.log"
h="$T/tar-home"
check "install.sh puts the VST3, LV2, CLAP, app and renderer in the user's folders" \
  all_exist "$h/.vst3/Vorlane.vst3/Contents/x86_64-linux/Vorlane.so" "$h/.lv2/Vorlane.lv2/manifest.ttl" \
    "$h/.clap/Vorlane.clap" "$h/.local/bin/vorlane" "$h/.local/bin/vorlane-render"
check "install.sh says how to put ~/.local/bin on PATH" grep -qF "export PATH=\"$h/.local/bin:\$PATH\"" "$T/install.log"
(cd "$T" && "${tar_env[@]}" "$h/.local/bin/vorlane-render" --seconds 1 --out tar.wav >"$T/tar-render.log" 2>&1) || true
check "the installed renderer renders through the installed VST3" \
  bash -c "grep -q 'plug-in:     Vorlane $VERSION (VST3)' '$T/tar-render.log' && [ -s '$T/tar.wav' ]"
"${tar_env[@]}" sh "$T/tar/$TAR_NAME/install.sh" --uninstall >/dev/null
check "install.sh --uninstall removes them" \
  none_exist "$h/.vst3/Vorlane.vst3" "$h/.lv2/Vorlane.lv2" "$h/.clap/Vorlane.clap" "$h/.local/bin/vorlane" "$h/.local/bin/vorlane-render"
log "tarball checks in $((SECONDS - t0)) s"

log "$failed failed"
[ "$failed" -eq 0 ]
