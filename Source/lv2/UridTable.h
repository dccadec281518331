#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vorlane::lv2
{

/** URIDs for an instance whose host maps none (a host that gives no urid:map
    sends no events and keeps no state): one table for the process, numbered
    from 1 in the order URIs are first mapped. Filled while instances are made;
    the audio thread maps nothing. */
class UridTable
{
public:
    static UridTable& forProcess();

    std::uint32_t map (const char* uri);

private:
    std::mutex mutex;
    std::map<std::string, std::uint32_t> ids;
};

} // namespace vorlane::lv2
