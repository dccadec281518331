/*
 * Converts between session bytes and the plug-in's values. Each reader checks pointer, size and,
 * where it is given one, the type flag before it touches the data, and reports a refusal through
 * its return value. Numbers are copied with memcpy, so the host's bytes need no particular
 * alignment.
 */
#include "SessionValues.h"

#include <cstring>

namespace vorlane::lv2
{

namespace
{

// The body of an atom:Vector, as LV2_Atom_Vector_Body in the LV2 atom headers.
struct VectorBody
{
    std::uint32_t childSize;
    std::uint32_t childType;
};

} // namespace

SessionValues::Program SessionValues::readProgram (const SessionValue& value, int numPrograms) noexcept
{
    if (value.data == nullptr || ! value.hasExpectedType || value.size != sizeof (std::int32_t))
        return {};

    std::int32_t index = 0;
    std::memcpy (&index, value.data, sizeof (index));

    // The refused index is still returned, so the caller can tell which program was asked for.
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return { Program::Kind::outOfRange, index };

    return { Program::Kind::program, index };
}

std::optional<juce::String> SessionValues::readPresetName (const SessionValue& value)
{
    if (value.data == nullptr || ! value.hasExpectedType || value.size == 0 || value.size > 1024)
        return std::nullopt;

    const auto* text = static_cast<const char*> (value.data);
    // strnlen stops at value.size, so text without a terminator is not read past its end.
    return juce::String::fromUTF8 (text, (int) strnlen (text, value.size));
}

bool SessionValues::decodeStateString (const char* text, std::size_t size, juce::MemoryBlock& block)
{
    constexpr std::size_t maxChars = (std::size_t) 1 << 28;

    if (text == nullptr || size < 3 || size > maxChars || text[size - 1] != '\0')
        return false;

    const auto length = size - 1;
    const auto* dot = static_cast<const char*> (std::memchr (text, '.', length));

    // Nine digits at most keep declared below 1,000,000,000, so the sum in the loop cannot
    // overflow.
    if (dot == nullptr || dot == text || dot - text > 9)
        return false;

    std::size_t declared = 0;

    for (auto* c = text; c != dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;

        declared = declared * 10 + (std::size_t) (*c - '0');
    }

    // The dot is also one of the data characters; only the first one separates the size from the
    // data.
    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto numChars = (std::size_t) (text + length - (dot + 1));

    for (auto* c = dot + 1; c != text + length; ++c)
        if (*c == '\0' || std::strchr (alphabet, *c) == nullptr)
            return false;

    // Each character carries six bits, rounded up: 4 bytes are 32 bits and need (32 + 5) / 6 = 6
    // characters. A declared size that disagrees with the text is refused before decoding.
    if (declared == 0 || (declared * 8 + 5) / 6 != numChars)
        return false;

    return block.fromBase64Encoding (juce::StringRef (text)) && block.getSize() == declared;
}

std::vector<char> SessionValues::writePortValues (const std::vector<float>& record, std::uint32_t floatType)
{
    std::vector<char> vector (sizeof (VectorBody) + record.size() * sizeof (float));
    const VectorBody header { (std::uint32_t) sizeof (float), floatType };
    std::memcpy (vector.data(), &header, sizeof (header));

    // An empty vector's data() may be null, which memcpy does not accept even for zero bytes.
    if (! record.empty())
        std::memcpy (vector.data() + sizeof (header), record.data(), record.size() * sizeof (float));

    return vector;
}

std::optional<std::vector<float>> SessionValues::readPortValues (const SessionValue& value, std::uint32_t floatType)
{
    if (value.data == nullptr || ! value.hasExpectedType || value.size < sizeof (VectorBody))
        return std::nullopt;

    VectorBody header {};
    std::memcpy (&header, value.data, sizeof (header));
    // Cannot wrap below zero, since the size was checked against the header above.
    const auto numBytes = value.size - sizeof (VectorBody);

    // A remainder would mean a cut-off float at the end.
    if (header.childType != floatType || header.childSize != sizeof (float) || numBytes % sizeof (float) != 0)
        return std::nullopt;

    std::vector<float> record (numBytes / sizeof (float));

    if (! record.empty())
        std::memcpy (record.data(), static_cast<const char*> (value.data) + sizeof (header), numBytes);

    return record;
}

} // namespace vorlane::lv2
