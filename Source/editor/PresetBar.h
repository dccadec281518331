#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "hlvnlib/Palette.h"

namespace vorlane
{

/** The bottom bar's preset controls: the name on its field (an invisible button
    over a label), previous / next, the dice and the save button. */
struct PresetBar
{
    PresetBar();

    const juce::Colour colour = hlvn::gui::Palette().lightGrey;
    std::unique_ptr<juce::TextButton> presetNameButton;
    std::unique_ptr<juce::DrawableButton> previousButton;
    std::unique_ptr<juce::DrawableButton> nextButton;
    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<juce::DrawableButton> randomButton;
    std::unique_ptr<juce::DrawableButton> saveButton;
};

/** A momentary image button from an embedded drawing whose white is shown in
    the bar colour, slightly darker while held. */
std::unique_ptr<juce::DrawableButton> makeBarButton (const void* svgData, int svgSize);

/** A preset name typed by the user, made safe as a file name inside the
    presets folder: no path separators or reserved characters, no leading dots
    or spaces, at most 64 characters. Empty when nothing usable is left. */
juce::String sanitisePresetName (const juce::String& typed);

} // namespace vorlane
