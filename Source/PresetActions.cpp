// The processor's preset-library operations (preset bar, configuration menu,
// start-up).
#include "StateAccess.h"

void VorlaneAudioProcessor::createPresetFolders()
{
    // Creates missing parents too; a failure leaves the library empty.
    vorlane::getPresetsFolder().createDirectory();
    vorlane::getProgramChangeFolder().createDirectory();
}

void VorlaneAudioProcessor::loadStartupPreset (const juce::String& fallbackName)
{
    // Runs inside the constructor: nothing else can see this object yet.
    const auto defaultFile = vorlane::getDefaultPresetFile();

    if (defaultFile.existsAsFile())
    {
        loadDocumentFile (defaultFile);
        currentPresetName = vorlane::presets::defaultPresetName;
        return;
    }

    if (fallbackName.isEmpty())
        return;

    const auto fallbackFile = vorlane::getPresetsFolder().getChildFile (fallbackName + vorlane::presets::extension);

    if (fallbackFile.existsAsFile())
    {
        loadDocumentFile (fallbackFile);
        currentPresetName = fallbackName;
    }
}

void VorlaneAudioProcessor::loadPresetByIndex (const juce::StringArray& names, int index)
{
    const auto name = juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    const auto file = vorlane::getPresetsFolder().getChildFile (name + vorlane::presets::extension);

    const StateAccess access (*this);
    loadDocumentFile (file);
    currentPresetName = name;
}

void VorlaneAudioProcessor::selectPreviousPreset() { selectAdjacentPreset (-1); }
void VorlaneAudioProcessor::selectNextPreset() { selectAdjacentPreset (1); }

void VorlaneAudioProcessor::selectAdjacentPreset (int step)
{
    const auto names = vorlane::getPresetNames();
    const int current = names.indexOf (getCurrentPresetName());

    if (current < 0)
        return;

    // Wraps around at both ends.
    loadPresetByIndex (names, (current + step + names.size()) % names.size());
}

juce::Result VorlaneAudioProcessor::saveCurrentStateAsPreset (const juce::File& file)
{
    const StateAccess access (*this);
    commitPendingProgramState();

    // copyState writes the latest parameter values into the tree first, so a
    // synced rate converted a moment ago is saved as its extended index.
    return vorlane::savePresetFile (parameters.copyState(), file);
}

void VorlaneAudioProcessor::saveCurrentStateAsDefault()
{
    saveCurrentStateAsPreset (vorlane::getDefaultPresetFile());
}

void VorlaneAudioProcessor::revealPresetsFolder()
{
    vorlane::getPresetsFolder().revealToUser();
}

juce::String VorlaneAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock sl (stateLock);
    return currentPresetName;
}

void VorlaneAudioProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (stateLock);
    currentPresetName = name;
}
