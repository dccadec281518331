/*
 * Places and paints the output section, with a knob in the top and bottom thirds under the title
 * band and a level display between them. The constructor hands the knobs to the attachments, which
 * tie them to their parameters. Painting reads both levels from the processor afresh, so the
 * display moves only when repaintLevelDisplay() or another repaint asks for it.
 */
#include "OutputPanel.h"

#include "EditorStyle.h"
#include "PluginProcessor.h"
#include "ParameterFacts.h"

namespace vorlane
{

OutputControls::OutputControls()
    : outGainKnob (hlvnlib::makeKnob (colour)),
      dryWetKnob (hlvnlib::makeKnob (colour))
{
    dryWetKnob->getProperties().set ("bipolar", 1);
}

OutputLabels::OutputLabels()
    : ampCaption (makeSectionLabel ("AMP", colour, 12.0f)),
      dryWetCaption (makeSectionLabel ("DRY/WET", colour, 12.0f)),
      title (makeSectionLabel ("OUT", colour, 16.0f))
{
}

OutputPanel::OutputPanel (VorlaneAudioProcessor& p, hlvnlib::CCMapperUIManager& ccMapperUI)
    : processor (&p), attachments (p, ccMapperUI)
{
    addAndMakeVisible (*labels.ampCaption);
    addAndMakeVisible (*labels.dryWetCaption);
    attachments.addKnobs (*this, { { controls.outGainKnob.get(), paramID::outGain }, { controls.dryWetKnob.get(), paramID::dryWet } });
    attachments.addCaption (*controls.outGainKnob, *labels.ampCaption, KnobCaption::Kind::name);
    attachments.addCaption (*controls.dryWetKnob, *labels.dryWetCaption, KnobCaption::Kind::name);
    addAndMakeVisible (*labels.title);
}

// Members are destroyed in reverse order of declaration, so the attachments, which keep plain
// pointers to the knobs, go before the labels and controls.
OutputPanel::~OutputPanel() = default;

// The area is centred below the title band: with 300 pixels there, it is 50 high and starts 125
// below the band.
juce::Rectangle<int> OutputPanel::getLevelDisplayArea() const
{
    const int w = getWidth() / 2;
    const int x = (getWidth() - w) / 2;
    const int r = juce::jmax (0, getHeight() - titleBand);
    return { x, titleBand + (r - r / 6) / 2, w, r / 6 };
}

void OutputPanel::repaintLevelDisplay()
{
    repaint (getLevelDisplayArea());
}

void OutputPanel::drawLevelDisplay (juce::Graphics& g) const
{
    const hlvn::gui::Palette palette;
    const auto area = getLevelDisplayArea();
    const float a = juce::jlimit (0.0f, 1.0f, processor->getInputLevel());
    const float b = juce::jlimit (0.0f, 1.0f, processor->getOutputLevel());
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (palette.levelGrey);
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 4.0f);

    // A cross of two rectangles, input level against output level.
    const float ix = x + 4.0f, iy = y + 4.0f;
    const float iw = juce::jmax (0.0f, w - 8.0f), ih = juce::jmax (0.0f, h - 8.0f);
    // The opacity follows the mean of the two clamped levels and peaks at 204; levels of 1 and 0.5
    // give 153.
    const int alpha = juce::jmin (255, juce::roundToInt (204.0f * (a + b) / 2.0f));
    g.setColour (palette.lilac.withAlpha ((juce::uint8) alpha));

    const auto mark = [&] (float mw, float mh)
    {
        if (mw > 1.0f && mh > 1.0f)
            g.fillRect (ix + (iw - mw) / 2.0f, iy + (ih - mh) / 2.0f, mw, mh);
    };
    // Input 1 and output 0.5 give one bar of full width and quarter height, and one of quarter
    // width and full height. Equal levels make the two coincide; if either level is zero, both
    // have a zero side and mark() draws nothing.
    mark (iw * a * a, ih * b * b);
    mark (iw * b * b, ih * a * a);
}

void OutputPanel::paint (juce::Graphics& g)
{
    drawSection (g, getLocalBounds(), true);

    if (processor->areAnimationsEnabled())
        drawLevelDisplay (g);
}

void OutputPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int rh = juce::jmax (0, h - titleBand) / 3;
    const int knobX = (w - knobSize) / 2;

    // Each caption is placed from its knob, so the knob's bounds are set first.
    controls.outGainKnob->setBounds (knobX, titleBand + (rh - knobSize) / 2, knobSize, knobSize);
    labels.ampCaption->setBounds (captionUnder (*controls.outGainKnob));
    controls.dryWetKnob->setBounds (knobX, titleBand + 2 * rh + (rh - knobSize) / 2, knobSize, knobSize);
    labels.dryWetCaption->setBounds (captionUnder (*controls.dryWetKnob));
    labels.title->setBounds ((w - 92) / 2, 0, 92, titleBand);
}

} // namespace vorlane
