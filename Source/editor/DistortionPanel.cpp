/*
 * Builds and lays out the distortion section: three captioned knobs in a column under a title
 * band, with a power switch in the corner. The constructor hands each control to the attachments
 * together with its parameter ID, so knob values travel through them and not through code here.
 * The panel itself watches one parameter, distortionActive, whose value sets the knobs' opacity.
 */
#include "DistortionPanel.h"

#include "EditorStyle.h"
#include "ParameterFacts.h"

namespace vorlane
{

DistortionControls::DistortionControls()
    : driveKnob (hlvnlib::makeKnob (colour)),
      shapeKnob (hlvnlib::makeKnob (colour)),
      feedbackKnob (hlvnlib::makeKnob (colour)),
      power (hlvnlib::makePowerButtonImages (powerButtonArtwork(), colour)),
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

DistortionPanel::DistortionPanel (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI)
    : attachments (processor, ccMapperUI)
{
    addAndMakeVisible (*labels.driveCaption);
    addAndMakeVisible (*labels.shapeCaption);
    addAndMakeVisible (*labels.feedCaption);

    attachments.addKnobs (*this, { { controls.driveKnob.get(), paramID::drive },
                                   { controls.shapeKnob.get(), paramID::shape },
                                   { controls.feedbackKnob.get(), paramID::feedback } });

    attachments.addCaption (*controls.driveKnob, *labels.driveCaption, KnobCaption::Kind::name);
    attachments.addCaption (*controls.shapeKnob, *labels.shapeCaption, KnobCaption::Kind::name);
    attachments.addCaption (*controls.feedbackKnob, *labels.feedCaption, KnobCaption::Kind::name);

    addAndMakeVisible (*controls.powerButton);
    attachments.attachButton (*controls.powerButton, paramID::distortionActive);
    controls.powerButton->setTitle ("Distortion Active");
    // The colour goes in as an int64 because getARGB is an unsigned 32-bit value; as an int, an
    // opaque colour (top byte 0xff) would turn negative.
    controls.powerButton->getProperties().set ("focusColour", (juce::int64) controls.colour.getARGB());
    addAndMakeVisible (*labels.title);

    attachments.follow (paramID::distortionActive, [this] (float value) { showActive (value >= 0.5f); });
}

DistortionPanel::~DistortionPanel() = default;

void DistortionPanel::showActive (bool active)
{
    // Only the opacity changes. The knobs stay enabled, so they can be set while the section is
    // off.
    const float alpha = active ? 1.0f : 0.5f;
    for (auto* knob : { controls.driveKnob.get(), controls.shapeKnob.get(), controls.feedbackKnob.get() })
        knob->setAlpha (alpha);
}

void DistortionPanel::paint (juce::Graphics& g)
{
    drawSection (g, getLocalBounds(), true);
}

void DistortionPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Height 330 gives rows of (330 - 30) / 3 = 100, so the knobs start at 57, 157 and 257. A
    // panel shorter than the title band gets rows of zero height, not negative ones.
    const int rh = juce::jmax (0, h - titleBand) / 3;
    juce::Component* knobs[] = { controls.driveKnob.get(), controls.shapeKnob.get(), controls.feedbackKnob.get() };
    juce::Component* captions[] = { labels.driveCaption.get(), labels.shapeCaption.get(), labels.feedCaption.get() };

    for (int row = 0; row < 3; ++row)
    {
        knobs[row]->setBounds ((w - knobSize) / 2, titleBand + row * rh + (rh - knobSize) / 2, knobSize, knobSize);
        // The caption's place is read from the knob's bounds, so the knob has to be placed first.
        captions[row]->setBounds (captionUnder (*knobs[row]));
    }

    controls.powerButton->setBounds (8, 8, 12, 12);
    labels.title->setBounds ((w - 92) / 2, 0, 92, titleBand);
}

} // namespace vorlane
