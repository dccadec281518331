/*
 * Declares the distortion section as a component holding one struct of controls, one of labels,
 * and the attachments that tie them to parameters. The structs are public so that the editor can
 * reach single controls, for instance to order the keyboard focus.
 */
#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PanelAttachments.h"
#include "hlvnlib/HlvnButton.h"
#include "hlvnlib/HlvnKnob.h"
#include "hlvnlib/Palette.h"

namespace vorlane
{

class VorlaneAudioProcessor;

struct DistortionControls
{
    DistortionControls();

    // Has to stay first: members are initialised in declaration order, and the knobs and power
    // images take this colour.
    const juce::Colour colour = hlvn::gui::Palette().red;
    std::unique_ptr<hlvnlib::HlvnKnob> driveKnob, shapeKnob, feedbackKnob;
    // Declared before powerButton, which is built from these images.
    hlvnlib::PowerButtonImages power;
    std::unique_ptr<juce::DrawableButton> powerButton;
};

struct DistortionLabels
{
    DistortionLabels();

    const juce::Colour colour = hlvn::gui::Palette().red;
    std::unique_ptr<juce::Label> driveCaption, shapeCaption, feedCaption, title;
};

/** The distortion section: drive, shape and feedback in a column and the
    power switch; its knobs are dimmed while it is switched off. */
class DistortionPanel : public juce::Component
{
public:
    DistortionPanel (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI);
    ~DistortionPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void setPrecise (bool precise) { attachments.setPrecise (precise); }

    DistortionControls controls;
    DistortionLabels labels;

private:
    void showActive (bool active);

    // Declared after the controls and labels, so it is destroyed before the knobs and captions it
    // was given.
    PanelAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionPanel)
};

} // namespace vorlane
