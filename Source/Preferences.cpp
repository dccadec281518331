#include "Preferences.h"

#include <map>

#include "DocumentLimits.h"
#include "StateFormat.h"

#include "hlvnlib/XmlGate.h"

namespace vorlane::preferences
{

juce::PropertiesFile::Options makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vorlane";
    options.filenameSuffix = ".prefs";
    options.folderName = stateFormat::companyFolder;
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

namespace
{
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute = "name";
    const char* const valueAttribute = "val";
}

PreferencesFile::PreferencesFile (const juce::File& f, const juce::PropertiesFile::Options& fileOptions)
    : juce::PropertySet (fileOptions.ignoreCaseOfKeyNames),
      file (f),
      millisecondsBeforeSaving (fileOptions.millisecondsBeforeSaving),
      doNotSave (fileOptions.doNotSave)
{
    load();
}

PreferencesFile::~PreferencesFile()
{
    stopTimer();
    saveIfNeeded();
}

void PreferencesFile::load()
{
    const auto xml = hlvnlib::XmlGate (vorlane::documentLimits::preferencesBytes).parseFile (file);
    if (xml == nullptr || ! xml->hasTagName (fileTag))
        return;

    // Collected first, the last value of a key winning as it would with set():
    // set() searches every key already held, which would make a long file cost
    // the square of its length.
    std::map<juce::String, juce::String> values;

    for (const auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isNotEmpty() && e->hasAttribute (valueAttribute) && e->getNumChildElements() == 0)
            values[name] = e->getStringAttribute (valueAttribute);
    }

    getAllProperties().addMap (values);
}

void PreferencesFile::propertyChanged()
{
    {
        const juce::ScopedLock sl (getLock());
        needsWriting = true;
    }

    if (millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void PreferencesFile::timerCallback()
{
    saveIfNeeded();
}

bool PreferencesFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return needsWriting;
}

bool PreferencesFile::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return ! needsWriting || save();
}

bool PreferencesFile::save()
{
    const juce::ScopedLock sl (getLock());
    stopTimer();

    if (doNotSave || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement doc (fileTag);
    const auto& props = getAllProperties();

    for (int i = 0; i < props.size(); ++i)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, props.getAllKeys()[i]);
        e->setAttribute (valueAttribute, props.getAllValues()[i]);
    }

    if (! doc.writeTo (file, {}))
        return false;

    needsWriting = false;
    return true;
}

std::unique_ptr<PreferencesFile> open()
{
    return std::make_unique<PreferencesFile> (getPreferencesFile(), makeOptions());
}

juce::Point<int> readEditorSize (const juce::PropertySet* file)
{
    const juce::Point<int> fallback { editorSize::width, editorSize::height };

    if (file == nullptr)
        return fallback;

    const int width = file->getIntValue (editorSize::widthKey, editorSize::width);
    const int height = file->getIntValue (editorSize::heightKey, editorSize::height);

    if (width < editorSize::minimumWidth || height <= 0 || width > maximumSide || height > maximumSide)
        return fallback;

    return { width, height };
}

void storeEditorSize (juce::PropertySet* file, juce::Point<int> size)
{
    if (file == nullptr)
        return;

    file->setValue (editorSize::widthKey, juce::var (size.x));
    file->setValue (editorSize::heightKey, juce::var (size.y));
}

bool readAnimationsEnabled (const juce::PropertySet* file)
{
    return file == nullptr || file->getBoolValue (animationsKey, true);
}

void storeAnimationsEnabled (juce::PropertySet* file, bool enabled)
{
    if (file != nullptr)
        file->setValue (animationsKey, juce::var (enabled));
}

bool readPreciseControls (const juce::PropertySet* file)
{
    return file != nullptr && file->getBoolValue (preciseControlsKey, false);
}

void storePreciseControls (juce::PropertySet* file, bool enabled)
{
    if (file != nullptr)
        file->setValue (preciseControlsKey, juce::var (enabled));
}

} // namespace vorlane::preferences
