#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

namespace hlvnlib
{

/** MIDI continuous-controller map: binds controllers to parameters and applies
    incoming controller values once per block. */
class CCMapper
{
public:
    explicit CCMapper (const juce::String& productName);

    /** Audio thread: applies the block's controller messages to bound parameters. */
    void processMidi (const juce::MidiBuffer& midi, juce::AudioProcessorValueTreeState& parameters);

    void assignLastCC (const juce::String& paramID);
    void clearMapping (const juce::String& paramID);
    void clearAll();
    bool loadMap (const juce::XmlElement& xml);
    std::unique_ptr<juce::XmlElement> createXml() const;

    int getLastCC() const noexcept { return lastCC.load(); }

    juce::ValueTree mapTree;
    std::atomic<int> lastCC { -1 };
};

} // namespace hlvnlib
