// The text the client writes into the bundle's description of the ports.
#include <gtest/gtest.h>

#include "Lv2PortInfo.h"
#include "lv2/PortSymbols.h"
#include "lv2/TurtleText.h"

#include <limits>

namespace
{

using vorlane::lv2::PortSymbols;
using vorlane::lv2::TurtleText;

TEST (Lv2PortSymbols, AreUniqueCIdentifiersThatKeepIdentifierIds)
{
    // The constructor's names count as already used, so "in" below becomes "in_2" although no port
    // was added under it; take reserves one more name the same way.
    PortSymbols symbols ({ "in", "out", "enabled" });
    symbols.take ("audio_in_1");

    // The order matters, because add remembers what it returned: "lfo rate" claims "lfo_rate", so
    // "lfo-rate", which cleans up to the same text, gets "_2". The two UTF-8 bytes of the accented
    // letter give one underscore, so replacement goes by character.
    const std::pair<const char*, const char*> cases[] {
        { "cutoff", "cutoff" },
        { "drive_2", "drive_2" },
        { "lfo rate", "lfo_rate" },
        { "lfo-rate", "lfo_rate_2" },
        { "9lives", "_9lives" },
        { "", "_" },
        { "gain\xc3\xa9", "gain_" }, // a character outside ASCII
        { "in", "in_2" },
        { "audio_in_1", "audio_in_1_2" },
        { "cutoff", "cutoff_2" },
    };

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (symbols.add (juce::String::fromUTF8 (id)), expected) << id;
}

TEST (Lv2TurtleText, NumbersReadBackToTheSameFloatAndStringsStayOnOneLine)
{
    // Compared exactly, not within a tolerance: the text must carry enough digits for a float to
    // survive the round trip.
    for (const auto value : { 0.0f, 1.0f, -80.0f, 0.1f, 20000.0f, 1.0e-7f, std::numeric_limits<float>::max() })
        EXPECT_EQ (TurtleText::number (value).getFloatValue(), value) << value;

    EXPECT_EQ (TurtleText::number (0.5f), "0.5");
    // Quotes and backslashes gain a backslash, while the line break turns into a space.
    EXPECT_EQ (TurtleText::escaped ("a \"b\"\\c\nd"), "a \\\"b\\\"\\\\c d");
    EXPECT_EQ (TurtleText::scalePoint ("1/4", 0.25f, true), "[\n\t\t\trdfs:label \"1/4\" ;\n\t\t\trdf:value 0.25 ;\n\t\t]");
    // With false the point continues a list, so the separating comma comes first.
    EXPECT_TRUE (TurtleText::scalePoint ("x", 1.0f, false).startsWith (" , ["));
}

TEST (Lv2PortInfo, WritesItsPropertiesUnitAndScalePoints)
{
    vorlane::Lv2PortInfo choice;
    choice.integer = choice.enumeration = true;
    choice.scalePoints = { { "SINE", 0.0f }, { "SQUARE", 1.0f } };

    vorlane::Lv2PortInfo frequency;
    frequency.logarithmic = true;
    frequency.unit = "hz";

    EXPECT_EQ (choice.toTurtle(), "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n"
                                  "\t\tlv2:scalePoint [\n\t\t\trdfs:label \"SINE\" ;\n\t\t\trdf:value 0 ;\n\t\t]"
                                  " , [\n\t\t\trdfs:label \"SQUARE\" ;\n\t\t\trdf:value 1 ;\n\t\t] ;\n");
    EXPECT_EQ (frequency.toTurtle(), "\t\tlv2:portProperty pprop:logarithmic ;\n\t\tunits:unit units:hz ;\n");
    // A port with nothing to declare adds no text, not even an empty property line.
    EXPECT_EQ (vorlane::Lv2PortInfo().toTurtle(), "");
}

} // namespace
