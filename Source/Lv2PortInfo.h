#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vorlane
{

/** What an LV2 host needs beyond a control port's range to show one of the
    parameters as the plug-in does: a switch as a switch, a choice as a list of
    its value names, whole numbers as whole numbers, the unit, and where the
    knob is logarithmic. Read by the patched LV2 client when it writes the
    bundle's description (the port's properties); made from the parameter table
    (Parameters.h). */
struct Lv2PortInfo
{
    struct ScalePoint
    {
        juce::String label;
        float value; // plain units
    };

    bool toggled = false;       // lv2:toggled: 0 off, 1 on
    bool integer = false;       // lv2:integer: whole values only
    bool enumeration = false;   // lv2:enumeration: only the scale points' values
    bool logarithmic = false;   // pprop:logarithmic
    juce::String unit;          // a units: extension term ("hz", "pc", "db"), or empty
    std::vector<ScalePoint> scalePoints;

    /** The port's properties, unit and scale points as the bundle's
        description writes them, one Turtle statement a line. */
    juce::String toTurtle() const;

    /** The description of the parameter with this ID; nothing for an ID the
        table does not hold. */
    static std::optional<Lv2PortInfo> forParameter (const juce::String& parameterId);

    /** The plug-in's classes besides lv2:Plugin, as Turtle terms. */
    static juce::StringArray pluginClasses();
};

} // namespace vorlane
