/*
 * Gives each distinct URI one number under a mutex; emplace leaves a known URI's number unchanged.
 */
#include "UridTable.h"

namespace vorlane::lv2
{

UridTable& UridTable::forProcess()
{
    static UridTable table;
    return table;
}

std::uint32_t UridTable::map (const char* uri)
{
    const std::lock_guard<std::mutex> lock (mutex);
    return ids.emplace (uri, (std::uint32_t) ids.size() + 1).first->second;
}

} // namespace vorlane::lv2
