/*
 * Groups the editor's widgets into plain structs, one with the controls and one with the labels
 * for each of the filter, distortion and output panels. The panel's layout function takes both
 * structs and the area to place them in. The structs own their widgets, so each must live as long
 * as its widgets are on screen. FilterControls also holds the LFO and mix groups, which lets one
 * layout call reach the whole filter panel.
 */
#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "hlvnlib/HlvnButton.h"
#include "hlvnlib/HlvnKnob.h"
#include "hlvnlib/LogoComponent.h"
#include "hlvnlib/Palette.h"
#include "widgets/LFOModeSelector.h"
#include "widgets/LFOWaveSelector.h"

class VorlaneAudioProcessor;

namespace vorlane
{

/** LFO: the three rate knobs (invisible drag areas over the readout), the wave
    and the mode selectors. */
struct LfoControls
{
    // Neither selector has a default constructor, so the initialiser list must build both, using
    // the processor's parameters.
    explicit LfoControls (VorlaneAudioProcessor& processor);

    // Declared first, so it is already set when the knobs and waveSelector, which takes a section
    // colour, are built.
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
    // Declared before powerButton, so the images are built before the button and destroyed after
    // it.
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
    const juce::Colour iconColour = hlvn::gui::Palette().mint;
    hlvnlib::LogoComponent lpfIcon, hpfIcon, bpfIcon, notchIcon;
};

struct DistortionControls
{
    DistortionControls();

    const juce::Colour colour = hlvn::gui::Palette().red;
    std::unique_ptr<hlvnlib::HlvnKnob> driveKnob, shapeKnob, feedbackKnob;
    hlvnlib::PowerButtonImages power;
    std::unique_ptr<juce::DrawableButton> powerButton;
};

struct DistortionLabels
{
    DistortionLabels();

    const juce::Colour colour = hlvn::gui::Palette().red;
    std::unique_ptr<juce::Label> driveCaption, shapeCaption, feedCaption, title;
};

struct OutputControls
{
    OutputControls();

    const juce::Colour colour = hlvn::gui::Palette().lilac;
    std::unique_ptr<hlvnlib::HlvnButton> routingButton;
    std::unique_ptr<hlvnlib::HlvnKnob> outGainKnob, dryWetKnob;
};

struct OutputLabels
{
    OutputLabels();

    const juce::Colour colour = hlvn::gui::Palette().lilac;
    std::unique_ptr<juce::Label> ampCaption, dryWetCaption, title;
};

/** A caption (height 12) or title (height 16) in a section colour. */
std::unique_ptr<juce::Label> makeSectionLabel (const juce::String& text, juce::Colour colour, float height);

// The rate knobs of LfoControls lie over rateReadout in FilterLabels, so the positions of the two
// have to match.
void layoutFilterPanel (FilterControls&, FilterLabels&, juce::Rectangle<int> area);
void layoutDistortionPanel (DistortionControls&, DistortionLabels&, juce::Rectangle<int> area);
void layoutOutputPanel (OutputControls&, OutputLabels&, juce::Rectangle<int> area);

} // namespace vorlane
