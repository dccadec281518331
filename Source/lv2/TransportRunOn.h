#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vorlane::lv2
{

/** A host sends the transport position when it changes (a locate, a new tempo
    or speed), not necessarily every cycle (Ardour does not): between its
    messages the position runs on from the last one, as the host's transport
    does, at the speed the last message gave. */
class TransportRunOn
{
public:
    explicit TransportRunOn (double sampleRateIn) noexcept : sampleRate (sampleRateIn) {}

    /** The speed of a position message (time:speed); none, or one that is not
        finite, stands the transport still. */
    void setSpeed (juce::Optional<float> speedIn) noexcept;
    bool isPlaying() const noexcept { return speed != 0.0; }

    /** The quarter note of the bar's start, from a message's beat (time:beat),
        beat within the bar (time:barBeat) and signature. */
    static juce::Optional<double> getLastBarStart (juce::Optional<double> beat,
                                                   juce::Optional<double> barBeat,
                                                   juce::Optional<float> numerator,
                                                   juce::Optional<std::int32_t> denominator) noexcept;

    /** Moves position numSamples on: the time, the quarter note (given a
        finite tempo) and, past a bar line, the bar's start and count. */
    void advance (juce::AudioPlayHead::PositionInfo& position, std::uint32_t numSamples) const;

private:
    double speed = 0.0;
    double sampleRate;
};

} // namespace vorlane::lv2
