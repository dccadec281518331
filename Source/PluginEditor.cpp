#include "PluginEditor.h"

#include "PluginProcessor.h"

VorlaneAudioProcessorEditor::VorlaneAudioProcessorEditor (VorlaneAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p), mainComponent (p)
{
    addAndMakeVisible (mainComponent);
    setResizable (true, true);

    if (auto* constrainer = getConstrainer())
    {
        constrainer->setFixedAspectRatio (aspectRatio);
        constrainer->setMinimumWidth (minimumWidth);
    }

    int width = baseWidth, height = baseHeight;
    if (auto* preferences = processor.getPreferences())
    {
        width = preferences->getIntValue (widthKey.toString(), baseWidth);
        height = preferences->getIntValue (heightKey.toString(), baseHeight);

        // A stored size of another proportion is used as it is; one that no
        // window can take (edited by hand, or corrupt) falls back to the default.
        if (width <= 0 || height <= 0 || width > largestSize || height > largestSize)
        {
            width = baseWidth;
            height = baseHeight;
        }
    }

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
