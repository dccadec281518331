#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PanelAttachments.h"
#include "hlvnlib/HlvnButton.h"
#include "hlvnlib/HlvnKnob.h"
#include "hlvnlib/LogoComponent.h"
#include "hlvnlib/Palette.h"
#include "widgets/LFOModeSelector.h"
#include "widgets/LFOWaveSelector.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** LFO: the three rate knobs (invisible drag areas over the readout), the wave
    and the mode selectors. */
struct LfoControls
{
    explicit LfoControls (VorlaneAudioProcessor& processor);

    const juce::Colour colour = hlvn::gui::Palette().yellow;
    std::unique_ptr<hlvnlib::HlvnKnob> rateKnob;
    std::unique_ptr<hlvnlib::HlvnKnob> highRateKnob;
    LFOWaveSelector waveSelector;
    std::unique_ptr<hlvnlib::HlvnKnob> syncedRateKnob;
    LFOModeSelector modeSelector;
};

/** The four output gains of the filter and its power switch. */
struct FilterMixControls
{
    FilterMixControls();

    const juce::Colour colour = hlvn::gui::Palette().mint;
    std::unique_ptr<hlvnlib::HlvnKnob> lpfGainKnob, hpfGainKnob, bpfGainKnob, notchGainKnob;
    hlvnlib::PowerButtonImages power;
    std::unique_ptr<juce::DrawableButton> powerButton;
};

struct FilterControls
{
    explicit FilterControls (VorlaneAudioProcessor& processor);

    const juce::Colour colour = hlvn::gui::Palette().mint;
    std::unique_ptr<hlvnlib::HlvnKnob> cutoffKnob, resonanceKnob, modDepthKnob;
    LfoControls lfo;
    FilterMixControls mix;
};

struct FilterLabels
{
    FilterLabels();

    const juce::Colour colour = hlvn::gui::Palette().mint;
    std::unique_ptr<juce::Label> cutCaption, resCaption, title, rateReadout;
    /** Shown only with precise controls, while their knobs show a value: under
        the depth knob, and over each gain's icon. */
    std::unique_ptr<juce::Label> depthReadout, lpfReadout, hpfReadout, bpfReadout, notchReadout;
    hlvnlib::LogoComponent lpfIcon, hpfIcon, bpfIcon, notchIcon;
};

/** The filter section: cutoff, resonance and modulation depth, the LFO, the
    four output gains and the power switch. It follows its parameters: dimmed
    while switched off, the LFO's rate knob and readout chosen by its mode. */
class FilterPanel : public juce::Component
{
public:
    FilterPanel (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI);
    ~FilterPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void setPrecise (bool precise) { attachments.setPrecise (precise); }

    FilterControls controls;
    FilterLabels labels;

private:
    void showActive (bool active);
    void showLfoMode();
    void drawConnectionLines (juce::Graphics&) const;

    PanelAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};

} // namespace vorlane
