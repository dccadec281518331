#include "Preferences.h"
#include "PluginProcessor.h"

namespace vorlane::preferences
{

juce::PropertiesFile::Options makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vorlane";
    options.filenameSuffix = ".prefs";
    options.folderName = "Halvern_Audio";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File getPreferencesFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own choice here would be ~/Halvern_Audio; the preferences belong
    // in the user application-data folder, which on Linux is the XDG config folder.
    const auto options = makeOptions();
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
   #else
    return makeOptions().getDefaultFile();
   #endif
}

std::unique_ptr<juce::PropertiesFile> open()
{
    return std::make_unique<juce::PropertiesFile> (getPreferencesFile(), makeOptions());
}

juce::Point<int> readEditorSize (const juce::PropertiesFile* file)
{
    const juce::Point<int> fallback { defaultWidth, defaultHeight };

    if (file == nullptr)
        return fallback;

    const int width = file->getIntValue (widthKey, defaultWidth);
    const int height = file->getIntValue (heightKey, defaultHeight);

    if (width < minimumWidth || height <= 0 || width > maximumSide || height > maximumSide)
        return fallback;

    return { width, height };
}

} // namespace vorlane::preferences

void VorlaneAudioProcessor::openPreferences()
{
    preferences = vorlane::preferences::open();
    animationsEnabled = preferences->getBoolValue (animationsProperty, true);
}
