/*
 * Builds the controls and labels of the filter, distortion and output sections and places them
 * within a given rectangle. Each group makes its knobs in its section colour, and a matching
 * layout function positions them later. The three layouts share one scheme: a title band on top,
 * equal rows below it, and captions worked out from the bounds of their knobs, which therefore
 * must be placed first. The layout functions do nothing but set bounds, so they can run again
 * whenever the area changes.
 */
#include "SectionPanels.h"

#include "BinaryData.h"
#include "PluginProcessor.h"
#include "hlvnlib/HalvernAudioLook.h"

namespace vorlane
{

namespace
{
    constexpr int knobSize = 46;
    constexpr int titleBand = 30;

    std::unique_ptr<juce::DrawableButton> makePowerButton (const hlvnlib::PowerButtonImages& images)
    {
        // Grey while off, the section colour while on; it toggles with each click.
        return hlvnlib::makeImageButton (*images.off, *images.on);
    }

    // Two pixels below a 46-pixel knob and five wider on each side: a knob at (100, 50) gets its
    // caption at (95, 98), 56 by 16. The offsets are fixed, so they don't suit a knob of another
    // size.
    juce::Rectangle<int> captionUnder (const juce::Component& knob)
    {
        return { knob.getX() - 5, knob.getY() + 48, 56, 16 };
    }

