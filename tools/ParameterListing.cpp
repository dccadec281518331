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
    from the plug-in's own document and matched to the host's parameters as
    --set matches them (VST3 hosting shows a number, LV2 hosting the port
    symbol as "sym:<id>"). */
std::map<juce::AudioProcessorParameter*, juce::String> parameterIds (juce::AudioPluginInstance& plugin)
{
    std::map<juce::AudioProcessorParameter*, juce::String> ids;
    if (const auto document = currentPluginDocument (plugin))
        for (const auto* child : document->getChildWithTagNameIterator (stateFormat::paramTag))
            if (auto* p = findParameter (plugin, child->getStringAttribute (stateFormat::idAttribute)))
                ids.emplace (p, child->getStringAttribute (stateFormat::idAttribute));

    return ids;
}

} // namespace

void listParameters (juce::AudioPluginInstance& plugin)
{
    // A row per parameter: the ID presets use ("-" for the bypass, which
    // the host's wrapper adds), and last the host's own ID (VST3 shows a
    // number). The parameters JUCE's VST3 client adds to carry MIDI
    // controllers are left out: no preset names them and no host automates
    // them (--set still takes them by host ID).
    const auto ids = parameterIds (plugin);
    std::cout << "ID\tNAME\tVALUE\tRANGE\tHOST_ID\n";
    for (auto* p : plugin.getParameters())
    {
        const auto id = ids.find (p);
        if (id == ids.end() && p != plugin.getBypassParameter() && ! p->isAutomatable())
            continue;

        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        std::cout << (id != ids.end() ? id->second : juce::String ("-")) << "\t" << p->getName (64) << "\t"
                  << p->getCurrentValueAsText() << "\t" << (p->isAutomatable() ? ParameterValues (*p).describe() : juce::String())
                  << "\t" << (hosted != nullptr ? hosted->getParameterID() : juce::String (p->getParameterIndex())) << "\n";
    }
}

} // namespace vorlane::render
