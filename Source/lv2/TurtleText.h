#pragma once

#include <juce_core/juce_core.h>

namespace vorlane::lv2
{

/** Pieces of the Turtle text that describes the plug-in's ports. */
struct TurtleText
{
    /** A number as Turtle reads it back to the same float. */
    static juce::String number (float value);

    /** Text for inside a Turtle string's quotes, on one line. */
    static juce::String escaped (const juce::String& text);

    /** One of a port's lv2:scalePoint objects, after a comma unless it is the
        first of the list. */
    static juce::String scalePoint (const juce::String& label, float value, bool first);
};

} // namespace vorlane::lv2
