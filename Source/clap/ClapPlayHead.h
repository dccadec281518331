/*
 * Translates a CLAP transport event into a JUCE position whenever getPosition is called, instead
 * of storing a copy. Only the pointer is held, so the event has to stay valid for as long as a
 * position may be read from it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/events.h>
#include <clap/fixedpoint.h>

namespace vorlane::clap
{

/** The host's transport of the current block, as JUCE's play head. Set at the
    start of each process call; read by the processor in that call. */
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    void setTransport (const clap_event_transport_t* t) noexcept { transport = t; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Without a transport the position exists, but none of its optional fields is set.
        if (transport == nullptr)
            return info;

        // A field the host does not flag stays unset, so the processor can tell unknown from zero.
        const auto flags = transport->flags;
        if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
            info.setBpm (transport->tempo);
        if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
            info.setTimeSignature (TimeSignature { transport->tsig_num, transport->tsig_denom });
        if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
        {
            // CLAP sends beats and seconds as fixed-point integers. Dividing as doubles keeps the
            // fraction: 4.5 times the factor gives 4.5.
            info.setPpqPosition ((double) transport->song_pos_beats / (double) CLAP_BEATTIME_FACTOR);
            info.setPpqPositionOfLastBarStart ((double) transport->bar_start / (double) CLAP_BEATTIME_FACTOR);
            info.setBarCount (transport->bar_number);
        }
        if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
            info.setTimeInSeconds ((double) transport->song_pos_seconds / (double) CLAP_SECTIME_FACTOR);
        info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
        info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
        info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
        return info;
    }

private:
    const clap_event_transport_t* transport = nullptr;
};

} // namespace vorlane::clap