    // Meant to run once per icon: replaceColour swaps exact matches of the artwork colour, and
    // after the first change there is normally none left to find.
    void recolourIcon (hlvnlib::LogoComponent& icon, juce::Colour colour)
    {
        if (icon.drawable != nullptr)
            icon.drawable->replaceColour (hlvn::gui::ArtworkColours().icon, colour);
    }
}

std::unique_ptr<juce::Label> makeSectionLabel (const juce::String& text, juce::Colour colour, float height)
{
    auto label = hlvn::gui::makeLabel (text);
    label->setColour (juce::Label::textColourId, colour);
    label->setFont (juce::Font (height));
    return label;
}

// The three rate knobs are separate controls, yet layoutFilterPanel gives them identical bounds,
// so which one the user meets depends on visibility or stacking order, not on position.
LfoControls::LfoControls (VorlaneAudioProcessor& processor)
    : rateKnob (hlvnlib::makeKnob (colour)),
      highRateKnob (hlvnlib::makeKnob (colour)),
      waveSelector (processor.getTreeState().getParameter ("lfo_wave"), colour),
      syncedRateKnob (hlvnlib::makeKnob (colour)),
      modeSelector (processor)
{
}

// The power button is built from the images in power, so power must be initialised first. Members
// follow their declaration order, not this list, so the class has to declare them in that order
// too.
FilterMixControls::FilterMixControls()
    : lpfGainKnob (hlvnlib::makeKnob (colour)),
      hpfGainKnob (hlvnlib::makeKnob (colour)),
      bpfGainKnob (hlvnlib::makeKnob (colour)),
      notchGainKnob (hlvnlib::makeKnob (colour)),
      power (hlvnlib::makePowerButtonImages (colour)),
      powerButton (makePowerButton (power))
{
}

FilterControls::FilterControls (VorlaneAudioProcessor& processor)
    : cutoffKnob (hlvnlib::makeKnob (colour)),
      resonanceKnob (hlvnlib::makeKnob (colour)),
      modDepthKnob (hlvnlib::makeKnob (colour)),
      lfo (processor)
{
}

FilterLabels::FilterLabels()
    : cutCaption (makeSectionLabel ("CUT", colour, 12.0f)),
      resCaption (makeSectionLabel ("RES", colour, 12.0f)),
      title (makeSectionLabel ("FILTER", colour, 16.0f)),
      rateReadout (makeSectionLabel ({}, hlvn::gui::Palette().yellow, 14.0f)),
      lpfIcon (BinaryData::filter_lpf_svg, (size_t) BinaryData::filter_lpf_svgSize),
      hpfIcon (BinaryData::filter_hpf_svg, (size_t) BinaryData::filter_hpf_svgSize),
      bpfIcon (BinaryData::filter_bpf_svg, (size_t) BinaryData::filter_bpf_svgSize),
      notchIcon (BinaryData::filter_notch_svg, (size_t) BinaryData::filter_notch_svgSize)
{
    // The readout starts without text; its background and outline make it look like a small
    // display field even while empty.
    rateReadout->setColour (juce::Label::backgroundColourId, hlvn::gui::Palette().readoutGrey);
    rateReadout->setColour (juce::Label::outlineColourId, hlvn::gui::Palette().yellow);

    for (auto* icon : { &lpfIcon, &hpfIcon, &bpfIcon, &notchIcon })
        recolourIcon (*icon, iconColour);
}

DistortionControls::DistortionControls()
    : driveKnob (hlvnlib::makeKnob (colour)),
      shapeKnob (hlvnlib::makeKnob (colour)),
      feedbackKnob (hlvnlib::makeKnob (colour)),
      power (hlvnlib::makePowerButtonImages (colour)),
      powerButton (makePowerButton (power))
{
    shapeKnob->getProperties().set ("bipolar", 1);
}

DistortionLabels::DistortionLabels()
    : driveCaption (makeSectionLabel ("DRIVE", colour, 12.0f)),
      shapeCaption (makeSectionLabel ("SHAPE", colour, 12.0f)),
      feedCaption (makeSectionLabel ("FEED", colour, 12.0f)),
      title (makeSectionLabel ("DISTORTION", colour, 16.0f))
{
}

OutputControls::OutputControls()
    : routingButton (std::make_unique<hlvnlib::HlvnButton>()),
      outGainKnob (hlvnlib::makeKnob (colour)),
      dryWetKnob (hlvnlib::makeKnob (colour))
{
    hlvnlib::applySectionStyle (*routingButton, colour);
    // Keyboard focus passes this button by, while a click still reaches it and flips its toggle
    // state.
    routingButton->setWantsKeyboardFocus (false);
    routingButton->setClickingTogglesState (true);
    dryWetKnob->getProperties().set ("bipolar", 1);
}

OutputLabels::OutputLabels()
    : ampCaption (makeSectionLabel ("AMP", colour, 12.0f)),
      dryWetCaption (makeSectionLabel ("DRY/WET", colour, 12.0f)),
      title (makeSectionLabel ("OUT", colour, 16.0f))
{
}

// Places the section on a grid of three columns by four rows under the title band. An area of 390
// by 430 has cells of 130 by 100, so knobAt (2, 1) lands at 302 across and 157 down. Integer
// division may leave a few pixels unused at the right and bottom.
void layoutFilterPanel (FilterControls& controls, FilterLabels& labels, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int cw = w / 3;
    const int rh = juce::jmax (0, h - titleBand) / 4;
    const auto knobAt = [&] (int column, int row, int size = knobSize)
    {
        return juce::Rectangle<int> (x + column * cw + (cw - size) / 2, y + titleBand + row * rh + (rh - size) / 2, size, size);
    };

    controls.cutoffKnob->setBounds (knobAt (0, 0));
    controls.resonanceKnob->setBounds (knobAt (1, 0));
    // Smaller than the others and moved half a column (w / 6) to the right, which centres it on
    // the line between the first two columns, one row below cutoff and resonance. In a width of
    // 390 it starts at 46 + 65 = 111, so its centre is at 130.
    controls.modDepthKnob->setBounds (x + (cw - 38) / 2 + w / 6, y + titleBand + rh + (rh - 38) / 2, 38, 38);
    labels.cutCaption->setBounds (captionUnder (*controls.cutoffKnob));
    labels.resCaption->setBounds (captionUnder (*controls.resonanceKnob));

    // Starts 24 pixels into the third row and is 16 shorter than a row, so it reaches 8 pixels
    // into the fourth. The clamps stop a narrow or low area from giving negative sizes.
    const juce::Rectangle<int> mode (x + cw + 26, y + titleBand + 2 * rh + 24, juce::jmax (0, cw - 52), juce::jmax (0, rh - 16));
    controls.lfo.modeSelector.setBounds (mode);

    // Sits in the left column, centred on the height of the mode box: if that is 84 high, the
    // readout starts 31 below its top.
    const juce::Rectangle<int> readout (x + 26, mode.getY() + (mode.getHeight() - 22) / 2, juce::jmax (0, cw - 52), 22);
    labels.rateReadout->setBounds (readout);
    // All three rate knobs cover exactly the readout's rectangle, so moving the readout moves them
    // too.
    for (auto* knob : { controls.lfo.rateKnob.get(), controls.lfo.highRateKnob.get(), controls.lfo.syncedRateKnob.get() })
        knob->setBounds (readout);

    // Runs from the readout's left edge to the mode box's right edge, under both of them. With
    // columns of 130 that is 26 to 234, a width of 208.
    controls.lfo.waveSelector.setBounds (readout.getX(), y + titleBand + 3 * rh + (rh - 20) / 2,
                                         mode.getRight() - readout.getX(), 20);

    // Gains and icons are paired by index, and the index is also the row. Reordering one array
    // alone would put icons beside the wrong knobs.
    juce::Component* gains[] = { controls.mix.lpfGainKnob.get(), controls.mix.hpfGainKnob.get(),
                                 controls.mix.bpfGainKnob.get(), controls.mix.notchGainKnob.get() };
    juce::Component* icons[] = { &labels.lpfIcon, &labels.hpfIcon, &labels.bpfIcon, &labels.notchIcon };
    for (int row = 0; row < 4; ++row)
    {
        gains[row]->setBounds (knobAt (2, row));
        // The icon ends 4 pixels left of its knob, and the offset of 10 centres its 26 pixels on
        // the knob's 46.
        icons[row]->setBounds (gains[row]->getX() - 30, gains[row]->getY() + 10, 26, 26);
    }

    // At 8 + 12 = 20 pixels down, the button stays within the title band and clear of the first
    // row.
    controls.mix.powerButton->setBounds (x + 8, y + 8, 12, 12);
    labels.title->setBounds (x + (w - 92) / 2, y, 92, titleBand);
}

void layoutDistortionPanel (DistortionControls& controls, DistortionLabels& labels, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // A height of 330 gives rows of 100 and knobs 57, 157 and 257 pixels down. In an area no
    // taller than the title band the rows shrink to zero and the three knobs land on one spot.
    const int rh = juce::jmax (0, h - titleBand) / 3;
    juce::Component* knobs[] = { controls.driveKnob.get(), controls.shapeKnob.get(), controls.feedbackKnob.get() };
    juce::Component* captions[] = { labels.driveCaption.get(), labels.shapeCaption.get(), labels.feedCaption.get() };

    for (int row = 0; row < 3; ++row)
    {
        knobs[row]->setBounds (x + (w - knobSize) / 2, y + titleBand + row * rh + (rh - knobSize) / 2, knobSize, knobSize);
        // Reads the bounds set just above, so the two lines can't be swapped.
        captions[row]->setBounds (captionUnder (*knobs[row]));
    }

    controls.powerButton->setBounds (x + 8, y + 8, 12, 12);
    labels.title->setBounds (x + (w - 92) / 2, y, 92, titleBand);
}

void layoutOutputPanel (OutputControls& controls, OutputLabels& labels, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Divides the height as the distortion panel does but fills just the first and last rows. At a
    // height of 330 the knobs sit 57 and 257 pixels down, and the row from 130 to 230 stays free.
    const int rh = juce::jmax (0, h - titleBand) / 3;
    const int knobX = x + (w - knobSize) / 2;

    controls.outGainKnob->setBounds (knobX, y + titleBand + (rh - knobSize) / 2, knobSize, knobSize);
    labels.ampCaption->setBounds (captionUnder (*controls.outGainKnob));
    controls.dryWetKnob->setBounds (knobX, y + titleBand + 2 * rh + (rh - knobSize) / 2, knobSize, knobSize);
    labels.dryWetCaption->setBounds (captionUnder (*controls.dryWetKnob));
    labels.title->setBounds (x + (w - 92) / 2, y, 92, titleBand);
}

} // namespace vorlane
