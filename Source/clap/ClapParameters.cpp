/*
 * Carries parameter values both ways between a CLAP host and JUCE parameters, through one fixed
 * table of entries. From the host, takeHostEvent keeps a value in its entry and applyHostValues
 * later sets it on the JUCE parameter. The other way, JUCE's listener callbacks end in note, which
 * sets bits in an entry's atomic pending mask, and writeOutputEvents turns those bits into events.
 * Two thread-local flags steer note: one drops changes that came from the host, the other skips
 * the flush request.
 */
#include "ClapParameters.h"

#include <cmath>
#include <cstring>

namespace vorlane::clap
{

namespace
{
// Per thread, so a state load on one thread does not hide an edit made at the same moment on
// another.
thread_local bool inHostChange = false;
thread_local bool onAudioThread = false;

void copyText (const juce::String& text, char* out, size_t size) noexcept
{
    if (size == 0)
        return;
    const auto utf8 = text.toRawUTF8();
    // size counts bytes, with one kept for the terminator. With size 4 and a text whose bytes 2
    // and 3 form one character, length steps back from 3 to 2 and that character is left out
    // whole.
    auto length = std::min (std::strlen (utf8), size - 1);
    // Never cut a character in two.
    while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
        --length;
    std::memcpy (out, utf8, length);
    out[length] = '\0';
}
} // namespace

// The old flag is kept and put back, so an inner scope that ends does not end the outer one.
ClapParameters::HostChangeScope::HostChangeScope() noexcept : previous (inHostChange) { inHostChange = true; }
ClapParameters::HostChangeScope::~HostChangeScope() { inHostChange = previous; }
ClapParameters::AudioThreadScope::AudioThreadScope() noexcept : previous (onAudioThread) { onAudioThread = true; }
ClapParameters::AudioThreadScope::~AudioThreadScope() { onAudioThread = previous; }

// Clearing the top bit also keeps an id from equalling CLAP_INVALID_ID, whose bits are all set; a
// hash of 0x80000005 becomes 5.
clap_id ClapParameters::idFor (const juce::String& parameterID) noexcept
{
    // As JUCE's VST3 wrapper numbers a parameter (with its Studio One
    // compatible setting, the default): the string's hash, top bit clear.
    return static_cast<clap_id> (parameterID.hashCode()) & 0x7fffffffu;
}

ClapParameters::ClapParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                juce::AudioProcessorParameter& bypass,
                                std::function<void()> flush)
    : requestFlush (std::move (flush))
{
    jassert (parameters.size() == numParameters);

    for (int i = 0; i < count; ++i)
    {
        // The bypass takes the last slot, after the processor's own parameters in their list
        // order. entryFor relies on this layout.
        auto* p = i < numParameters ? parameters[i] : &bypass;
        auto& e = entries[(size_t) i];
        e.parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        jassert (e.parameter != nullptr);
        e.id = idFor (e.parameter->getParameterID());
        const auto& range = e.parameter->getNormalisableRange();
        // Only a whole-number range of limited span counts as stepped: 0 to 3 with interval 1
        // does, 20 to 20000 with the same interval does not.
        e.stepped = range.interval >= 1.0f && range.end - range.start <= 64.0f;
        e.parameter->addListener (this);
    }
}

ClapParameters::~ClapParameters()
{
    // The parameters must still exist here, so this object has to be destroyed before they are.
    for (auto& e : entries)
        e.parameter->removeListener (this);
}

const ClapParameters::Entry* ClapParameters::find (clap_id id) const noexcept
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

ClapParameters::Entry* ClapParameters::entryFor (int parameterIndex) noexcept
{
    // The bypass parameter belongs to no processor's list: its index is -1.
    if (parameterIndex < 0)
        return &entries[(size_t) numParameters];
    return parameterIndex < numParameters ? &entries[(size_t) parameterIndex] : nullptr;
}

double ClapParameters::plainValue (const Entry& e) const noexcept
{
    return e.parameter->convertFrom0to1 (e.parameter->getValue());
}

bool ClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= (uint32_t) count)
        return false;

    const auto& e = entries[index];
    const auto& range = e.parameter->getNormalisableRange();
    const bool isBypass = index == (uint32_t) numParameters;

    info = {};
    info.id = e.id;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE
               | (e.stepped ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED : 0u)
               | (isBypass ? (clap_param_info_flags) CLAP_PARAM_IS_BYPASS : 0u);
    info.cookie = nullptr;
    copyText (e.parameter->getName (CLAP_NAME_SIZE), info.name, sizeof (info.name));
    info.module[0] = '\0';
    info.min_value = range.start;
    info.max_value = range.end;
    info.default_value = e.parameter->convertFrom0to1 (e.parameter->getDefaultValue());
    return true;
}

bool ClapParameters::getValue (clap_id id, double& value) const
{
    const auto* e = find (id);
    if (e == nullptr)
        return false;
    value = plainValue (*e);
    return true;
}

