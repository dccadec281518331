#include "ParameterValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorlane::host
{

namespace
{
    /** Probe points for the names a parameter shows: enough that every value
        of a choice with up to a few hundred entries is seen. */
    constexpr int textProbes = 1024;

    juce::String withoutUnit (const juce::String& text, const juce::String& unit)
    {
        const auto t = text.trim();
        if (unit.isNotEmpty() && t.endsWithIgnoreCase (unit))
            return t.dropLastCharacters (unit.length()).trimEnd();
        return t;
    }
}

std::optional<double> ParameterValues::parseNumber (const juce::String& text, const juce::String& unit)
{
    const auto t = withoutUnit (text, unit);
    if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
        return std::nullopt;

    const std::string s = t.toStdString();
    char* end = nullptr;
    const double x = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || ! std::isfinite (x))
        return std::nullopt;
    return x;
}

juce::String ParameterValues::formatNumber (double x)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", x == 0.0 ? 0.0 : x);
    return text;
}

float ParameterValues::normalisedFor (double plain) const
{
    char text[40];
    std::snprintf (text, sizeof (text), "%.9g", plain);
    return parameter.getValueForText (text);
}

double ParameterValues::boundaryEnd (bool top) const
{
    static const double ladder[] = { -1e6, -1e5, -1e4, -1e3, -100, -10, -1, -1e-3, 0,
                                     1e-3, 1, 10, 100, 1e3, 1e4, 1e5, 1e6 };
    constexpr int rungs = (int) std::size (ladder);
    const double unbounded = top ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();

    // Rungs in the direction away from the end: upwards for the bottom end.
    std::vector<double> order (ladder, ladder + rungs);
    if (top)
        std::reverse (order.begin(), order.end());

    // Where the value first leaves `from`, walking away from the end: the last
    // position that still gives `from` and the first that does not.
    const auto boundaryAfter = [&] (double start, float from, double& boundary, float& beyond)
    {
        auto rung = std::find_if (order.begin(), order.end(), [&] (double x) { return top ? x < start : x > start; });
        for (; rung != order.end(); ++rung)
        {
            const float v = normalisedFor (*rung);
            if (v != from)
            {
                double same = start, other = *rung;
                for (int k = 0; k < 80; ++k)
                {
                    const double mid = 0.5 * (same + other);
                    (normalisedFor (mid) == from ? same : other) = mid;
                }
                boundary = 0.5 * (same + other);
                beyond = normalisedFor (other);
                return true;
            }
        }
        return false;
    };

    const float endValue = top ? 1.0f : 0.0f;
    if (normalisedFor (order.front()) != endValue)
        return unbounded;

    double first = 0.0, second = 0.0;
    float next = 0.0f, unused = 0.0f;
    if (! boundaryAfter (order.front(), endValue, first, next))
        return unbounded;

    // A parameter with two values has no second boundary: its values are
    // taken to be a step of one apart (a switch's 0 and 1).
    const double step = boundaryAfter (first + (top ? -1e-6 : 1e-6) * juce::jmax (1.0, std::abs (first)), next, second, unused)
                            ? std::abs (second - first)
                            : 1.0;
    // The bisection leaves float noise: keep four digits below the step.
    const double end = top ? first + 0.5 * step : first - 0.5 * step;
    const double grain = step * 1e-4;
    return std::round (end / grain) * grain;
}

