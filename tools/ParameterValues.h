#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace vorlane::host
{

/** What a hosted parameter accepts, found through the host interface alone, as
    a DAW sees it:
    - its range in plain units, by bisecting the plug-in's own text parsing
      (which clamps: every number at or below the minimum maps to 0);
    - its named values: the texts the plug-in shows that are not a number in
      the parameter's unit ("SQUARE", "1/4", "POST", "-INF dB"), each with a
      normalised position inside the span that shows it;
    - where every step of the parameter has a name (an LV2 host's choices and
      switches, a VST3 host's bypass), numbers are the steps' indices. */
class ParameterValues
{
public:
    explicit ParameterValues (juce::AudioProcessorParameter& parameter);

    struct Named
    {
        juce::String text;
        float normalised;
    };

    /** The normalised value for a user's text: one of the named values (case
        does not matter, the unit may be left out), or a number in plain units
        within the range (the unit may follow it). Otherwise nothing, and the
        reason in error. */
    std::optional<float> parse (const juce::String& text, juce::String& error) const;

    /** "0 to 100 %", "0 to 6, or one of SINE, SQUARE, ..." */
    juce::String describe() const;

    double minimum() const noexcept { return lowest; }
    double maximum() const noexcept { return highest; }
    const std::vector<Named>& names() const noexcept { return named; }
    /** Whether every step has a name of its own, and numbers are the steps' indices. */
    bool stepsAreNamed() const noexcept { return indexed; }

    /** The normalised value for a number as documents store it: a step's
        index where every step is named (parse()), else the plug-in's own text
        parsing of it (which clamps). */
    static float normalisedForStored (juce::AudioProcessorParameter& parameter, const juce::String& number);

    /** A number, optionally followed by the unit; finite numbers only. */
    static std::optional<double> parseNumber (const juce::String& text, const juce::String& unit = {});

    /** Up to six significant digits, no trailing zeros ("0.001", "11000", "-70"). */
    static juce::String formatNumber (double x);

private:
    juce::AudioProcessorParameter& parameter;
    juce::String unit;
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    std::vector<Named> named;
    bool indexed = false; // numbers are indices into named

    float normalisedFor (double plain) const;
    double boundaryEnd (bool top) const;
};

} // namespace vorlane::host
