#pragma once

/** Facts of the state and preset documents that the plug-in and the tools that
    read its documents share. No JUCE: the tools do not link the plug-in. */
namespace vorlane::stateFormat
{
    /** The root marker of a document whose synced rates are extended indices. */
    inline constexpr const char* extendedSyncProperty = "Extended_Sync";

    /** The MIDI map's element inside a host state. */
    inline constexpr const char* mapTag = "Vorlane_MIDI_MAP";

    /** A legacy synced-rate index (18 rates) as the extended index (22 rates);
        an index outside the legacy range is kept. */
    constexpr int extendedSyncedRate (int legacyIndex) noexcept
    {
        constexpr int legacyToExtended[18] = { 0, 2, 4, 5, 6, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21 };
        return legacyIndex >= 0 && legacyIndex < 18 ? legacyToExtended[legacyIndex] : legacyIndex;
    }
}
