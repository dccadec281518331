#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PanelAttachments.h"
#include "hlvnlib/HlvnKnob.h"
#include "hlvnlib/Palette.h"

namespace vorlane
{

class VorlaneAudioProcessor;

struct OutputControls
{
    OutputControls();

    const juce::Colour colour = hlvn::gui::Palette().lilac;
    std::unique_ptr<hlvnlib::HlvnKnob> outGainKnob, dryWetKnob;
};

struct OutputLabels
{
    OutputLabels();

    const juce::Colour colour = hlvn::gui::Palette().lilac;
    std::unique_ptr<juce::Label> ampCaption, dryWetCaption, title;
};

/** The output section: the gain, the dry/wet mix and between them the level
    display, drawn while animations are on. */
class OutputPanel : public juce::Component
{
public:
    OutputPanel (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI);
    ~OutputPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The level display, in the middle row. */
    juce::Rectangle<int> getLevelDisplayArea() const;
    void repaintLevelDisplay();

    void setPrecise (bool precise) { attachments.setPrecise (precise); }

    OutputControls controls;
    OutputLabels labels;

private:
    void drawLevelDisplay (juce::Graphics&) const;

    VorlaneAudioProcessor* processor;
    PanelAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPanel)
};

} // namespace vorlane
