#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "PluginProcessor.h"

namespace vorlane::test
{

/** Runs the message loop until done() holds, at most for the given time. */
inline void runMessagesUntil (const std::function<bool()>& done, double milliseconds = 5000.0)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! done() && juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

/** Sets a parameter of a processor from a plain value, as a host would. */
inline void setPlain (VorlaneAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getTreeState().getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A play head that reports a fixed tempo (or none). */
struct FixedTempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.hasValue())
            info.setBpm (*bpm);
        return info;
    }
};

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

inline juce::AudioBuffer<float> constantBlock (int n, float value)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, n);
    return b;
}

inline juce::AudioBuffer<float> sineBlock (int n, double freq, double sampleRate, float amp, int offset = 0)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (i + offset) / sampleRate));
    return b;
}

/** Writes a picture of part of a component for the documentation, into
    VORLANE_PICTURE_DIR if set, else the given folder (docs/). */
inline void writeDocumentationPicture (juce::Component& c, juce::Rectangle<int> area, const juce::String& docsDir,
                                       const char* name)
{
    const juce::File dir (juce::SystemStats::getEnvironmentVariable ("VORLANE_PICTURE_DIR", docsDir));
    dir.createDirectory();
    const auto file = dir.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (area, true, 1.0f), out);
}

} // namespace vorlane::test
