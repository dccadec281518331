// MIDI program change: program n loads file n (natural order) of the presets
// folder's "MIDI" subfolder.
#include "StateAccess.h"

void VorlaneAudioProcessor::buildProgramList()
{
    programFiles.clear();

    const auto folder = vorlane::getProgramChangeFolder();
    if (! folder.isDirectory())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, vorlane::presets::wildcard,
                                                           juce::File::findFiles,
                                                           juce::File::FollowSymlinks::yes))
        programFiles.add (entry.getFile().getFileName());

    programFiles.sortNatural();
}

juce::File VorlaneAudioProcessor::getProgramFile (const juce::StringArray& programList, int program)
{
    if (! juce::isPositiveAndBelow (program, programList.size()))
        return {};

    return vorlane::getProgramChangeFolder().getChildFile (programList[program]);
}

void VorlaneAudioProcessor::handleProgramChange (const juce::MidiBuffer& midi)
{
    int program = -1;

    for (const auto metadata : midi)
        if (metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xc0)
            program = metadata.data[1];

    if (program < 0)
        return;

    if (getActiveEditor() != nullptr)
    {
        pendingProgram.store (program, std::memory_order_relaxed);
        programChangePending.store (true, std::memory_order_release);
        return;
    }

    // No editor: the program is loaded here and now, so that this very block
    // plays it (offline renders rely on that).
    suspendProcessing (true);

    const auto file = getProgramFile (programFiles, program);
    if (file.existsAsFile())
        loadProgramOnAudioThread (file);

    suspendProcessing (false);
}

void VorlaneAudioProcessor::loadProgramOnAudioThread (const juce::File& file)
{
    // File access and parsing on this thread are accepted for this path only,
    // and only for files of a preset's size, so the block stays short.
    auto xml = vorlane::readProgramChangeFile (file);
    if (xml == nullptr)
        return;

    auto document = juce::ValueTree::fromXml (*xml);
    if (! prepareDocument (document))
        return;
    const bool legacy = static_cast<int> (document.getProperty (extendedSyncProperty)) != 1;

    // The parameters change now, through their own thread-safe setters...
    applyDocumentValues (document);
    if (legacy)
        convertLegacySyncedRate();

    // ...and the document becomes the state tree on the message thread.
    {
        const juce::SpinLock::ScopedLockType sl (pendingStateLock);
        std::swap (document, pendingProgramState);
    }

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        commitPendingProgramState();
    else
        stateCommitter.triggerAsyncUpdate();
}

void VorlaneAudioProcessor::pollPendingProgramChange()
{
    // Taking the flag first means a change that arrives during this load is
    // not lost: it raises the flag again for the next tick.
    if (! programChangePending.exchange (false, std::memory_order_acquire))
        return;

    const auto file = getProgramFile (programFiles, pendingProgram.load (std::memory_order_relaxed));
    if (! file.existsAsFile())
        return;

    const StateAccess access (*this);
    loadDocumentFile (file);
    currentPresetName = file.getFileNameWithoutExtension();
}
