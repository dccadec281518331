#pragma once

#include <juce_core/juce_core.h>

namespace vorlane
{

/** What a format wrapper tells the plug-in when the host loads a preset that
    names itself (the LV2 factory presets carry their name in their state,
    beside the port values that carry the sound): the name of the sound in use,
    which the editor shows. Called with the message thread's access. */
class HostPresetName
{
public:
    virtual ~HostPresetName() = default;
    virtual void hostLoadedPreset (const juce::String& name) = 0;
};

} // namespace vorlane
