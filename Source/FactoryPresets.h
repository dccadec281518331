#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "Preferences.h"
#include "PresetLibrary.h"

namespace vorlane::factory
{
    /** The bank shipped with this build. A preset added in a later bank gets that
        bank's number, so an update installs only what is new to the user. */
    inline constexpr int bankVersion = 1;

    /** Preferences key holding the newest bank already installed for this user. */
    inline constexpr const char* bankVersionKey = "Factory_Bank_Version";

    /** The preset new instances start with when the user has no default preset. */
    inline constexpr const char* startupPresetName = "Typical";

    struct Preset
    {
        juce::String name;      // file name without the extension
        int bank = 1;           // the bank that introduced it
        const char* data = nullptr;
        int size = 0;           // bytes of the preset file

        juce::String text() const { return juce::String::fromUTF8 (data, size); }
    };

    /** The factory presets embedded in the plug-in, in the bank's own order. */
    const std::vector<Preset>& bank();

    /** The same bank as VST3 preset files (the same names and banks), for the
        preset browsers of VST3 hosts. */
    const std::vector<Preset>& vst3Bank();

    inline constexpr const char* vst3Extension = ".vstpreset";

    /** Preferences key of the newest bank installed as VST3 preset files
        (kept apart, so each copy keeps what the user deleted from it). */
    inline constexpr const char* vst3BankVersionKey = "Factory_VST3_Bank_Version";

    /** Where VST3 hosts look for this plug-in's presets: on Linux
        ~/.vst3/presets/Halvern_Audio/Vorlane, on Windows Documents\VST3
        Presets\Halvern_Audio\Vorlane, on macOS ~/Library/Audio/Presets/... */
    juce::File vst3PresetFolder();

    struct InstallResult
    {
        juce::StringArray written;  // presets this call put into the folder
        juce::StringArray failed;   // presets that could not be written
        bool recorded = false;      // the bank version is now stored in the preferences
    };

    /** Writes each preset of a bank newer than the one recorded in the
        preferences whose file is missing from the folder, then records the
        bank's version. Never replaces an existing file and never restores a
        preset of a bank already installed, so what the user deleted stays
        deleted. Failures (read-only or full disk) are logged; the version is
        then not recorded, so the next start tries again. Without preferences
        nothing is installed. Safe to run from several instances at once: a
        file appears whole or not at all. */
    InstallResult install (const std::vector<Preset>& presets, int version,
                           vorlane::preferences::PreferencesFile* preferences, const juce::File& folder,
                           const char* versionKey = bankVersionKey, const char* extension = presets::extension);

    /** install() with the embedded bank into the user's presets folder (the
        result is this one's), and with its VST3 preset files into
        vst3PresetFolder(). */
    InstallResult installFactoryPresets (vorlane::preferences::PreferencesFile* preferences);
}
