#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace vorlane::lv2
{

/** The symbols of the plug-in's ports: C identifiers, unique among its ports.
    A parameter ID that is already an identifier is kept as it is, so sessions
    find its port again. */
class PortSymbols
{
public:
    /** Starts with the symbols of the ports that are no parameter's. */
    explicit PortSymbols (std::set<juce::String> taken) : used (std::move (taken)) {}

    void take (const juce::String& symbol) { used.insert (symbol); }

    /** The symbol for a parameter's port: its ID with every character that is
        not an ASCII letter or digit made '_', '_' in front of a leading digit
        (or of nothing), then "_2", "_3"... until it is unique. */
    juce::String add (const juce::String& parameterId);

private:
    std::set<juce::String> used;
};

} // namespace vorlane::lv2
