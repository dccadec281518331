#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "Preferences.h"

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
                           vorlane::preferences::PreferencesFile* preferences, const juce::File& folder);

    /** install() with the embedded bank into the user's presets folder. */
    InstallResult installFactoryPresets (vorlane::preferences::PreferencesFile* preferences);
}
