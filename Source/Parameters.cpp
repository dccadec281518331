/*
 * Defines the parameters in one table and builds from it what hosts and the rest of the plug-in
 * use. addParameters() walks the rows and gives each parameter its range, default and a pair of
 * text conversions: the row's text function for display, and for typed text a match against the
 * step names, then leadingNumber(). isValueText() runs that pair there and back to tell whether a
 * text means anything. The text functions thus serve both directions, and changing a name also
 * changes what can be typed.
 */
#include "Parameters.h"

#include <cmath>
#include <optional>

#include "hlvnlib/ParameterGesture.h"

namespace vorlane
{

namespace text
{
    juce::String percent (float x) { return juce::String (x, 2) + " %"; }
    juce::String integerHz (float x) { return juce::String (juce::roundToInt (x)) + " Hz"; }
    juce::String threeDecimalHz (float x) { return juce::String (x, 3) + " Hz"; }

    juce::String decibels (float x)
    {
        // This test comes first because the floor has no number to show; zero itself falls to the
        // next branch and reads "+0.00 dB".
        if (x <= gainFloorDb)
            return "-INF dB";
        if (x >= 0.0f)
            return "+" + juce::String (x, 2) + " dB";
        return juce::String (x, 2) + " dB";
    }

    juce::String offOn (float x) { return x < 0.5f ? "OFF" : "ON"; }
    juce::String prePost (float x) { return x < 0.5f ? "PRE" : "POST"; }

    juce::String waveName (float x)
    {
        static const char* const names[] = { "SINE", "SQUARE", "SAW UP", "SAW DOWN",
                                             "TRIANGLE", "RANDOM", "SMOOTH RANDOM" };
        const int i = juce::roundToInt (x);
        // The 7 must match the number of names. Outside 0 to 6 the text is empty instead of an
        // access past the array.
        return juce::isPositiveAndBelow (i, 7) ? juce::String (names[i]) : juce::String();
    }

    juce::String syncedRateName (float x)
    {
        static const char* const names[] = { "8 BARS", "6 BARS", "4 BARS", "3 BARS", "2 BARS", "1 BAR",
                                             "1/2d", "2/3", "1/2", "1/4d", "1/3", "1/4",
                                             "1/8d", "1/8", "1/16d", "1/16", "1/32d", "1/32",
                                             "1/64d", "1/64", "1/128d", "1/128" };
        // The position in the list is the parameter's value: 5 is "1 BAR", 11 is "1/4". Inserting
        // a name would shift the meaning of the stored values after it.
        const int i = juce::roundToInt (x);
        return juce::isPositiveAndBelow (i, 22) ? juce::String (names[i]) : juce::String();
    }
}

namespace
{
    /** The number a text starts with, as the framework reads it (an infinity
        included), times a thousand when a "k" follows it ("2.8k", "2.8 kHz");
        nothing when it starts with no number ("nan" is none). */
    std::optional<float> leadingNumber (const juce::String& text)
    {
        // Lower case lets the tests below look for 'e', "inf" and 'k' only, so "2.8K" and "-INF
        // dB" are read too.
        const auto t = text.trim().toLowerCase();
        int i = 0;
        const int n = t.length();
        // Returns its own start when no digit stands there, which is how the callers tell an empty
        // run.
        const auto digitsFrom = [&] (int from) { int j = from; while (j < n && juce::CharacterFunctions::isDigit (t[j])) ++j; return j; };

        if (i < n && (t[i] == '-' || t[i] == '+'))
            ++i;

        const int mantissa = i;
        int end = digitsFrom (i);
        bool anyDigit = end > mantissa;
        if (end < n && t[end] == '.')
        {
            const int fraction = digitsFrom (end + 1);
            // Digits on either side of the point are enough: ".5" and "5." are numbers, a lone "."
            // is not.
            anyDigit = anyDigit || fraction > end + 1;
            end = fraction;
        }

        if (! anyDigit)
        {
            if (! t.substring (mantissa).startsWith ("inf"))
                return std::nullopt;
            // The longer word also starts with "inf", so it is tested here to skip all 8 letters.
            // For "-inf db" the mantissa starts at 1 and end becomes 4, which keeps the sign in
            // the part that is parsed.
            end = mantissa + (t.substring (mantissa).startsWith ("infinity") ? 8 : 3);
        }
        else if (end < n && t[end] == 'e')
        {
            int exponent = end + 1;
            if (exponent < n && (t[exponent] == '-' || t[exponent] == '+'))
                ++exponent;
            // An 'e' without digits after it is not part of the number: "2e" keeps end at 1 and
            // reads as 2.
            if (const int exponentEnd = digitsFrom (exponent); exponentEnd > exponent)
                end = exponentEnd;
        }

        auto value = t.substring (0, end).getFloatValue();
        // Looks only behind the number: in "2.8 khz" end is 3, the rest trims to "khz", and 2.8
        // becomes 2800.
        if (t.substring (end).trimStart().startsWithChar ('k'))
            value *= 1000.0f;
        return value;
    }
} // namespace

bool isValueText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (leadingNumber (trimmed).has_value())
        return true;