bool ClapParameters::valueToText (clap_id id, double value, char* text, uint32_t size) const
{
    const auto* e = find (id);
    if (e == nullptr || text == nullptr || size == 0 || std::isnan (value))
        return false;

    const auto& range = e->parameter->getNormalisableRange();
    const auto plain = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    copyText (e->parameter->getText (e->parameter->convertTo0to1 (plain), (int) size), text, size);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double& value) const
{
    const auto* e = find (id);
    if (e == nullptr || text == nullptr)
        return false;

    const auto normalised = e->parameter->getValueForText (juce::String::fromUTF8 (text));
    if (! std::isfinite (normalised))
        return false;
    value = e->parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}

bool ClapParameters::takeHostEvent (const clap_event_header_t& event) noexcept
{
    // The size test comes before the cast, so a short event is not read past its end.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return false;

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    auto* e = const_cast<Entry*> (find (change.param_id));

    // A value that is no number changes nothing; any other is held to the range.
    if (e != nullptr && ! std::isnan (change.value))
    {
        // Overwrites an earlier value: events of 0.2 and then 0.7 leave only 0.7 to apply.
        e->hasHostValue = true;
        e->hostValue = change.value;
    }
    // True even for an unknown id or a NaN: the event was a parameter value, so the caller need
    // not look at it further.
    return true;
}

void ClapParameters::applyHostValues() noexcept
{
    // setValueNotifyingHost calls this object's own listener on this thread; without the scope
    // each host value would be echoed back as an output event.
    const HostChangeScope fromHost;

    for (auto& e : entries)
    {
        if (! e.hasHostValue)
            continue;
        e.hasHostValue = false;

        const auto& range = e.parameter->getNormalisableRange();
        const auto plain = (float) juce::jlimit ((double) range.start, (double) range.end, e.hostValue);
        const auto normalised = e.parameter->convertTo0to1 (plain);

        // As the VST3 wrapper sets a value: only a change reaches the listeners.
        if (e.parameter->getValue() != normalised)
            e.parameter->setValueNotifyingHost (normalised);
    }
}

void ClapParameters::writeOutputEvents (const clap_output_events_t& out) noexcept
{
    for (auto& e : entries)
    {
        // The bits are taken before the value is read, so a change that lands later sets them
        // again and is sent next time instead of being lost.
        const auto what = e.pending.exchange (0);
        if (what == 0)
            continue;

        uint32_t sent = 0;
        const auto push = [&] (uint32_t flag, uint16_t type)
        {
            if ((what & flag) == 0)
                return true;

            bool ok;
            if (type == CLAP_EVENT_PARAM_VALUE)
            {
                clap_event_param_value_t ev {};
                ev.header = { sizeof (ev), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
                ev.param_id = e.id;
                ev.note_id = -1;
                ev.port_index = -1;
                ev.channel = -1;
                ev.key = -1;
                ev.value = plainValue (e);
                ok = out.try_push (&out, &ev.header);
            }
            else
            {
                clap_event_param_gesture_t ev {};
                ev.header = { sizeof (ev), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
                ev.param_id = e.id;
                ok = out.try_push (&out, &ev.header);
            }
            if (ok)
                sent |= flag;
            return ok;
        };

        // A refusal stops the chain: with all three bits set (7) and the value refused after the
        // begin, sent is 1 and 6 goes back to pending, so the end cannot leave before its value.
        if (push (gestureBegin, CLAP_EVENT_PARAM_GESTURE_BEGIN)
            && push (valueChanged, CLAP_EVENT_PARAM_VALUE))
            push (gestureEnd, CLAP_EVENT_PARAM_GESTURE_END);

        // What the host's list could not take leaves with the next call.
        if ((what & ~sent) != 0)
            e.pending.fetch_or (what & ~sent);
    }
}

void ClapParameters::note (int parameterIndex, uint32_t what) noexcept
{
    if (inHostChange)
        return;

    if (auto* e = entryFor (parameterIndex))
    {
        // The bits go in before the request, so a flush that runs at once finds them. On the audio
        // thread process and flush write the output events themselves.
        e->pending.fetch_or (what);
        if (! onAudioThread && requestFlush != nullptr)
            requestFlush();
    }
}

void ClapParameters::parameterValueChanged (int parameterIndex, float)
{
    // A change outside a gesture of the plug-in's (a program change, a state
    // applied by the plug-in) reaches the host as a gesture of its own.
    const auto* e = entryFor (parameterIndex);
    const bool alone = e != nullptr && ! e->inGesture.load();
    note (parameterIndex, valueChanged | (alone ? gestureBegin | gestureEnd : 0u));
}

void ClapParameters::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Tested here as well as in note, so that a gesture inside a host scope leaves inGesture
    // untouched.
    if (inHostChange)
        return;
    if (auto* e = entryFor (parameterIndex))
        e->inGesture = gestureIsStarting;
    note (parameterIndex, gestureIsStarting ? gestureBegin : gestureEnd);
}

} // namespace vorlane::clap
