/*
 * Formats numbers, strings and scale points as Turtle text.
 */
#include "TurtleText.h"

#include <cstdio>

namespace vorlane::lv2
{

juce::String TurtleText::number (float value)
{
    char text[32] {};
    // Nine significant digits are enough for any finite float to survive the round trip through
    // text.
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

juce::String TurtleText::escaped (const juce::String& text)
{
    // Backslashes are doubled first; done later, the ones added before quotes would be doubled
    // too.
    return text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", " ");
}

juce::String TurtleText::scalePoint (const juce::String& label, float value, bool first)
{
    return juce::String (first ? "" : " , ") + "[\n"
           "\t\t\trdfs:label \"" + escaped (label) + "\" ;\n"
           "\t\t\trdf:value " + number (value) + " ;\n"
           "\t\t]";
}

} // namespace vorlane::lv2
