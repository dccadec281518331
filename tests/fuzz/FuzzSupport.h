#pragma once

// Shared set-up of the libFuzzer targets: a private home folder (the plug-in
// works out its user folders once per process), a message thread, one
// processor reused across inputs, and a scratch file for file-based loaders.
#include "PluginProcessor.h"
#include "PrivateHome.h"

#include <cstdint>
#include <cstdlib>

namespace vorlane::fuzz
{

inline void setUp()
{
    static const bool once = []
    {
        test::privateHome ("vorlane-fuzz");
        juce::MessageManager::getInstance();
        return true;
    }();
    juce::ignoreUnused (once);
}

inline VorlaneAudioProcessor& processor()
{
    setUp();
    static auto* instance = []
    {
        auto* p = new VorlaneAudioProcessor();
        p->prepareToPlay (48000.0, 512);
        return p;
    }();
    return *instance;
}

/** The input written to a file of its own, replaced for every input. */
inline juce::File scratchFile (const char* name, const uint8_t* data, size_t size)
{
    setUp();
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}

/** Fails the run (libFuzzer reports the input) when a rule is broken. */
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

/** What the host would save names each parameter once, with the value the
    parameter plays: nothing loaded plays one value and saves another. */
inline void requireSavedStateMatchesPlayed (VorlaneAudioProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    require (xml != nullptr, "the saved state reads back");

    juce::StringArray seen;

    // As the parameter container reads a document: any child whose "id"
    // names a parameter, whatever its tag.
    for (const auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        auto* param = p.getTreeState().getParameter (id);
        if (param == nullptr)
            continue;

        require (! seen.contains (id), "each parameter named once");
        seen.add (id);

        const auto played = param->convertFrom0to1 (param->getValue());
        const auto stored = (float) child->getDoubleAttribute ("value");
        require (std::isfinite (played), "a finite value plays");
        if (std::abs (played - stored) > 1.0e-4f * juce::jmax (1.0f, std::abs (played)))
        {
            std::fprintf (stderr, "%s plays %g, saved as \"%s\"\n", id.toRawUTF8(), (double) played,
                          child->getStringAttribute ("value").toRawUTF8());
            require (false, "the saved value is the played value");
        }
    }
}

} // namespace vorlane::fuzz
