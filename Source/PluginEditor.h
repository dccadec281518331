#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/MainComponent.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** The editor window: the canvas (editor/EditorSize.h) scaled uniformly with
    the window's width, resizable at the canvas's proportion; the size is remembered. */
class VorlaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VorlaneAudioProcessorEditor (VorlaneAudioProcessor&);
    ~VorlaneAudioProcessorEditor() override;

    void resized() override;
    /** Keys that reach the window with nothing in it focused go to the canvas. */
    bool keyPressed (const juce::KeyPress&) override;

    MainComponent& getMainComponent() noexcept { return mainComponent; }

    /** The size a new editor opens at: the one stored in the preferences
        (also of another proportion), else the canvas's. */
    static juce::Point<int> storedSize (const juce::PropertySet* preferences);

private:
    VorlaneAudioProcessor& processor;
    MainComponent mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaneAudioProcessorEditor)
};

} // namespace vorlane
