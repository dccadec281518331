#pragma once

#include "AudioHeaders.h"

namespace vorlane::host::headers
{

#if JUCE_USE_FLAC
/** A FLAC stream's header as its reader is to see it: the same bytes with
    the total length cleared, so that the reader counts the frames there
    are. The claimed length goes to claimedFrames. */
std::optional<Layout> flacLayout (juce::InputStream& in, int64 size, int64& claimedFrames, double& rate, juce::String& why);
#endif

} // namespace vorlane::host::headers
