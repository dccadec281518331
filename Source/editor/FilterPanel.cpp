/*
 * Builds, lays out and paints the filter section: cutoff, resonance and modulation depth, an LFO
 * block, and four output gains with icons. The constructor adds the children, binds them to
 * parameters and then registers callbacks for the parameters the panel follows itself. Those
 * callbacks lead to showActive, which dims the section, and to showLfoMode, which chooses among
 * three stacked rate knobs and writes the rate's text. The connection lines are drawn from the
 * children's bounds, so they move with whatever resized sets.
 */
#include "FilterPanel.h"

#include "BinaryData.h"
#include "EditorStyle.h"
#include "PluginProcessor.h"
#include "ParameterFacts.h"

namespace vorlane
{

namespace
{
    // The swap looks for the artwork's own icon colour, so once an icon has been recoloured a
    // further call has nothing left to match. An icon without a drawable is skipped.
    void recolourIcon (hlvnlib::LogoComponent& icon, juce::Colour colour)
    {
        if (icon.drawable != nullptr)
            icon.drawable->replaceColour (hlvn::gui::ArtworkColours().icon, colour);
    }
}

LfoControls::LfoControls (VorlaneAudioProcessor& processor)
    : rateKnob (hlvnlib::makeKnob (colour)),
      highRateKnob (hlvnlib::makeKnob (colour)),
      waveSelector (processor.getTreeState().getParameter (paramID::lfoWave), colour),
      syncedRateKnob (hlvnlib::makeKnob (colour)),
      modeSelector (processor)
{
}

// The power images have to exist before makePowerButton reads them; the declaration order in the
// header, not the order of this list, ensures that.
FilterMixControls::FilterMixControls()
    : lpfGainKnob (hlvnlib::makeKnob (colour)),
      hpfGainKnob (hlvnlib::makeKnob (colour)),
      bpfGainKnob (hlvnlib::makeKnob (colour)),
      notchGainKnob (hlvnlib::makeKnob (colour)),
      power (hlvnlib::makePowerButtonImages (powerButtonArtwork(), colour)),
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

// The readouts start empty because their text is a parameter value: showLfoMode writes the rate's,
// and the captions attached in the panel's constructor take care of the others.
FilterLabels::FilterLabels()
    : cutCaption (makeSectionLabel ("CUT", colour, 12.0f)),
      resCaption (makeSectionLabel ("RES", colour, 12.0f)),
      title (makeSectionLabel ("FILTER", colour, 16.0f)),
      rateReadout (makeSectionLabel ({}, hlvn::gui::Palette().yellow, 14.0f)),
      depthReadout (makeSectionLabel ({}, colour, 12.0f)),
      lpfReadout (makeSectionLabel ({}, colour, 12.0f)),
      hpfReadout (makeSectionLabel ({}, colour, 12.0f)),
      bpfReadout (makeSectionLabel ({}, colour, 12.0f)),
      notchReadout (makeSectionLabel ({}, colour, 12.0f)),
      lpfIcon (BinaryData::filter_lpf_svg, (size_t) BinaryData::filter_lpf_svgSize),
      hpfIcon (BinaryData::filter_hpf_svg, (size_t) BinaryData::filter_hpf_svgSize),
      bpfIcon (BinaryData::filter_bpf_svg, (size_t) BinaryData::filter_bpf_svgSize),
      notchIcon (BinaryData::filter_notch_svg, (size_t) BinaryData::filter_notch_svgSize)
{
    rateReadout->setColour (juce::Label::backgroundColourId, hlvn::gui::Palette().readoutGrey);
    rateReadout->setColour (juce::Label::outlineColourId, hlvn::gui::Palette().yellow);
    rateReadout->setTitle ("LFO rate");

    for (auto* icon : { &lpfIcon, &hpfIcon, &bpfIcon, &notchIcon })
        recolourIcon (*icon, colour);
}

//==============================================================================
FilterPanel::FilterPanel (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI)
    : controls (processor), attachments (processor, ccMapperUI)
{
    auto& lfo = controls.lfo;
    auto& mix = controls.mix;

    // In this order: the rate knobs lie over the readout.
    addAndMakeVisible (*labels.cutCaption);
    addAndMakeVisible (*labels.resCaption);
    addAndMakeVisible (*labels.rateReadout);

    attachments.addKnobs (*this, { { controls.cutoffKnob.get(), paramID::filterCutoff },
                                   { controls.resonanceKnob.get(), paramID::filterResonance },
                                   { controls.modDepthKnob.get(), paramID::filterCutoffModDepth },
                                   { lfo.rateKnob.get(), paramID::lfoRate },
                                   { lfo.highRateKnob.get(), paramID::lfoHighRate },
                                   { lfo.syncedRateKnob.get(), paramID::lfoSyncedRate } });

    // At alpha 0 a component is not drawn but still receives the mouse in JUCE, so the knobs act
    // as drag areas over the readout. Hiding them would stop the dragging too, which is why
    // showLfoMode uses visibility to pick the one in use.
    for (auto* rateKnob : { lfo.rateKnob.get(), lfo.highRateKnob.get(), lfo.syncedRateKnob.get() })
        rateKnob->setAlpha (0.0f);
    // A starting state only: showLfoMode sets the visibility of all three rate knobs each time it
    // runs.
    lfo.highRateKnob->setVisible (false);

    addAndMakeVisible (lfo.modeSelector);
    addAndMakeVisible (lfo.waveSelector);
    lfo.waveSelector.setTitle ("LFO Wave");
    lfo.modeSelector.setTitle ("LFO Mode");

    attachments.addKnobs (*this, { { mix.lpfGainKnob.get(), paramID::lpfGain }, { mix.hpfGainKnob.get(), paramID::hpfGain },
                                   { mix.bpfGainKnob.get(), paramID::bpfGain }, { mix.notchGainKnob.get(), paramID::notchGain } });

    addAndMakeVisible (*mix.powerButton);
    attachments.attachButton (*mix.powerButton, paramID::filterActive);
    mix.powerButton->setTitle ("Filter Active");
    mix.powerButton->getProperties().set ("focusColour", (juce::int64) mix.colour.getARGB());

    for (auto* icon : { &labels.lpfIcon, &labels.hpfIcon, &labels.bpfIcon, &labels.notchIcon })
        addAndMakeVisible (*icon);
    addAndMakeVisible (*labels.title);

    using Kind = KnobCaption::Kind;
    attachments.addCaption (*controls.cutoffKnob, *labels.cutCaption, Kind::name);
    attachments.addCaption (*controls.resonanceKnob, *labels.resCaption, Kind::name);
    attachments.addCaption (*controls.modDepthKnob, *labels.depthReadout, Kind::readoutOnly);
    // The three rate knobs can share one label because they occupy the same place and showLfoMode
    // leaves at most one visible.
    for (auto* rateKnob : { lfo.rateKnob.get(), lfo.highRateKnob.get(), lfo.syncedRateKnob.get() })
        attachments.addCaption (*rateKnob, *labels.rateReadout, Kind::valueAlways);

    // Each gain's icon is passed as the covered component because the readout lies across it: the
    // icon spans 30 to 4 pixels left of the knob, the readout 58 to 2.
    const std::tuple<hlvnlib::HlvnKnob*, juce::Label*, juce::Component*> gains[] = {
        { mix.lpfGainKnob.get(), labels.lpfReadout.get(), &labels.lpfIcon },
        { mix.hpfGainKnob.get(), labels.hpfReadout.get(), &labels.hpfIcon },
        { mix.bpfGainKnob.get(), labels.bpfReadout.get(), &labels.bpfIcon },
        { mix.notchGainKnob.get(), labels.notchReadout.get(), &labels.notchIcon } };
    for (const auto& [knob, readout, icon] : gains)
        attachments.addCaption (*knob, *readout, Kind::readoutOnly, icon);

    // Added hidden, unlike the other labels, since these appear only while they show a value.
    // Coming after the icons, they also lie in front of them.
    for (auto* readout : { labels.depthReadout.get(), labels.lpfReadout.get(), labels.hpfReadout.get(),
                           labels.bpfReadout.get(), labels.notchReadout.get() })
        addChildComponent (*readout);

    attachments.follow (paramID::filterActive, [this] (float value) { showActive (value >= 0.5f); });
    attachments.follow (paramID::lfoWave, [this] (float) { controls.lfo.waveSelector.refresh(); });
    // The rate parameters are followed because the readout prints one of them, the other two so
    // that the mode selector is refreshed. The callback ignores the value it gets and works from
    // the current state, so it does not matter in which order several changes arrive.
    for (auto* id : { paramID::lfoSync, paramID::lfoHighRateMode, paramID::lfoRate, paramID::lfoSyncedRate, paramID::lfoHighRate })
        attachments.follow (id, [this] (float) { showLfoMode(); });
}

FilterPanel::~FilterPanel() = default;

void FilterPanel::showActive (bool active)
{
    // Captions, the rate drag areas and the power switch keep their alpha.
    const float alpha = active ? 1.0f : 0.5f;
    auto& c = controls;
    // The rate knobs are left out on purpose: they must stay at alpha 0, and setting them to 1
    // here would paint them over the readout. The readout is dimmed in their place.
    juce::Component* dimmed[] = { c.cutoffKnob.get(), c.resonanceKnob.get(), c.modDepthKnob.get(),
                                  &c.lfo.waveSelector, &c.lfo.modeSelector, labels.rateReadout.get(),
                                  c.mix.lpfGainKnob.get(), c.mix.hpfGainKnob.get(), c.mix.bpfGainKnob.get(),
                                  c.mix.notchGainKnob.get() };
    for (auto* component : dimmed)
        component->setAlpha (alpha);
}

void FilterPanel::showLfoMode()
{
    auto& lfo = controls.lfo;
    lfo.modeSelector.refresh();
    const int mode = lfo.modeSelector.getMode();
    // One mode value is tested against three different modes, so at most one rate knob is visible
    // and takes the mouse.
    lfo.rateKnob->setVisible (mode == LFOModeSelector::free);
    lfo.syncedRateKnob->setVisible (mode == LFOModeSelector::sync);
    lfo.highRateKnob->setVisible (mode == LFOModeSelector::osc);

    // The free rate is the fallback: whatever is neither osc nor sync reads lfoRate.
    const char* rateID = mode == LFOModeSelector::osc ? paramID::lfoHighRate
                       : mode == LFOModeSelector::sync ? paramID::lfoSyncedRate : paramID::lfoRate;
    // getText expects the normalised value, which is what getValue returns, so no conversion is
    // needed; 512 is the longest text accepted. If the parameter is not found the readout keeps
    // its previous text.
    if (auto* rate = attachments.getParameter (rateID))
        labels.rateReadout->setText (rate->getText (rate->getValue(), 512), juce::dontSendNotification);
}

//==============================================================================
void FilterPanel::drawConnectionLines (juce::Graphics& g) const
{
    const hlvn::gui::Palette palette;
    const auto c = controls.cutoffKnob->getBounds();
    const auto m = controls.modDepthKnob->getBounds();
    // Stands for the readout as well: resized gives all three rate knobs the readout's bounds,
    // hidden or not, so the lines are the same in every LFO mode.
    const auto r = controls.lfo.rateKnob->getBounds();

    const float mCentreX = (float) m.getX() + (float) m.getWidth() * 0.5f;
    const float rCentreY = (float) (r.getY() + r.getHeight() / 2);
    const float cCentreY = (float) c.getY() + (float) c.getHeight() * 0.5f;

    // The LFO's line from the readout up to the depth knob, then the depth's into the cutoff's.
    g.setColour (palette.yellow.withMultipliedBrightness (0.5f));
    // Runs from the depth knob's bottom down to the middle of the readout's height. The depth knob
    // is centred on the border between the first two columns, so the line and its dot fall in the
    // gap between the readout and the mode selector.
    g.fillRect (mCentreX - 0.5f, (float) m.getBottom(), 1.0f, rCentreY - (float) m.getBottom());
    g.setColour (palette.yellow);
    g.fillEllipse (mCentreX - 4.0f, rCentreY - 4.0f, 8.0f, 8.0f);

    g.setColour (palette.mint.withMultipliedBrightness (0.5f));
    g.fillRect ((float) c.getRight(), cCentreY - 0.5f, mCentreX - (float) c.getRight(), 1.0f);
    // Starts at the horizontal line's top edge and at its right end, so the two strips meet in a
    // closed corner.
    g.fillRect (mCentreX, cCentreY - 0.5f, 1.0f, (float) m.getY() - (cCentreY - 0.5f));
}

void FilterPanel::paint (juce::Graphics& g)
{
    drawSection (g, getLocalBounds(), true);
    // Comes after the section's fill, which would cover the lines. Child components are painted
    // later still, so the controls lie over them.
    drawConnectionLines (g);
}

void FilterPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int cw = w / 3;
    // Width 300 and height 390 give columns of 100 and rows of (390 - 30) / 4 = 90. knobAt (2, 3)
    // is then at x = 200 + 27 = 227 and y = 30 + 270 + 22 = 322.
    const int rh = juce::jmax (0, h - titleBand) / 4;
    const auto knobAt = [&] (int column, int row, int size = knobSize)
    {
        return juce::Rectangle<int> (column * cw + (cw - size) / 2, titleBand + row * rh + (rh - size) / 2, size, size);
    };

