/*
 * Reads an integer of the size the host states and limits it to the range the plug-in prepares
 * for.
 */
#include "BlockLength.h"

#include <algorithm>
#include <cstring>

namespace vorlane::lv2
{

std::int64_t BlockLength::fromOption (const void* value, std::uint32_t size) noexcept
{
    if (value == nullptr)
        return whenNotGiven;

    const auto read = [value] (auto integer) -> std::int64_t
    {
        // The argument only picks the integer's type; memcpy fills it without requiring value to
        // be aligned.
        std::memcpy (&integer, value, sizeof (integer));
        return (std::int64_t) integer;
    };

    const auto length = [&]() -> std::int64_t
    {
        switch (size)
        {
            case 1: return read (std::int8_t {});
            case 2: return read (std::int16_t {});
            case 4: return read (std::int32_t {});
            case 8: return read (std::int64_t {});
            default: return 0;
        }
    }();

    // For example 100000 gives 65536, while 0, -1 or an unsupported size gives 4096.
    return length > 0 ? std::min (length, largestPrepared) : whenNotGiven;
}

} // namespace vorlane::lv2
