#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/events.h>
#include <clap/ext/params.h>

#include "Parameters.h"

namespace vorlane::clap
{

/** The plug-in's 21 parameters and the host's bypass as CLAP parameters.

    Ids: the same numbers the VST3 publishes (JUCE's hash of each parameter's
    ID string, top bit clear), so they depend only on the ID strings, which
    never change, and not on the order of the table. Bypass hashes to 'byps'.
    Values are plain units (Hz, %, dB, a choice's index; bypass 0 or 1), the
    parameter's own range; choices and switches are stepped.

    Host values are applied as the VST3 wrapper applies them: the last value of
    each parameter in a block, before the block, so the same automation at
    block boundaries plays the same bits in both formats. Changes the plug-in
    makes itself (editor, MIDI learn, program change, presets) are noted here
    on whichever thread makes them, without locks or allocation, and leave as
    output events (gesture begin, value, gesture end) from the next process or
    flush. */
class ClapParameters : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int count = numParameters + 1;

    /** parameters: the processor's own (21, in host order); bypass: its host
        bypass parameter. requestFlush is called after a change the plug-in
        made outside the audio thread. */
    ClapParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                    juce::AudioProcessorParameter& bypass,
                    std::function<void()> requestFlush);
    ~ClapParameters() override;

    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t size) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    /** Takes one input event if it is a parameter value (kept until
        applyHostValues); false for any other event. [audio-thread] */
    bool takeHostEvent (const clap_event_header_t& event) noexcept;
    /** Sets the values taken since the last call, not reported back to the host. */
    void applyHostValues() noexcept;

    /** Writes the plug-in's own changes as output events. */
    void writeOutputEvents (const clap_output_events_t& out) noexcept;

    /** While an object of this lives, parameter changes on this thread are the
        host's (a state load) and are not reported back to it. */
    struct HostChangeScope
    {
        HostChangeScope() noexcept;
        ~HostChangeScope();
        bool previous;
    };

    /** Marks the current thread as the one processing audio (flush and
        process), where changes need no flush request. */
    struct AudioThreadScope
    {
        AudioThreadScope() noexcept;
        ~AudioThreadScope();
        bool previous;
    };

    /** The id of the parameter with this ID string (JUCE's VST3 hash). */
    static clap_id idFor (const juce::String& parameterID) noexcept;

private:
    enum Pending : uint32_t { gestureBegin = 1, valueChanged = 2, gestureEnd = 4 };

    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        clap_id id = CLAP_INVALID_ID;
        bool stepped = false;
        std::atomic<uint32_t> pending { 0 };
        // Whether the plug-in holds a gesture open on it (any thread).
        std::atomic<bool> inGesture { false };
        // The host's last value in the block being collected (audio thread).
        bool hasHostValue = false;
        double hostValue = 0.0;
    };

    const Entry* find (clap_id id) const noexcept;
    Entry* entryFor (int parameterIndex) noexcept;
    double plainValue (const Entry& e) const noexcept;
    void note (int parameterIndex, uint32_t what) noexcept;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    std::array<Entry, (size_t) count> entries;
    std::function<void()> requestFlush;
};

} // namespace vorlane::clap