    // A value's own name ("SQUARE", "POST").
    return trimmed.isNotEmpty() && parameter.getText (parameter.getValueForText (trimmed), 1024).trim().equalsIgnoreCase (trimmed);
}

const std::array<ParameterSpec, numParameters>& parametersInHostOrder()
{
    using R = ParameterRanges;
    // The order of the rows is the order in which addParameters() creates the parameters, and is
    // separate from the index in the first column. Defaults are in plain units, such as 100 for a
    // full percentage. The range is a pointer to a member, so it needs a ParameterRanges object to
    // be read. A null text function leaves the text to the framework.
    static const std::array<ParameterSpec, numParameters> specs { {
        { filterCutoff,         paramID::filterCutoff,         "Cutoff",             "Hz", &R::cutoffRange,      cutoffMaximumHz, text::integerHz },
        { filterResonance,      paramID::filterResonance,      "Resonance",          "%",  &R::percentRange,     0.0f,            text::percent },
        { filterCutoffModDepth, paramID::filterCutoffModDepth, "Cutoff Mod Depth",   "%",  &R::percentRange,     0.0f,            text::percent },
        { lfoRate,              paramID::lfoRate,              "LFO Rate",           "Hz", &R::lfoRateRange,     1.0f,            text::threeDecimalHz },
        { lfoHighRate,          paramID::lfoHighRate,          "LFO High Rate",      "Hz", &R::lfoHighRateRange, 60.0f,           text::integerHz },
        { lfoHighRateMode,      paramID::lfoHighRateMode,      "LFO High Rate Mode", "",   &R::switchRange,      0.0f,            nullptr },
        { lfoWave,              paramID::lfoWave,              "LFO Wave",           "",   &R::lfoWaveRange,     0.0f,            text::waveName },
        { lpfGain,              paramID::lpfGain,              "LPF Gain",           "dB", &R::filterGainRange,  0.0f,            text::decibels },
        { hpfGain,              paramID::hpfGain,              "HPF Gain",           "dB", &R::filterGainRange,  gainFloorDb,     text::decibels },
        { bpfGain,              paramID::bpfGain,              "BPF Gain",           "dB", &R::filterGainRange,  gainFloorDb,     text::decibels },
        { notchGain,            paramID::notchGain,            "NOTCH Gain",         "dB", &R::filterGainRange,  gainFloorDb,     text::decibels },
        { lfoSync,              paramID::lfoSync,              "LFO Sync",           "",   &R::switchRange,      0.0f,            nullptr },
        { lfoSyncedRate,        paramID::lfoSyncedRate,        "LFO Synced Rate",    "",   &R::syncedRateRange,  5.0f,            text::syncedRateName },
        { drive,                paramID::drive,                "Drive",              "%",  &R::percentRange,     0.0f,            text::percent },
        { shape,                paramID::shape,                "Shape",              "%",  &R::percentRange,     50.0f,           text::percent },
        { feedback,             paramID::feedback,             "Feedback",           "%",  &R::percentRange,     0.0f,            text::percent },
        { filterPost,           paramID::filterPost,           "Filter Pre/Post",    "",   &R::switchRange,      0.0f,            text::prePost },
        { outGain,              paramID::outGain,              "Out Gain",           "dB", &R::outGainRange,     0.0f,            text::decibels },
        { dryWet,               paramID::dryWet,               "Dry/Wet",            "%",  &R::percentRange,     100.0f,          text::percent },
        { filterActive,         paramID::filterActive,         "Filter Active",      "",   &R::switchRange,      1.0f,            text::offOn },
        { distortionActive,     paramID::distortionActive,     "Distortion Active",  "",   &R::switchRange,      1.0f,            text::offOn },
    } };
    return specs;
}

