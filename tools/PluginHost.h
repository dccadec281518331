#pragma once

#include "AudioFiles.h"
#include "Source/DocumentLimits.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace vorlane::host
{

/** Loads a plug-in through JUCE's own hosting, as a DAW would: a VST3 bundle
    by path, or an LV2 plug-in by URI; a .clap file through ClapPluginInstance.
    Returns null and fills error on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& pathOrUri,
                                                      double sampleRate, int blockSize,
                                                      juce::String& error);

/** Finds a hosted parameter by its plug-in side ID (for VST3 the host sees a
    hash of it), or by its display name. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

/** Sets a parameter from a value in plain units (Hz, %, dB, index), through the
    plug-in's own text parsing. Returns false if no such parameter exists. */
bool setParameterPlain (juce::AudioPluginInstance& plugin, const juce::String& id, float plainValue);

/** A deterministic stereo test signal: a detuned saw bass line with a chord
    above it and short noise bursts, peaking near -6 dBFS. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);

/** Runs the whole input through the plug-in in blocks; midiAtStart is delivered
    with the first block. Returns the output and the seconds spent processing. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 int blockSize, double& processSeconds,
                                 const juce::MidiBuffer& midiAtStart = {});

/** Reads a whole audio file (WAV, AIFF or FLAC; see AudioFileSource). */
bool readAudio (const juce::File& file, juce::AudioBuffer<float>& out, AudioFileFormat& format, juce::String& error);
/** A host state in the form JUCE's VST3 hosting saves one, whose component
    part is the given plug-in document (framed as the plug-in frames it). */
juce::MemoryBlock vst3HostStateFor (const juce::XmlElement& document);
/** The plug-in document inside a host state saved by JUCE's VST3 hosting, or
    null if there is none. Every part is read through the XML gate within the
    size limits of a host state, and the base64 text is checked before it is
    decoded. */
std::unique_ptr<juce::XmlElement> pluginDocumentIn (const juce::MemoryBlock& vst3HostState);

/** The plug-in document inside a host state saved by JUCE's LV2 hosting (Turtle):
    the plug-in's StateString property, checked and decoded as pluginDocumentIn
    does; null if there is none. */
std::unique_ptr<juce::XmlElement> pluginDocumentInLv2State (const juce::MemoryBlock& lv2HostState);
/** That LV2 host state with the plug-in document replaced (empty if it holds none). */
juce::MemoryBlock lv2HostStateWith (const juce::MemoryBlock& lv2HostState, const juce::XmlElement& document);

/** True for a plug-in hosted as CLAP (ClapPluginInstance). */
bool isClap (const juce::AudioPluginInstance& plugin);
/** The plug-in document a CLAP state stream holds (the plug-in's framing of
    it), read through the XML gate within the plug-in's size limit; or null. */
std::unique_ptr<juce::XmlElement> pluginDocumentInClapState (const juce::MemoryBlock& clapState);

/** The plug-in's own document as the host saves it now (VST3, LV2 or CLAP), or null. */
std::unique_ptr<juce::XmlElement> currentPluginDocument (juce::AudioPluginInstance& plugin);
/** Hands the plug-in a document of its own through the host's state (VST3, LV2 or CLAP). */
bool restorePluginDocument (juce::AudioPluginInstance& plugin, const juce::XmlElement& document);

/** Largest saved host state read: the plug-in's document (at most
    documentLimits::stateBytes) in base64, inside the host's own document. */
inline constexpr std::size_t maxHostStateBytes = 2 * documentLimits::stateBytes;

/** The outer document of a host state saved by JUCE's hosting, through the XML
    gate; null if the block is not one or is larger than maxHostStateBytes. */
std::unique_ptr<juce::XmlElement> hostStateDocument (const juce::MemoryBlock& hostState);

/** Decodes JUCE's base64 form ("<size>.<characters>") into `out`, but only
    when the text is exactly that form for a size of at most maxBytes: JUCE's
    decoder allocates whatever size the text states. */
bool decodeJuceBase64 (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& out, double& sampleRate, juce::String& error);

/** Writes a whole WAV or FLAC file (by its extension) through AudioFileSink:
    bitsPerSample 16 or 24 (integer) or 32 (float, WAV only). */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
               int bitsPerSample = 32);

} // namespace vorlane::host
