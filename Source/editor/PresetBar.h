#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "hlvnlib/AccessibleTextButton.h"
#include "hlvnlib/Palette.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** The bottom bar's preset controls: previous, the name on its field (an
    invisible button over a label) that opens the preset menu, next, and the
    dice. */
class PresetBar : public juce::Component,
                  private juce::Button::Listener
{
public:
    explicit PresetBar (VorlaneAudioProcessor& processor);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the processor's current preset name if it changed. */
    void refresh();
    void showPresetMenu();

    const juce::Colour colour = hlvn::gui::Palette().lightGrey;
    std::unique_ptr<hlvnlib::AccessibleTextButton> presetNameButton;
    std::unique_ptr<juce::DrawableButton> previousButton;
    std::unique_ptr<juce::DrawableButton> nextButton;
    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<juce::DrawableButton> randomButton;

private:
    void buttonClicked (juce::Button*) override;
    juce::Rectangle<int> getNameBox() const;

    VorlaneAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

/** A momentary image button from an embedded drawing whose white is shown in
    the bar colour, slightly darker while held. */
std::unique_ptr<juce::DrawableButton> makeBarButton (const void* svgData, int svgSize);

/** The save button's disk, in the bar colour, slightly darker while held. */
std::unique_ptr<juce::DrawableButton> makeSaveButton();

} // namespace vorlane