const std::array<juce::String, numParameters>& parameterIdList()
{
    static const std::array<juce::String, numParameters> ids = []
    {
        std::array<juce::String, numParameters> result;
        // Placed by index, not by row, so the list can be read with the same index as the raw
        // values.
        for (const auto& spec : parametersInHostOrder())
            result[(size_t) spec.index] = spec.id;
        return result;
    }();
    return ids;
}

bool hostIsAbletonLive()
{
    // Detected on the first call and kept, since the host cannot change while the process runs.
    static const bool isLive = juce::PluginHostType().isAbletonLive();
    return isLive;
}

void setParameterFromCode (juce::RangedAudioParameter& parameter, float normalisedValue, bool isLive)
{
    // The value is already normalised, so a caller holding plain units converts it through the
    // parameter's range first. The last argument is the opposite of isLive.
    hlvnlib::writeParameter (parameter, normalisedValue, ! isLive);
}

void addParameters (juce::AudioProcessorValueTreeState& tree, const ParameterRanges& ranges)
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;

    for (const auto& spec : parametersInHostOrder())
    {
        // Switches and stepped parameters are declared neither boolean nor discrete like the
        // others; their steps come only from the range's interval.
        auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                              .withLabel (spec.label)
                              .withAutomatable (true)
                              .withMeta (false)
                              .withDiscrete (false)
                              .withBoolean (false)
                              .withCategory (juce::AudioProcessorParameter::genericParameter);

        // A stepped parameter with named values ("SQUARE", "1/4", "POST")
        // takes the value whose name the text is, in any case.
        std::vector<std::pair<juce::String, float>> names;
        const auto& range = ranges.*(spec.range);

        // The interval test also keeps the loop finite, as a step of 0 would never reach the end.
        // OFF/ON names are included here, unlike in the LV2 scale points, so "on" can be typed.
        if (spec.toText != nullptr && range.interval >= 1.0f && range.end - range.start <= 64.0f)
            for (float v = range.start; v <= range.end; v += range.interval)
                names.emplace_back (spec.toText (v), v);

        // Otherwise the leading number of the text, as the framework reads it,
        // a "k" after it for thousands ("2.8k", "2.8 kHz"), and 0 without a
        // number ("nan" included: it would otherwise become a NaN value).
        // Infinities are fine: the range clamps them ("-INF dB" is -70 dB).
        attributes = attributes.withValueFromStringFunction ([names] (const juce::String& text)
        {
            const auto trimmed = text.trim();

            // Names go before numbers because many synced rates start with a digit: "1/4" means
            // 11, but its leading number is 1, the value of "6 BARS".
            for (const auto& [name, value] : names)
                if (name.isNotEmpty() && trimmed.equalsIgnoreCase (name))
                    return value;

            return leadingNumber (trimmed).value_or (0.0f);
        });

        if (spec.toText != nullptr)
        {
            // A copy of the function pointer, so the stored lambda does not refer to the loop's
            // variable. The maximum length it is passed is ignored.
            auto* toText = spec.toText;
            attributes = attributes.withStringFromValueFunction ([toText] (float v, int) { return toText (v); });
        }

        tree.createAndAddParameter (std::make_unique<Parameter> (juce::ParameterID { spec.id, 1 },
                                                                 spec.name,
                                                                 ranges.*(spec.range),
                                                                 spec.defaultValue,
                                                                 attributes));
    }
}

} // namespace vorlane
