#pragma once

// What the state fuzz targets read of a saved document: no JUCE, so that the
// targets that load the built plug-in as a host does need nothing of its code.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

/** The id and value of each PARAM element in a saved document. */
inline std::vector<std::pair<std::string, std::string>> paramsIn (const std::string& xml)
{
    const auto attribute = [] (const std::string& element, const char* name)
    {
        const auto key = std::string (" ") + name + "=\"";
        const auto at = element.find (key);
        if (at == std::string::npos)
            return std::string();
        const auto from = at + key.size();
        return element.substr (from, element.find ('"', from) - from);
    };

    std::vector<std::pair<std::string, std::string>> result;
    for (auto at = xml.find ("<PARAM "); at != std::string::npos; at = xml.find ("<PARAM ", at + 1))
    {
        const auto element = xml.substr (at, xml.find ('>', at) - at);
        result.emplace_back (attribute (element, "id"), attribute (element, "value"));
    }
    return result;
}

/** Whether a saved value is one finite number, as a parameter's must be. */
inline bool isNumber (const std::string& value)
{
    char* end = nullptr;
    const auto number = std::strtod (value.c_str(), &end);
    return ! value.empty() && *end == 0 && std::isfinite (number);
}

/** The ids of the PARAM elements in a saved document: a fresh instance's are
    the plug-in's own parameters. */
inline std::set<std::string> parameterIdsIn (const std::string& xml)
{
    std::set<std::string> ids;
    for (const auto& [id, value] : paramsIn (xml))
        ids.insert (id);
    return ids;
}

/** What is wrong with the parameters a saved document holds, or nullptr: each
    of the plug-in's parameters saved must be a number, and at least one must
    be saved. (A PARAM element whose id names no parameter is ignored and kept
    as it came, as the container keeps it.) */
inline const char* savedParametersFault (const std::string& xml, const std::set<std::string>& parameterIds)
{
    size_t numParameters = 0;
    for (const auto& [id, value] : paramsIn (xml))
    {
        if (parameterIds.count (id) == 0)
            continue;
        ++numParameters;
        if (! isNumber (value))
            return "a saved parameter is not a number";
    }
    return numParameters == 0 ? "no parameter saved" : nullptr;
}
