#!/bin/sh
# Installs Vorlane from this folder where hosts look for it.
#
# usage: ./install.sh [--system] [--uninstall]
#   (default)   for you alone: ~/.vst3, ~/.lv2, ~/.clap and ~/.local/bin
#   --system    for every user (as root): /usr/local/lib/vst3, /usr/local/lib/lv2,
#               /usr/lib/clap (the one system folder CLAP hosts search) and
#               /usr/local/bin
#   --uninstall removes what the same command without it installed; your
#               presets, MIDI maps and preferences stay.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
system=0 uninstall=0
for arg in "$@"; do
    case "$arg" in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option $arg (--help lists them)" >&2; exit 2 ;;
    esac
done

if [ "$system" = 1 ]; then
    vst3=/usr/local/lib/vst3 lv2=/usr/local/lib/lv2 clap=/usr/lib/clap bin=/usr/local/bin
else
    vst3="$HOME/.vst3" lv2="$HOME/.lv2" clap="$HOME/.clap" bin="$HOME/.local/bin"
fi

if [ "$uninstall" = 1 ]; then
    rm -rf "$vst3/Vorlane.vst3" "$lv2/Vorlane.lv2"
    rm -f "$clap/Vorlane.clap" "$bin/vorlane" "$bin/vorlane-render"
    echo "Removed Vorlane from $vst3, $lv2, $clap and $bin."
    exit 0
fi

mkdir -p "$vst3" "$lv2" "$clap" "$bin"
rm -rf "$vst3/Vorlane.vst3" "$lv2/Vorlane.lv2"
cp -R "$here/Vorlane.vst3" "$vst3/"
cp -R "$here/Vorlane.lv2" "$lv2/"
cp "$here/Vorlane.clap" "$clap/Vorlane.clap"
cp "$here/vorlane" "$bin/vorlane"
cp "$here/vorlane-render" "$bin/vorlane-render"
chmod 755 "$bin/vorlane" "$bin/vorlane-render"

echo "Installed Vorlane $(cat "$here/VERSION" 2>/dev/null || true):"
echo "  VST3        $vst3/Vorlane.vst3"
echo "  LV2         $lv2/Vorlane.lv2"
echo "  CLAP        $clap/Vorlane.clap"
echo "  Standalone  $bin/vorlane"
echo "  Renderer    $bin/vorlane-render"

# Debian's ~/.profile puts ~/.local/bin on PATH only for logins after it
# exists, and never for root.
case ":$PATH:" in
    *":$bin:"*) ;;
    *)
        echo
        echo "Note: $bin is not on your PATH, so the shell does not find vorlane-render there yet."
        echo "Add it for new shells, then open a new terminal (or run the second line now):"
        echo "  echo 'export PATH=\"$bin:\$PATH\"' >> ~/.bashrc"
        echo "  export PATH=\"$bin:\$PATH\""
        ;;
esac
