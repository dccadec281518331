/*
 * Translates between the plain values a CLAP plug-in works in and the normalised floats JUCE works
 * in. Values and texts are asked of the plug-in on each call; what is kept between calls is a
 * short list of (float, plain) pairs, shared by the const methods under seenLock. current and
 * getValueForText record pairs through remember, and plainFor, which serves setValue and getText,
 * looks there before it computes a value from the range.
 */
#include "ClapHostedParameter.h"

#include <algorithm>
#include <cmath>

namespace vorlane::host
{

// unitOf runs before seen and seenLock are constructed, so it must go through textOf and not
// through plainFor or remember.
ClapHostedParameter::ClapHostedParameter (const clap_plugin_t& p, const clap_plugin_params_t& ps,
                                          const clap_param_info_t& i, Send s)
    : plugin (p), params (ps), info (i), send (std::move (s)),
      stepped ((i.flags & CLAP_PARAM_IS_STEPPED) != 0),
      unit (unitOf())
{
}

juce::String ClapHostedParameter::getName (int maximumLength) const
{
    return juce::String::fromUTF8 (info.name).substring (0, maximumLength);
}

int ClapHostedParameter::getNumSteps() const
{
    return stepped ? juce::jmax (2, (int) std::lround (info.max_value - info.min_value) + 1)
                   : juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String ClapHostedParameter::getText (float normalised, int maximumLength) const
{
    return textOf (plainFor (normalised)).substring (0, maximumLength);
}

float ClapHostedParameter::getValueForText (const juce::String& text) const
{
    double plain = 0.0;
    // Text the plug-in cannot read, or a non-finite result, gives the present value back.
    if (! params.text_to_value (&plugin, info.id, text.toRawUTF8(), &plain) || ! std::isfinite (plain))
        return getValue();
    return remember (plain);
}

double ClapHostedParameter::current() const
{
    double value = info.default_value;
    params.get_value (&plugin, info.id, &value);
    remember (value);
    return value;
}

float ClapHostedParameter::normalise (double plain) const
{
    const auto span = info.max_value - info.min_value;
    return span > 0.0 ? (float) juce::jlimit (0.0, 1.0, (plain - info.min_value) / span) : 0.0f;
}

float ClapHostedParameter::remember (double plain) const
{
    const auto n = normalise (plain);
    const std::lock_guard<std::mutex> hold (seenLock);
    const auto same = std::find_if (seen.begin(), seen.end(), [n] (const auto& s) { return s.first == n; });
    // An equal float takes the newer plain value. Re-adding it at the back keeps the latest last,
    // so the entry dropped beyond eight is the oldest.
    if (same != seen.end())
        seen.erase (same);
    seen.push_back ({ n, plain });
    if (seen.size() > 8)
        seen.erase (seen.begin());
    return n;
}

double ClapHostedParameter::plainFor (float normalised) const
{
    {
        const std::lock_guard<std::mutex> hold (seenLock);
        for (auto s = seen.rbegin(); s != seen.rend(); ++s)
            if (s->first == normalised)
                return s->second;
    }
    // No pair matched: a stepped range of 0 to 3 at 0.5 gives 1.5, rounded to step 2.
    const auto plain = info.min_value + (double) juce::jlimit (0.0f, 1.0f, normalised) * (info.max_value - info.min_value);
    return stepped ? std::round (plain) : plain;
}

juce::String ClapHostedParameter::textOf (double plain) const
{
    char text[256] {};
    if (! params.value_to_text (&plugin, info.id, plain, text, sizeof (text)))
        return juce::String (plain);
    return juce::String::fromUTF8 (text);
}

/** CLAP has no unit field: the word after the number the plug-in shows at one
    end of the range ("80 Hz"), where the other end's text ends with it too
    ("-INF dB" and "+6.00 dB", not "8 BARS" and "1/128"). */
juce::String ClapHostedParameter::unitOf() const
{
    const auto low = textOf (info.min_value).trim(), high = textOf (info.max_value).trim();
    for (const auto& text : { low, high })
    {
        const auto number = text.upToFirstOccurrenceOf (" ", false, false);
        const auto word = text.fromFirstOccurrenceOf (" ", false, false).trim();
        // "-INF" fails the digits test, so for "-INF dB" the unit comes from the other end's text.
        if (number.isNotEmpty() && number.containsOnly ("0123456789+-.eE") && word.isNotEmpty()
            && low.endsWith (" " + word) && high.endsWith (" " + word))
            return word;
    }
    return {};
}

} // namespace vorlane::host
