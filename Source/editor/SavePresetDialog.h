#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vorlane
{

class VorlaneAudioProcessor;

/** A preset name typed by the user, made safe as a file name inside the
    presets folder: no path separators or reserved characters, no leading dots
    or spaces, at most 64 characters. Empty when nothing usable is left. */
juce::String sanitisePresetName (const juce::String& typed);

/** Saves under a typed name: sanitised, never outside the presets folder; an
    existing preset is replaced only when confirmReplace says so. The saved
    preset becomes the current one. Returns the file written, or none when
    nothing was saved. */
juce::File savePresetAs (VorlaneAudioProcessor& processor, const juce::String& typedName,
                         std::function<bool (const juce::String&)> confirmReplace);

/** Asks for a name (the current preset's, unless that is INIT) and saves the
    current sound as a preset, asking before it replaces one. */
void showSavePresetDialog (VorlaneAudioProcessor& processor, juce::Component& owner);

} // namespace vorlane
