// A MIDI map file (and the map element of a host state), then the
// controller pass with every controller in one block.
#include "FuzzSupport.h"

#include "hlvnlib/CCMapperUIManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = vorlane::fuzz::processor();
    auto& mapper = p.getCCMapper();
    const auto file = vorlane::fuzz::scratchFile ("fuzz.mpcc", data, size);

    hlvnlib::loadMapFromFile (mapper, file);
    vorlane::fuzz::require (mapper.getPublishedEntryCount() <= vorlane::numParameters, "a bounded controller map");

    static juce::MidiBuffer allControllers = []
    {
        juce::MidiBuffer midi;
        for (int cc = 0; cc < 128; ++cc)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, cc), cc);
        return midi;
    }();

    mapper.processMidi (allControllers, p.getTreeState());
    return 0;
}
