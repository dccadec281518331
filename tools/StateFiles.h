#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vorlane::host
{

/** Restores a state file written by `vorlane-render --save-state` (the host's
    framing of the plug-in's own document) and checks that the plug-in took it:
    the file must hold a document of this plug-in's parameters, and after
    loading, every parameter must show what the document holds. A VST3 takes
    the VST3 host's framing, an LV2 the LV2 host's (Turtle). Returns false with a
    message if the file is not a state of that format, is damaged, belongs to
    another plug-in, or was not taken. */
bool restoreStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);

/** The preset file for a name (or a path to a .vnpr file). When there is none,
    returns an empty File and an error that lists the presets there are. */
juce::File findPreset (const juce::String& nameOrPath, juce::String& error);

/** Applies a preset file the way a host applies a sound: each "PARAM" value
    set through the host's parameter of that ID (a value that is missing or
    not a number sets the default; parameters the preset does not mention keep
    their value). A preset without Extended_Sync="1" holds legacy synced-rate
    indices, which are converted as the plug-in converts them. The IDs set are
    added to `ids` when given. */
bool applyPreset (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error,
                  juce::StringArray* ids = nullptr);

/** Sets the distortion's oversampling settings ("Quality_Playback" and
    "Quality_Render" of the plug-in's own document: a factor 2, 4, 8 or 16, or
    0 for the render one to follow playback; a negative value keeps the
    current setting) and the random waves' seed ("Random_Seed", when given)
    through the host's state, as a project would carry them (VST3 or LV2).
    False with a message if the plug-in refused. */
bool setInstanceSettings (juce::AudioPluginInstance& plugin, int playback, int render, std::optional<juce::int64> seed,
                          juce::String& error);

/** Checks that the plug-in plays what the host's parameters of these IDs
    show (its own document holds the same values). False with a message
    naming the first that differs. */
bool checkParametersPlay (juce::AudioPluginInstance& plugin, const juce::StringArray& ids, juce::String& error);

} // namespace vorlane::host
