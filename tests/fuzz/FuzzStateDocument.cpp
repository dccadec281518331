// The host's state block, as any host may hand it over.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = vorlane::fuzz::processor();

    // Raw bytes, and the same bytes framed as a state block, so that the XML
    // itself gets explored too.
    p.setStateInformation (data, (int) size);

    juce::MemoryBlock framed;
    framed.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size);
    framed.append (&length, 4);
    framed.append (data, size);
    framed.append ("", 1);
    p.setStateInformation (framed.getData(), (int) framed.getSize());

    vorlane::fuzz::requireSavedStateMatchesPlayed (p);
    vorlane::fuzz::require (p.getCCMapper().getPublishedEntryCount() <= vorlane::numParameters, "a bounded controller map");
    return 0;
}
