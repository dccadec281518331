/*
 * Derives an LV2 port's description from the parameter table and writes it as Turtle.
 * forParameter() finds the row by its ID and works out flags, scale points and unit from the row's
 * range, text function and label. toTurtle() then formats only what the struct holds and reads
 * neither the table nor the ranges. Nothing is cached, so each call builds a fresh description.
 */
#include "Lv2PortInfo.h"

#include "Parameters.h"
#include "lv2/TurtleText.h"

namespace vorlane
{

std::optional<Lv2PortInfo> Lv2PortInfo::forParameter (const juce::String& parameterId)
{
    const auto& specs = parametersInHostOrder();
    const auto spec = std::find_if (specs.begin(), specs.end(), [&] (const ParameterSpec& s) { return parameterId == s.id; });
    if (spec == specs.end())
        return std::nullopt;

    const ParameterRanges ranges;
    const auto& range = ranges.*(spec->range);
    Lv2PortInfo info;

    const auto isWhole = [] (float x) { return x == std::floor (x); };
    // The start must be whole as well as the step: from 0.5 a step of 1 reaches only 1.5, 2.5 and
    // so on. A range with interval 0 fails the first test.
    info.integer = range.interval >= 1.0f && isWhole (range.interval) && isWhole (range.start);

    // Stepped values with names of their own ("SQUARE", "1/4", "POST") are a
    // choice; a two-way step named OFF/ON, or not named at all, is a switch.
    const bool twoWay = range.start == 0.0f && range.end == 1.0f && range.interval == 1.0f;
    const bool named = spec->toText != nullptr && spec->toText != text::offOn;

    if (info.integer && named && range.end - range.start <= 64.0f)
    {
        info.enumeration = true;
        // Whole steps of this size add up exactly in a float, so the end value is not lost to
        // rounding: 0 to 6 by 1 gives seven points.
        for (float v = range.start; v <= range.end; v += range.interval)
            info.scalePoints.push_back ({ spec->toText (v), v });
    }
    else if (twoWay)
    {
        info.toggled = true;
    }

    // The knob's travel bunches up the low end of a range above zero.
    info.logarithmic = range.skew < 1.0f && range.start > 0.0f;

    const juce::String label (spec->label);
    info.unit = label == "Hz" ? "hz" : label == "%" ? "pc" : label == "dB" ? "db" : "";
    return info;
}

juce::String Lv2PortInfo::toTurtle() const
{
    juce::StringArray properties;

    if (toggled)       properties.add ("lv2:toggled");
    if (integer)       properties.add ("lv2:integer");
    if (enumeration)   properties.add ("lv2:enumeration");
    if (logarithmic)   properties.add ("pprop:logarithmic");

    juce::String text;

    if (! properties.isEmpty())
        text << "\t\tlv2:portProperty " << properties.joinIntoString (" , ") << " ;\n";

    if (unit.isNotEmpty())
        text << "\t\tunits:unit units:" << unit << " ;\n";

    // Without points the statement below would have a predicate and no object, which is not valid
    // Turtle.
    if (scalePoints.empty())
        return text;

    text << "\t\tlv2:scalePoint ";

    for (size_t i = 0; i < scalePoints.size(); ++i)
        text << lv2::TurtleText::scalePoint (scalePoints[i].label, scalePoints[i].value, i == 0);

    return text << " ;\n";
}

juce::StringArray Lv2PortInfo::pluginClasses()
{
    return { "lv2:FilterPlugin", "lv2:DistortionPlugin" };
}

} // namespace vorlane