    controls.cutoffKnob->setBounds (knobAt (0, 0));
    controls.resonanceKnob->setBounds (knobAt (1, 0));
    // Adding w / 6, half a column, moves the knob from the middle of the first column to its right
    // border: at width 300, x = 31 + 50 = 81 and the centre is 81 + 19 = 100.
    controls.modDepthKnob->setBounds ((cw - 38) / 2 + w / 6, titleBand + rh + (rh - 38) / 2, 38, 38);
    labels.cutCaption->setBounds (captionUnder (*controls.cutoffKnob));
    labels.resCaption->setBounds (captionUnder (*controls.resonanceKnob));

    // Starts 24 pixels into the third row and is 16 shorter than a row, so it reaches 8 pixels
    // into the fourth. The jmax calls keep a very small panel from giving negative sizes.
    const juce::Rectangle<int> mode (cw + 26, titleBand + 2 * rh + 24, juce::jmax (0, cw - 52), juce::jmax (0, rh - 16));
    controls.lfo.modeSelector.setBounds (mode);

    // Centred on the mode selector's height: with rows of 90 the selector covers 234 to 308, so
    // the readout starts at 234 + (74 - 22) / 2 = 260.
    const juce::Rectangle<int> readout (26, mode.getY() + (mode.getHeight() - 22) / 2, juce::jmax (0, cw - 52), 22);
    labels.rateReadout->setBounds (readout);
    for (auto* knob : { controls.lfo.rateKnob.get(), controls.lfo.highRateKnob.get(), controls.lfo.syncedRateKnob.get() })
        knob->setBounds (readout);

