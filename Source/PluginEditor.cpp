#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "Preferences.h"

VorlaneAudioProcessorEditor::VorlaneAudioProcessorEditor (VorlaneAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p), mainComponent (p)
{
    addAndMakeVisible (mainComponent);
    setResizable (true, true);

    if (auto* bounds = getConstrainer())
    {
        bounds->setFixedAspectRatio (aspectRatio);
        bounds->setMinimumWidth (minimumWidth);
    }

    // A stored size of another proportion is used as it is; one that no window
    // can take (edited by hand, or corrupt) falls back to the default.
    const auto size = vorlane::preferences::readEditorSize (processor.getPreferences());
    const int width = size.x, height = size.y;

    setSize (width, height);
}

VorlaneAudioProcessorEditor::~VorlaneAudioProcessorEditor() = default;

void VorlaneAudioProcessorEditor::resized()
{
    mainComponent.setBounds (0, 0, baseWidth, baseHeight);
    const float scale = (float) getWidth() / (float) baseWidth;
    mainComponent.setTransform (juce::AffineTransform::scale (scale));

    if (auto* preferences = processor.getPreferences())
    {
        preferences->setValue (widthKey.toString(), juce::var (getWidth()));
        preferences->setValue (heightKey.toString(), juce::var (getHeight()));
    }
}
