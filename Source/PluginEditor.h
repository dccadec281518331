#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/MainComponent.h"

class VorlaneAudioProcessor;

/** The editor window: the 700 x 400 main panel scaled uniformly with the
    window's width, resizable at a fixed 7:4 ratio; the size is remembered. */
class VorlaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int baseWidth = 700;
    static constexpr int baseHeight = 400;
    static constexpr double aspectRatio = 1.75;
    static constexpr int minimumWidth = 87;

    explicit VorlaneAudioProcessorEditor (VorlaneAudioProcessor&);
    ~VorlaneAudioProcessorEditor() override;

    void resized() override;

    vorlane::MainComponent& getMainComponent() noexcept { return mainComponent; }

private:
    VorlaneAudioProcessor& processor;
    vorlane::MainComponent mainComponent;
    const juce::Identifier widthKey { "editor_width" };
    const juce::Identifier heightKey { "editor_height" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaneAudioProcessorEditor)
};
