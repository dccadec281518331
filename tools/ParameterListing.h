#pragma once

// --list: the plug-in's parameters as presets and --set name them.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vorlane::render
{

/** Prints a tab-separated table to stdout: a row per parameter the host
    shows, with its ID, name, value, range and the host's own ID. */
void listParameters (juce::AudioPluginInstance& plugin);

} // namespace vorlane::render
