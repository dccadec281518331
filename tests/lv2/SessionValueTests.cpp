// Every value the client reads from a host's session, checked before use.
#include <gtest/gtest.h>

#include "lv2/SessionValues.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using vorlane::lv2::SessionValue;
using vorlane::lv2::SessionValues;

TEST (Lv2SessionValues, ProgramIsAFourByteIntegerOfAProgramThePluginHas)
{
    using Kind = SessionValues::Program::Kind;
    // With three programs the valid indices are 0 to 2, so 3 and -1 lie just outside either end.
    const std::int32_t programs[] { 0, 2, 3, -1 };
    // Holds a valid index, so the eight-byte case can fail on its size alone.
    const std::int64_t wide = 1;

    struct Case
    {
        const char* name;
        SessionValue value;
        Kind kind;
    };

    const Case cases[] {
        { "no value", { nullptr, 4, true }, Kind::none },
        { "another type", { &programs[0], 4, false }, Kind::none },
        { "two bytes", { &programs[0], 2, true }, Kind::none },
        { "eight bytes", { &wide, 8, true }, Kind::none },
        { "the first program", { &programs[0], 4, true }, Kind::program },
        { "the last program", { &programs[1], 4, true }, Kind::program },
        { "one past the last", { &programs[2], 4, true }, Kind::outOfRange },
        { "negative", { &programs[3], 4, true }, Kind::outOfRange },
    };

    for (const auto& c : cases)
    {
        // The second argument is the number of programs, not the last index.
        const auto program = SessionValues::readProgram (c.value, 3);
        EXPECT_EQ (program.kind, c.kind) << c.name;

        if (c.kind == Kind::program)
        {
            // The index is compared for accepted values alone; the other kinds are judged by their
            // kind.
            EXPECT_EQ (program.index, *static_cast<const std::int32_t*> (c.value.data)) << c.name;
        }
    }
}

TEST (Lv2SessionValues, PresetNameIsAStringOfAtMost1024BytesUpToItsFirstNul)
{
    // One byte over the limit; the last case passes the same buffer with a size of 1024, the
    // longest name accepted.
    const std::string longName (1025, 'a');

    struct Case
    {
        const char* name;
        SessionValue value;
        std::optional<juce::String> expected;
    };

    // Sizes are in bytes and may include the closing NUL: "Warm" is 4 or 5, and the UTF-8 name is
    // 7, because its second letter takes two bytes. A name of no bytes gives no value rather than
    // an empty string.
    const Case cases[] {
        { "no value", { nullptr, 5, true }, std::nullopt },
        { "another type", { "Warm", 5, false }, std::nullopt },
        { "empty", { "", 0, true }, std::nullopt },
        { "too long", { longName.data(), longName.size(), true }, std::nullopt },
        { "with its NUL", { "Warm", 5, true }, juce::String ("Warm") },
        { "without a NUL", { "Warm", 4, true }, juce::String ("Warm") },
        { "text after a NUL", { "Warm\0Cold", 10, true }, juce::String ("Warm") },
        { "UTF-8", { "R\xc3\xb6hre", 7, true }, juce::String (juce::CharPointer_UTF8 ("R\xc3\xb6hre")) },
        { "1024 bytes", { longName.data(), 1024, true }, juce::String (longName.substr (0, 1024)) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SessionValues::readPresetName (c.value), c.expected) << c.name;
}

TEST (Lv2SessionValues, StateStringIsTheSizeADotAndBase64WithItsNul)
{
    juce::MemoryBlock original ("state bytes", 11);
    // Position 2 is the dot, so substr (2) below keeps it and substr (3) starts at the encoded
    // characters.
    const auto written = original.toBase64Encoding().toStdString(); // "11.<base64>"

    // The NUL becomes part of the string, so size() counts it, as the decoder expects.
    const auto withNul = [] (std::string text) { text.push_back ('\0'); return text; };
    // Swaps one character at the given position before the NUL is added, so the length stays right
    // and the changed byte is the sole reason to refuse.
    const auto replacedFrom = [&] (std::string text, size_t at, char c) { text[at] = c; return withNul (text); };

    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
    };

    // The size has to match the encoded length: 11 bytes take 15 characters of six bits, but 12
    // bytes need 16, so "12" before the same text is refused. The ten-digit size still means 11
    // and is refused for its number of digits. The last case is two bytes, a "1" and its NUL.
    const Case cases[] {
        { "as the client writes it", withNul (written), true },
        { "without its NUL", written, false },
        { "no dot", withNul (written.substr (3)), false },
        { "no size", withNul (written.substr (2)), false },
        { "another size", "12" + withNul (written.substr (2)), false },
        { "size zero", withNul ("0.A"), false },
        { "a sign in the size", "+1" + withNul (written.substr (2)), false },
        { "a ten-digit size", "0000000011" + withNul (written.substr (2)), false },
        { "a byte outside the alphabet", replacedFrom (written, 4, '/'), false },
        { "a NUL inside", replacedFrom (written, 4, '\0'), false },
        { "a character short", withNul (written.substr (0, written.size() - 1)), false },
        { "too short to be one", std::string ("1", 2), false },
    };

    for (const auto& c : cases)
    {
        // A new block for each case, so bytes decoded earlier cannot make a later comparison pass.
        juce::MemoryBlock block;
        EXPECT_EQ (SessionValues::decodeStateString (c.text.data(), c.text.size(), block), c.accepted) << c.name;

        if (c.accepted)
        {
            EXPECT_EQ (block, original) << c.name;
        }
    }

    juce::MemoryBlock block;
    // A null pointer is refused even when the size claims ten bytes.
    EXPECT_FALSE (SessionValues::decodeStateString (nullptr, 10, block));
}

