#!/usr/bin/env bash
# Installs what is missing, builds Vorlane in Release, installs the plug-in
# where hosts look for it, and renders a demo through the installed VST3.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$ROOT"

$SUDO bash scripts/setup.sh

configure release build
# The plug-in's formats and the renderer (one target, so that make builds them side by side).
build_targets build installable

artefacts=build/Vorlane_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Vorlane.vst3" "$HOME/.lv2/Vorlane.lv2"
cp -R "$artefacts/VST3/Vorlane.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vorlane.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/CLAP/Vorlane.clap" "$HOME/.clap/Vorlane.clap"
install -m 755 "$artefacts/Standalone/Vorlane" "$HOME/.local/bin/Vorlane"
install -m 755 build/bin/vorlane-render "$HOME/.local/bin/vorlane-render"

echo "Installed:"
echo "  VST3        $HOME/.vst3/Vorlane.vst3"
echo "  LV2         $HOME/.lv2/Vorlane.lv2"
echo "  CLAP        $HOME/.clap/Vorlane.clap"
echo "  Standalone  $HOME/.local/bin/Vorlane"
echo "  Renderer    $HOME/.local/bin/vorlane-render"
echo

# The main job: the demo signal through the installed VST3, filter swept by
# the LFO and driven into the distortion.
mkdir -p out
build/bin/vorlane-render --plugin "$HOME/.vst3/Vorlane.vst3" --out out/vorlane-demo.wav \
    --set filter_cutoff=700 --set filter_resonance=55 --set filter_cutoff_mod_depth=70 \
    --set lfo_rate=0.5 --set drive=45 --set shape=30 --set dry_wet=100 --set out_gain=-6
path_hint "$HOME/.local/bin"
