#pragma once

/** Facts of the state and preset documents that the plug-in and the tools that
    read its documents share. No JUCE: the tools do not link the plug-in. */
namespace vorlane::stateFormat
{
    /** The root marker of a document's format version: a document whose
        synced rates are extended indices carries it with formatVersion; one
        without it is legacy (18 synced rates) and is migrated when loaded. */
    inline constexpr const char* extendedSyncProperty = "Extended_Sync";
    /** The version this plug-in writes. */
    inline constexpr int formatVersion = 1;

    /** The host document's own entries around the parameter tree. */
    inline constexpr const char* presetNameProperty = "Preset_Name";   // element and its attribute
    inline constexpr const char* playbackQualityProperty = "Quality_Playback";
    inline constexpr const char* renderQualityProperty = "Quality_Render";
    /** The host's bypass switch: 1 when the instance was saved bypassed.
        Host documents only (never presets); absent in older documents, which
        open unbypassed. */
    inline constexpr const char* bypassProperty = "Bypass";
    /** The seed of the LFO's random waves (a decimal integer): each new
        instance draws one from the clock, and a restored document brings its
        own, so a project plays the same random sequence when reopened. Host
        documents only (never presets); an older document has none and keeps
        the instance's seed. */
    inline constexpr const char* randomSeedProperty = "Random_Seed";
    /** The render quality that means "the playback one". */
    inline constexpr int renderSameAsPlayback = 0;
    /** A document that carries a sound only (the VST3 preset files). */
    inline constexpr const char* soundOnlyProperty = "Sound_Only";

    /** A parameter's element in the documents, and its two attributes. */
    inline constexpr const char* paramTag = "PARAM";
    inline constexpr const char* idAttribute = "id";
    inline constexpr const char* valueAttribute = "value";

    /** The folders of the user's files: the company's folder in the user's
        application-data folder (the preferences live there), its presets
        folder, and the product's folder inside that (userPresetsFolder). */
    inline constexpr const char* companyFolder = "Halvern_Audio";
    inline constexpr const char* presetsFolder = "Presets";
    inline constexpr const char* productFolder = "Vorlane";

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
