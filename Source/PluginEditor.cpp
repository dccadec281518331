#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "Preferences.h"
#include "editor/EditorSize.h"

namespace vorlane
{

VorlaneAudioProcessorEditor::VorlaneAudioProcessorEditor (VorlaneAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p), mainComponent (p)
{
    addAndMakeVisible (mainComponent);
    setResizable (true, true);

    if (auto* bounds = getConstrainer())
    {
        bounds->setFixedAspectRatio (editorSize::aspectRatio);
        bounds->setMinimumWidth (editorSize::minimumWidth);
    }

    const auto size = storedSize (processor.getPreferences());
    setSize (size.x, size.y);
}

juce::Point<int> VorlaneAudioProcessorEditor::storedSize (const juce::PropertySet* preferences)
{
    // A stored size of another proportion is used as it is; one that no window
    // can take (edited by hand, or corrupt) falls back to the default.
    return preferences::readEditorSize (preferences, { editorSize::width, editorSize::height },
                                        editorSize::minimumWidth);
}

VorlaneAudioProcessorEditor::~VorlaneAudioProcessorEditor() = default;

void VorlaneAudioProcessorEditor::resized()
{
    mainComponent.setBounds (0, 0, editorSize::width, editorSize::height);
    const float scale = (float) getWidth() / (float) editorSize::width;
    mainComponent.setTransform (juce::AffineTransform::scale (scale));

    preferences::storeEditorSize (processor.getPreferences(), { getWidth(), getHeight() });
}

bool VorlaneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return mainComponent.keyPressed (key);
}

} // namespace vorlane
