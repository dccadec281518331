#pragma once

// What the state fuzz targets read of a saved document: no JUCE, so that the
// targets that load the built plug-in as a host does need nothing of its code.
#include <cmath>
#include <cstdlib>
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
