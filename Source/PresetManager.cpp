/*
 * Loads, steps through and saves presets by joining the library's file functions to the
 * StateDocument, and keeps the name of the preset in use beside its sound. Previous and next pass
 * through selectAdjacentPreset, loadPresetByIndex and loadFileAsCurrent in turn. These loads hold
 * the document's lock over both sound and name; the start-up loads take no lock here.
 */
#include "PresetManager.h"

#include "FactoryPresets.h"
#include "StateAccess.h"

namespace vorlane
{

PresetManager::PresetManager (StateDocument& d) : document (d) {}

void PresetManager::createFolders()
{
    // Creates missing parents too; a failure leaves the library empty.
    getPresetsFolder().createDirectory();
    getProgramChangeFolder().createDirectory();
}

void PresetManager::installFactoryBank (preferences::PreferencesFile* preferences)
{
    factory::installFactoryPresets (preferences);
}

void PresetManager::loadStartupPreset (const juce::String& fallbackName)
{
    // Runs inside the processor's constructor: nothing else can see it yet.
    const auto defaultFile = getDefaultPresetFile();

    if (defaultFile.existsAsFile())
    {
        document.loadFile (defaultFile);
        currentPresetName = presets::defaultPresetName;
        return;
    }

    if (fallbackName.isEmpty())
        return;

    const auto fallbackFile = getPresetsFolder().getChildFile (fallbackName + presets::extension);

    if (fallbackFile.existsAsFile())
    {
        document.loadFile (fallbackFile);
        currentPresetName = fallbackName;
    }
}

void PresetManager::loadEmbeddedFactoryPreset (const juce::String& name)
{
    // The text is fetched only for a matching name, and the current name changes only if that text
    // loads.
    for (const auto& preset : factory::bank())
        if (preset.name == name && document.loadText (preset.text()))
            currentPresetName = name;
}

void PresetManager::loadPresetByIndex (const juce::StringArray& names, int index)
{
    const auto name = juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    loadFileAsCurrent (getPresetsFolder().getChildFile (name + presets::extension), name);
}

void PresetManager::loadFileAsCurrent (const juce::File& file, const juce::String& name)
{
    // Held until the function returns, so getCurrentPresetName, which takes the same lock, cannot
    // return the old name once the new sound is in.
    const StateAccess access (document.getLock());
    document.loadFile (file);
    currentPresetName = name;
}

void PresetManager::selectAdjacentPreset (int step)
{
    const auto names = getPresetNames();
    const int current = names.indexOf (getCurrentPresetName());

    // A name that is not in the folder gives -1, and so does an empty folder, which keeps the
    // modulo below from dividing by zero. Adding the size keeps the sum from going negative: with
    // 5 presets, -1 from index 0 gives (0 - 1 + 5) % 5 = 4, and +1 from index 4 gives 10 % 5 = 0.
    if (current < 0)
        return;

    // Wraps around at both ends.
    loadPresetByIndex (names, (current + step + names.size()) % names.size());
}

juce::Result PresetManager::saveCurrentStateAsPreset (const juce::File& file)
{
    const StateAccess access (document.getLock());
    return savePresetFile (document.copyForPreset(), file);
}

void PresetManager::saveCurrentStateAsDefault()
{
    saveCurrentStateAsPreset (getDefaultPresetFile());
}

void PresetManager::revealPresetsFolder()
{
    getPresetsFolder().revealToUser();
}

juce::String PresetManager::getCurrentPresetName() const
{
    const juce::ScopedLock sl (document.getLock());
    return currentPresetName;
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (document.getLock());
    currentPresetName = name;
}

} // namespace vorlane
