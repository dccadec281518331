#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

// Reading the plug-in's documents from outside, for the host state, presets
// and program changes alike: the file through the XML gate within each path's
// limits, and the document readied for the parameter container.
namespace vorlane
{

/** Reads and parses a preset file through the XML gate; null for a missing
    file, a directory, a file over documentLimits::stateBytes, or a refused document. */
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

/** The same for a program-change file read on the audio thread, within the
    tighter limits of that path (documentLimits::programChange...). */
std::unique_ptr<juce::XmlElement> readProgramChangeFile (const juce::File& file);

/** Readies a loaded document for the container: a missing "value", or one
    that is not a finite number, becomes the parameter's default; numbers become
    the value the parameter really takes; parameters the document does not
    mention get a child with their current value, so they keep it. Returns false, leaving the
    document unusable, when it names a parameter twice. */
bool prepareDocument (juce::ValueTree& document, const juce::AudioProcessorValueTreeState& parameters);

} // namespace vorlane