TEST (Lv2SessionValues, PortValuesAreReadBackOnlyAsTheVectorTheyAreSavedAs)
{
    // The numbers are arbitrary; the tests need them to differ and the same floatType to be used
    // for writing and reading.
    constexpr std::uint32_t floatType = 7, otherType = 8;
    // Infinity is included because reading back keeps such values as they are;
    // ParameterPorts::restoreRecord is where a pair that is not finite gets ignored.
    const std::vector<float> record { 0.5f, 0.25f, -3.0f, std::numeric_limits<float>::infinity() };
    const auto saved = SessionValues::writePortValues (record, floatType);
    // Eight bytes of header and four per float: 24 for these four values.
    ASSERT_EQ (saved.size(), 8 + record.size() * 4);

    // Builds a vector by hand: the child size, the child type, then numBytes of zeros as the body.
    const auto vectorOf = [] (std::uint32_t childSize, std::uint32_t childType, size_t numBytes)
    {
        std::vector<char> bytes (8 + numBytes);
        std::memcpy (bytes.data(), &childSize, 4);
        std::memcpy (bytes.data() + 4, &childType, 4);
        return bytes;
    };

    // Each of these three breaks a single rule. Here the type is right and 16 bytes would divide
    // evenly, so the child size of eight decides; the next has only a wrong type, and ragged holds
    // six bytes, one and a half floats.
    const auto doubles = vectorOf (8, floatType, 16);
    const auto otherChildren = vectorOf (4, otherType, 16);
    const auto ragged = vectorOf (4, floatType, 6);
    // A header without a body is valid and reads back as an empty vector, which is not the same as
    // the nullopt of a refused value.
    const auto empty = vectorOf (4, floatType, 0);

    struct Case
    {
        const char* name;
        SessionValue value;
        std::optional<std::vector<float>> expected;
    };

    // The case of seven bytes is one short of the header, so neither the child size nor the child
    // type can be relied on there.
    const Case cases[] {
        { "as saved", { saved.data(), saved.size(), true }, record },
        { "with no values", { empty.data(), empty.size(), true }, std::vector<float> {} },
        { "no value", { nullptr, saved.size(), true }, std::nullopt },
        { "another type", { saved.data(), saved.size(), false }, std::nullopt },
        { "shorter than its header", { saved.data(), 7, true }, std::nullopt },
        { "children of another type", { otherChildren.data(), otherChildren.size(), true }, std::nullopt },
        { "eight-byte children", { doubles.data(), doubles.size(), true }, std::nullopt },
        { "a part of a value", { ragged.data(), ragged.size(), true }, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SessionValues::readPortValues (c.value, floatType), c.expected) << c.name;
}

} // namespace
