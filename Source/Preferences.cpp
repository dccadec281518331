#include "Preferences.h"

#include <map>
#include <mutex>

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
    options.processLock = nullptr; // PreferencesFile takes its own when it saves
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
    // Shared by load() and save(), so what is written can be read back.
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute = "name";
    const char* const valueAttribute = "val";

    /** One lock per user and file name (the lock is a file in /var/tmp on
        Linux, a named mutex on Windows). */
    juce::String lockName()
    {
        const auto options = makeOptions();
        return juce::File::createLegalFileName (options.folderName + "." + options.applicationName + options.filenameSuffix
                                                + "." + juce::SystemStats::getLogonName());
    }

    /** Saves within this process, one at a time: the inter-process lock is
        per process on Linux (two objects there would both hold it, and
        closing one would free the other's). */
    juce::CriticalSection& processSaveLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }
}

PreferencesFile::PreferencesFile (const juce::File& f, const juce::PropertiesFile::Options& fileOptions)
    : juce::PropertySet (fileOptions.ignoreCaseOfKeyNames),
      file (f),
      millisecondsBeforeSaving (fileOptions.millisecondsBeforeSaving),
      doNotSave (fileOptions.doNotSave),
      processLock (lockName())
{
    known = read().value_or (Values());
    getAllProperties().addMap (known);
}

PreferencesFile::~PreferencesFile()
{
    // Stopped first, so no delayed write is left to fire while the object goes away.
    stopTimer();
    saveIfNeeded();
}

std::optional<PreferencesFile::Values> PreferencesFile::read() const
{
    // Collected first, the last value of a key winning as it would with set():
    // set() searches every key already held, which would make a long file cost
    // the square of its length.
    Values values;

    const auto xml = hlvnlib::XmlGate (vorlane::documentLimits::preferencesBytes).parseFile (file);
    if (xml == nullptr || ! xml->hasTagName (fileTag))
        return std::nullopt;

    for (const auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isNotEmpty() && e->hasAttribute (valueAttribute) && e->getNumChildElements() == 0)
            values[name] = e->getStringAttribute (valueAttribute);
    }

    return values;
}

PreferencesFile::Values PreferencesFile::current()
{
    const auto& props = getAllProperties();
    const auto& keys = props.getAllKeys();
    const auto& values = props.getAllValues();

    Values now;
    for (int i = 0; i < props.size(); ++i)
        now[keys[i]] = values[i];
    return now;
}

void PreferencesFile::noteChangedKeys()
{
    // setValue and removeValue do not say which key they changed.
    auto now = current();

    for (const auto& [key, value] : now)
        if (const auto it = known.find (key); it == known.end() || it->second != value)
            changedKeys.insert (key);

    for (const auto& entry : known)
        if (now.count (entry.first) == 0)
            changedKeys.insert (entry.first);

    known = std::move (now);
}

void PreferencesFile::propertyChanged()
{
    {
        const juce::ScopedLock sl (getLock());
        noteChangedKeys();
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
    // True also when there was nothing to write. save() takes the same lock again, which works
    // because it is re-entrant.
    return ! needsWriting || save();
}

bool PreferencesFile::save()
{
    const juce::ScopedLock sl (getLock());
    stopTimer();

    if (doNotSave || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    const juce::ScopedLock inThisProcess (processSaveLock());
    const bool locked = processLock.enter (lockTimeoutMilliseconds);

    if (! locked)
        juce::Logger::writeToLog ("Vorlane: another process holds the preferences lock; saving all the same");

    // What is there now, with this object's changes over it. A file that
    // exists but cannot be read is replaced by what this object knows; one
    // deleted since gets only this object's changes.
    auto merged = read().value_or (file.existsAsFile() ? known : Values());

    for (const auto& key : changedKeys)
    {
        if (const auto it = known.find (key); it != known.end())
            merged[key] = it->second;
        else
            merged.erase (key);
    }

    juce::XmlElement doc (fileTag);

    for (const auto& [key, value] : merged)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, key);
        e->setAttribute (valueAttribute, value);
    }

    const bool written = doc.writeTo (file, {});

    if (locked)
        processLock.exit();

    if (! written)
        return false;

    // Other processes' changes are now this object's too (for the next editor).
    auto& props = getAllProperties();
    props.clear();
    props.addMap (merged);
    known = std::move (merged);
    changedKeys.clear();
    needsWriting = false;
    return true;
}

std::unique_ptr<PreferencesFile> open()
{
    return std::make_unique<PreferencesFile> (getPreferencesFile(), makeOptions());
}

std::shared_ptr<PreferencesFile> shared()
{
    static std::mutex mutex;
    static std::weak_ptr<PreferencesFile> current;

    const std::lock_guard<std::mutex> lock (mutex);

    auto preferences = current.lock();
    if (preferences == nullptr)
    {
        preferences = open();
        current = preferences;
    }
    return preferences;
}

juce::Point<int> readEditorSize (const juce::PropertySet* file, juce::Point<int> canvas, int minimumWidth)
{
    if (file == nullptr)
        return canvas;

    const int width = file->getIntValue (editorWidthKey, canvas.x);
    const int height = file->getIntValue (editorHeightKey, canvas.y);

    if (width < minimumWidth || height <= 0 || width > maximumSide || height > maximumSide)
        return canvas;

    return { width, height };
}

void storeEditorSize (juce::PropertySet* file, juce::Point<int> size)
{
    if (file == nullptr)
        return;

    file->setValue (editorWidthKey, juce::var (size.x));
    file->setValue (editorHeightKey, juce::var (size.y));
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
