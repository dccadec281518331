#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane::lv2
{

/** One value a host's session handed back for a key: its bytes (null when the
    session has none for the key) and whether its atom type is the one the key
    is written with. */
struct SessionValue
{
    const void* data = nullptr;
    std::size_t size = 0;
    bool hasExpectedType = false;
};

/** Every value read from a session is checked here before use: its type, its
    size, its range and, for the state string, its form. */
class SessionValues
{
public:
    /** What a session's program value (an atom:Int) asks for. */
    struct Program
    {
        enum class Kind { none, outOfRange, program };

        Kind kind = Kind::none;
        int index = 0;
    };

    /** none when the value is missing or not a 4-byte atom:Int (the session
        is then no program preset); outOfRange for a program the plug-in does
        not have. */
    static Program readProgram (const SessionValue& value, int numPrograms) noexcept;

    /** The name a preset gives itself (an atom:String of 1 to 1024 bytes, read
        up to its first NUL), or nothing. */
    static std::optional<juce::String> readPresetName (const SessionValue& value);

    /** The state string as the client writes it: the block's size in decimal,
        '.', then JUCE's base64 characters, NUL-terminated. Anything else (a
        negative, huge or inconsistent size, bytes outside the alphabet) is
        refused, since JUCE's decoder trusts the size it is given. */
    static bool decodeStateString (const char* text, std::size_t size, juce::MemoryBlock& block);

    /** The port record (ParameterPorts::getRecord) in the form it is saved:
        the body of an atom:Vector of atom:Float (child size, child type, then
        the values). */
    static std::vector<char> writePortValues (const std::vector<float>& record, std::uint32_t floatType);

    /** The port record read back: nothing unless the value is an atom:Vector
        whose children are 4-byte atom:Float values filling it exactly. */
    static std::optional<std::vector<float>> readPortValues (const SessionValue& value, std::uint32_t floatType);
};

} // namespace vorlane::lv2
