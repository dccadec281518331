#include "ParameterListing.h"

#include "ParameterValues.h"
#include "PluginHost.h"

#include "Source/StateFormat.h"

#include <iostream>
#include <map>

namespace vorlane::render
{

using namespace vorlane::host;

namespace
{

/** The IDs presets and --set use, for each parameter the host shows: read
    from the plug-in's own document (VST3 hosting shows a number, LV2 hosting
    a URI-like name). */
std::map<juce::AudioProcessorParameter*, juce::String> parameterIds (juce::AudioPluginInstance& plugin)
{
    std::map<juce::AudioProcessorParameter*, juce::String> ids;
    if (const auto document = currentPluginDocument (plugin))
        for (const auto* child : document->getChildWithTagNameIterator (stateFormat::paramTag))
            if (auto* p = findParameter (plugin, child->getStringAttribute (stateFormat::idAttribute)))
                ids.emplace (p, child->getStringAttribute (stateFormat::idAttribute));

    // LV2 hosting names each parameter "des:<plug-in URI>:<id>".
    for (auto* p : plugin.getParameters())
        if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (ids.count (p) == 0 && hosted->getParameterID().startsWith ("des:"))
                ids.emplace (p, hosted->getParameterID().fromLastOccurrenceOf (":", false, false));

    return ids;
}

} // namespace

void listParameters (juce::AudioPluginInstance& plugin)
{
    // A row per parameter the host shows: the ID presets use ("-" for what
    // the host's wrapper adds: bypass, MIDI controllers as parameters), and
    // last the host's own ID (VST3 shows a number).
    const auto ids = parameterIds (plugin);
    std::cout << "ID\tNAME\tVALUE\tRANGE\tHOST_ID\n";
    for (auto* p : plugin.getParameters())
    {
        const auto id = ids.find (p);
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        std::cout << (id != ids.end() ? id->second : juce::String ("-")) << "\t" << p->getName (64) << "\t"
                  << p->getCurrentValueAsText() << "\t" << (p->isAutomatable() ? ParameterValues (*p).describe() : juce::String())
                  << "\t" << (hosted != nullptr ? hosted->getParameterID() : juce::String (p->getParameterIndex())) << "\n";
    }
}

} // namespace vorlane::render
