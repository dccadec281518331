/*
 * Moves a transport position forward by a block of samples, scaled by the last speed given. The
 * sample time moves first, then the quarter note, then the bar; each later stage needs more
 * fields, and when they are absent the earlier results stand.
 */
#include "TransportRunOn.h"

#include <cmath>

namespace vorlane::lv2
{

void TransportRunOn::setSpeed (juce::Optional<float> speedIn) noexcept
{
    speed = (double) speedIn.orFallback (0.0f);

    // Keeps NaN and infinity out of speed, so advance() can multiply by it and isPlaying() can
    // compare it with zero.
    if (! std::isfinite (speed))
        speed = 0.0;
}

juce::Optional<double> TransportRunOn::getLastBarStart (juce::Optional<double> beat,
                                                        juce::Optional<double> barBeat,
                                                        juce::Optional<float> numerator,
                                                        juce::Optional<std::int32_t> denominator) noexcept
{
    if (beat.hasValue() && barBeat.hasValue() && numerator.hasValue() && denominator.hasValue() && *denominator > 0)
        return *beat - *barBeat * 4.0 / *denominator;

    return {};
}

void TransportRunOn::advance (juce::AudioPlayHead::PositionInfo& position, std::uint32_t numSamples) const
{
    if (speed == 0.0)
        return;

    // A negative speed gives negative frames, and the position runs backwards.
    const auto frames = (double) numSamples * speed;

    if (const auto time = position.getTimeInSamples())
    {
        const auto newTime = *time + (std::int64_t) std::llround (frames);
        position.setTimeInSamples (newTime);
        position.setTimeInSeconds ((double) newTime / sampleRate);
    }

    const auto ppq = position.getPpqPosition();
    const auto bpm = position.getBpm();

    if (! ppq.hasValue() || ! bpm.hasValue() || ! std::isfinite (*bpm))
        return;

    // At 48000 Hz, 120 bpm and speed 1, 24000 samples add 24000 * 120 / (60 * 48000) = 1 quarter
    // note.
    const auto newPpq = *ppq + frames * *bpm / (60.0 * sampleRate);
    position.setPpqPosition (newPpq);

    const auto barStart = position.getPpqPositionOfLastBarStart();
    const auto signature = position.getTimeSignature();

    if (! barStart.hasValue() || ! signature.hasValue() || signature->numerator <= 0 || signature->denominator <= 0)
        return;

    const auto barLength = signature->numerator * 4.0 / signature->denominator;
    // Whole bars crossed: from a bar start of 4 in 4/4, a new position of 12.5 gives floor (8.5 /
    // 4) = 2, so the bar starts at 12. Running backwards, floor gives -1 just before the bar line.
    const auto bars = std::floor ((newPpq - *barStart) / barLength);

    if (! std::isfinite (bars) || bars == 0.0)
        return;

    position.setPpqPositionOfLastBarStart (*barStart + bars * barLength);

    if (const auto bar = position.getBarCount())
        position.setBarCount (*bar + (std::int64_t) bars);
}

} // namespace vorlane::lv2
