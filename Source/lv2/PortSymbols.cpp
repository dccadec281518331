/*
 * Builds a port symbol from a parameter ID and remembers it, so the order of calls decides which
 * duplicate gets a suffix.
 */
#include "PortSymbols.h"

namespace vorlane::lv2
{

juce::String PortSymbols::add (const juce::String& parameterId)
{
    juce::String symbol;

    for (const auto character : parameterId)
        symbol << juce::String::charToString (juce::CharacterFunctions::isLetterOrDigit (character) && character < 128
                                                  ? character : (juce::juce_wchar) '_');

    if (symbol.isEmpty() || juce::CharacterFunctions::isDigit (symbol[0]))
        symbol = "_" + symbol;

    auto unique = symbol;

    // If "a-b" and "a_b" are added in that order, they become "a_b" and "a_b_2".
    for (auto i = 2; used.count (unique) != 0; ++i)
        unique = symbol + "_" + juce::String (i);

    used.insert (unique);
    return unique;
}

} // namespace vorlane::lv2