    // Spans from the readout's left edge to the mode selector's right edge, so both must be worked
    // out first.
    controls.lfo.waveSelector.setBounds (readout.getX(), titleBand + 3 * rh + (rh - 20) / 2,
                                         mode.getRight() - readout.getX(), 20);

    juce::Component* gains[] = { controls.mix.lpfGainKnob.get(), controls.mix.hpfGainKnob.get(),
                                 controls.mix.bpfGainKnob.get(), controls.mix.notchGainKnob.get() };
    juce::Component* icons[] = { &labels.lpfIcon, &labels.hpfIcon, &labels.bpfIcon, &labels.notchIcon };
    for (int row = 0; row < 4; ++row)
    {
        // The gain knobs are placed before their icons and readouts, which take their positions
        // from them.
        gains[row]->setBounds (knobAt (2, row));
        icons[row]->setBounds (gains[row]->getX() - 30, gains[row]->getY() + 10, 26, 26);
    }

    juce::Label* gainReadouts[] = { labels.lpfReadout.get(), labels.hpfReadout.get(), labels.bpfReadout.get(),
                                    labels.notchReadout.get() };
    for (int row = 0; row < 4; ++row)
        gainReadouts[row]->setBounds (gains[row]->getX() - 58, gains[row]->getBounds().getCentreY() - 8, 56, 16);

    const auto depth = controls.modDepthKnob->getBounds();
    // captionUnder does not fit here, since its offsets are made for 46-pixel knobs and this one
    // is 38; the box is centred from the knob's own bounds.
    labels.depthReadout->setBounds (depth.getCentreX() - 28, depth.getBottom() + 2, 56, 16);

    controls.mix.powerButton->setBounds (8, 8, 12, 12);
    labels.title->setBounds ((w - 92) / 2, 0, 92, titleBand);
}

} // namespace vorlane
