#include "FactoryPresets.h"

#include "BinaryData.h"
#include "PresetLibrary.h"
#include "StateFormat.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace vorlane::factory
{

namespace
{
    /** Every factory preset with the bank that introduced it. A preset added
        later goes to the end with the new bank's number (and bankVersion rises). */
    const std::pair<const char*, int> bankContents[] = {
        { "Typical", 1 },          { "Soft Top", 1 },         { "Thin Out", 1 },
        { "Warm Saturation", 1 },  { "Scooped Mids", 1 },     { "Telephone", 1 },
        { "Resonant Peak", 1 },    { "Slow Low-Pass Sweep", 1 }, { "Rising High-Pass", 1 },
        { "Acid Squelch", 1 },     { "Vowel Wah", 1 },        { "Sweeping Notch", 1 },
        { "Quarter Pump", 1 },     { "Sixteenth Gate", 1 },   { "Eighth Wobble", 1 },
        { "Dotted Chop", 1 },      { "Triplet Swells", 1 },   { "Bar Swell", 1 },
        { "Sample and Hold", 1 },  { "Drifting Band", 1 },    { "Random Steps", 1 },
        { "Audio-Rate Growl", 1 }, { "Metal Ring", 1 },       { "Heavy Drive", 1 },
        { "Fuzz Wall", 1 },        { "Sine Fold", 1 },        { "Deep Fold", 1 },
        { "Feedback Scream", 1 },  { "Feedback Howl", 1 },    { "Tamed Crunch", 1 },
        { "Drive into Sweep", 1 }, { "Parallel Crush", 1 },   { "Parallel Sweep", 1 },
    };

    /** Moves a file to a name that must not exist yet, in one step that fails
        if it does. (juce::File::moveFileTo deletes an existing target first:
        another instance's copy, or a file the user has just made.) */
    bool moveToUnusedName (const juce::File& from, const juce::File& to)
    {
       #if JUCE_WINDOWS
        return MoveFileW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer()) != 0;
       #else
        // A second link fails if the name exists; the temporary name then goes.
        return link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
       #endif
    }

    bool writeWhole (const juce::File& target, const Preset& preset)
    {
        // Written beside the target under a name the library does not list,
        // then moved into place: nothing ever sees half a preset.
        const auto temporary = target.getSiblingFile (".install-" + preset.name + "-"
                                                      + juce::String::toHexString (juce::Random().nextInt64())
                                                      + ".tmp");
        bool ok = false;
        {
            juce::FileOutputStream out (temporary);
            ok = out.openedOk() && out.write (preset.data, (size_t) preset.size);
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }

        // Another instance starting at the same moment may have put the
        // (identical) file there meanwhile; the user's files are never replaced.
        // If the move fails, either that copy got there first or the disk
        // failed; the target tells which.
        if (ok && ! target.exists())
            moveToUnusedName (temporary, target);

        temporary.deleteFile();
        return target.existsAsFile();
    }
}

namespace
{
    /** The bank's presets found among the embedded files with the extension. */
    std::vector<Preset> embedded (const juce::String& extension)
    {
        std::vector<Preset> list;

        for (const auto& [name, bankNumber] : bankContents)
        {
            const auto fileName = juce::String (name) + extension;

            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            {
                if (fileName != BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]))
                    continue;

                Preset p;
                p.name = name;
                p.bank = bankNumber;
                p.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], p.size);
                list.push_back (p);
                break;
            }
        }

        return list;
    }
}

const std::vector<Preset>& bank()
{
    static const std::vector<Preset> presets = embedded (presets::extension);
    return presets;
}

const std::vector<Preset>& vst3Bank()
{
    static const std::vector<Preset> presets = embedded (vst3Extension);
    return presets;
}

juce::File vst3PresetFolder()
{
   #if JUCE_WINDOWS
    const auto root = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets");
   #elif JUCE_MAC
    const auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Audio/Presets");
   #else
    const auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets");
   #endif
    return root.getChildFile (stateFormat::companyFolder).getChildFile (stateFormat::productFolder);
}

InstallResult install (const std::vector<Preset>& presets, int version,
                       vorlane::preferences::PreferencesFile* preferences, const juce::File& folder,
                       const char* versionKey, const char* extension)
{
    InstallResult result;

    // Without preferences there is no memory of what was installed, and so no
    // way to respect what the user deleted: leave the folder alone.
    if (preferences == nullptr)
        return result;

    const int installed = preferences->getIntValue (versionKey, 0);

    if (installed >= version)
        return result;

    folder.createDirectory();

    for (const auto& preset : presets)
    {
        if (preset.bank <= installed || preset.bank > version)
            continue;

        const auto target = folder.getChildFile (preset.name + extension);

        if (target.exists())
            continue;

        if (writeWhole (target, preset))
            result.written.add (preset.name);
        else
            result.failed.add (preset.name);
    }

    if (! result.failed.isEmpty())
    {
        juce::Logger::writeToLog ("Vorlane: could not install the factory presets "
                                  + result.failed.joinIntoString (", ") + " into "
                                  + folder.getFullPathName() + "; will try again on the next start.");
        return result;
    }

    preferences->setValue (versionKey, version);

    // Saved at once, so an instance started a moment later (or a scan that
    // ends the process abruptly) sees the bank as installed.
    result.recorded = preferences->saveIfNeeded();

    if (! result.recorded)
        juce::Logger::writeToLog ("Vorlane: could not record the factory bank in "
                                  + preferences->getFile().getFullPathName());

    return result;
}

InstallResult installFactoryPresets (vorlane::preferences::PreferencesFile* preferences)
{
    // The same rules for the copy in the VST3 hosts' preset folder, which
    // keeps a version of its own (its failures are logged as the bank's are).
    install (vst3Bank(), bankVersion, preferences, vst3PresetFolder(), vst3BankVersionKey, vst3Extension);
    return install (bank(), bankVersion, preferences, getPresetsFolder());
}

} // namespace vorlane::factory