ParameterValues::ParameterValues (juce::AudioProcessorParameter& p)
    : parameter (p), unit (p.getLabel().trim())
{
    // The names: every text that is not a plain number, at the middle of the
    // first span of positions that shows it.
    juce::String current;
    int runStart = 0;
    const auto closeRun = [&] (int runEnd)
    {
        if (current.isEmpty() || parseNumber (current, unit).has_value())
            return;
        for (const auto& n : named)
            if (n.text == current)
                return;
        named.push_back ({ current, (float) (runStart + runEnd) * 0.5f / (float) textProbes });
    };

    for (int i = 0; i <= textProbes; ++i)
    {
        const auto text = parameter.getText ((float) i / (float) textProbes, 1024).trim();
        if (text != current)
        {
            closeRun (i - 1);
            current = text;
            runStart = i;
        }
    }
    closeRun (textProbes);

    // A parameter whose every step has a name of its own (a host's list of
    // choices, a two-way switch) takes the step's index as its number.
    if (named.size() >= 2 && parameter.getNumSteps() == (int) named.size())
    {
        indexed = true;
        lowest = 0.0;
        highest = (double) named.size() - 1.0;
        return;
    }

    // The range. An end whose text is a number in the parameter's unit is
    // that number ("80 Hz"). Otherwise ("-INF dB", "SINE") it is found from
    // the plug-in's parsing, which snaps to the parameter's step and clamps:
    // below min + step/2 everything maps to 0, and the next change comes one
    // step later, so two bisected boundaries give both step and end.
    if (const auto low = parseNumber (parameter.getText (0.0f, 1024), unit))
        lowest = *low;
    else
        lowest = boundaryEnd (false);

    if (const auto high = parseNumber (parameter.getText (1.0f, 1024), unit))
        highest = *high;
    else
        highest = boundaryEnd (true);
}

std::optional<float> ParameterValues::parse (const juce::String& text, juce::String& error) const
{
    const auto t = text.trim();

    for (const auto& n : named)
        if (t.equalsIgnoreCase (n.text) || (unit.isNotEmpty() && t.equalsIgnoreCase (withoutUnit (n.text, unit))))
            return n.normalised;

    const auto number = parseNumber (t, unit);
    if (! number.has_value())
    {
        error = (named.empty() ? "not a number; " : "neither a number nor a name of its values; ")
                + parameter.getName (64) + " takes " + describe();
        return std::nullopt;
    }

    if (indexed)
    {
        if (*number != std::floor (*number) || *number < lowest || *number > highest)
        {
            error = "not one of its values; " + parameter.getName (64) + " takes " + describe();
            return std::nullopt;
        }
        // A host puts step k of n at k / (n - 1); the middle of the span that
        // shows the name is the fallback.
        const auto& step = named[(size_t) *number];
        const auto exact = (float) (*number / highest);
        return parameter.getText (exact, 1024).trim() == step.text ? exact : step.normalised;
    }

    // Bisection and the parser's single precision leave a little slack at the ends.
    const double slack = 1e-6 * juce::jmax (1.0, std::isfinite (highest - lowest) ? highest - lowest : 1.0);
    if (*number < lowest - slack || *number > highest + slack)
    {
        error = "out of range; " + parameter.getName (64) + " takes " + describe();
        return std::nullopt;
    }

    return normalisedFor (*number);
}

float ParameterValues::normalisedForStored (juce::AudioProcessorParameter& p, const juce::String& number)
{
    // Only a parameter with a few steps can have every step named.
    if (p.isDiscrete() && p.getNumSteps() <= textProbes)
    {
        const ParameterValues values (p);
        juce::String unused;
        if (values.indexed)
            if (const auto normalised = values.parse (number, unused))
                return *normalised;
    }

    return p.getValueForText (number);
}

juce::String ParameterValues::describe() const
{
    juce::String range;
    if (std::isfinite (lowest) && std::isfinite (highest))
        range = formatNumber (lowest) + " to " + formatNumber (highest);
    else if (std::isfinite (lowest))
        range = formatNumber (lowest) + " or more";
    else if (std::isfinite (highest))
        range = formatNumber (highest) + " or less";
    else
        range = "any number";

    if (unit.isNotEmpty())
        range << " " << unit;

    if (named.empty())
        return range;

    juce::StringArray texts;
    for (const auto& n : named)
        texts.add (n.text);
    return range + (named.size() == 1 ? ", or " : ", or one of ") + texts.joinIntoString (", ");
}

} // namespace vorlane::host
