// A preset file, as the preset menu, previous/next, start-up and both
// program-change paths read it.
#include "DocumentReading.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = vorlane::fuzz::processor();
    const auto file = vorlane::fuzz::scratchFile ("fuzz.vnpr", data, size);

    vorlane::loadPresetFile (file, p.getTreeState());
    vorlane::fuzz::requireSavedStateMatchesPlayed (p);

    // The audio thread's reader: small files only.
    if (auto xml = vorlane::readProgramChangeFile (file))
    {
        auto document = juce::ValueTree::fromXml (*xml);
        vorlane::prepareDocument (document, p.getTreeState());
    }

    return 0;
}
