#pragma once

#include <juce_core/juce_core.h>

#include "StateFormat.h"

namespace vorlane
{

/** The user's presets folder: the application-data folder, then the company's,
    the presets' and the product's folders (joined by juce::File, so every
    platform gets its own separators). Header only: the tools use it too. */
inline juce::File userPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (stateFormat::companyFolder)
        .getChildFile (stateFormat::presetsFolder)
        .getChildFile (stateFormat::productFolder);
}

} // namespace vorlane
