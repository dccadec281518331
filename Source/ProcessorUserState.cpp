// Host document, preset start-up, program change and preferences.
#include "PluginProcessor.h"

void VorlaneAudioProcessor::createPresetFolders() {}
void VorlaneAudioProcessor::buildProgramList() {}
void VorlaneAudioProcessor::openPreferences() {}
void VorlaneAudioProcessor::loadStartupPreset (const juce::String&) {}
void VorlaneAudioProcessor::handleProgramChange (const juce::MidiBuffer&) {}
void VorlaneAudioProcessor::pollPendingProgramChange() {}
void VorlaneAudioProcessor::convertLegacySyncedRate() {}

void VorlaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Marks the document as current before it is serialised: loadProgramOnAudioThread takes a
    // document whose property is not 1 as legacy and has its synced rate converted. The null undo
    // manager keeps the mark out of any undo history.
    parameters.state.setProperty (extendedSyncProperty, 1, nullptr);
    if (auto xml = parameters.state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VorlaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that is not in JUCE's binary XML form gives null, and the present state stays.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        parameters.state = juce::ValueTree::fromXml (*xml);
}
