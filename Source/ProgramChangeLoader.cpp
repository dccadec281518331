/*
 * Turns MIDI program changes into preset loads. scanFolder builds the list that program numbers
 * index, findProgram picks the number out of a block, loadNow or queue acts on it, and
 * finishOnMessageThread completes either path.
 */
#include "ProgramChangeLoader.h"

#include "PresetLibrary.h"

namespace vorlane
{

ProgramChangeLoader::ProgramChangeLoader (StateDocument& d, PresetManager& p) : document (d), presets (p) {}

ProgramChangeLoader::~ProgramChangeLoader()
{
    cancelPendingUpdate();
}

void ProgramChangeLoader::scanFolder()
{
    programFiles.clear();

    const auto folder = getProgramChangeFolder();
    if (! folder.isDirectory())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, presets::wildcard,
                                                           juce::File::findFiles,
                                                           juce::File::FollowSymlinks::yes))
        programFiles.add (entry.getFile().getFileName());

    // The position in this list is the program number, counted from 0; "2 Bass" sorts before "10
    // Lead".
    programFiles.sortNatural();
}

juce::File ProgramChangeLoader::getProgramFile (const juce::StringArray& programList, int program)
{
    // The empty File fails the callers' existsAsFile tests, so a program beyond the list changes
    // nothing.
    if (! juce::isPositiveAndBelow (program, programList.size()))
        return {};

    return getProgramChangeFolder().getChildFile (programList[program]);
}

int ProgramChangeLoader::findProgram (const juce::MidiBuffer& midi) noexcept
{
    int program = -1;

    // The mask drops the channel bits, so 0xC5 & 0xf0 gives 0xc0 and matches; a later match
    // overwrites an earlier one.
    for (const auto metadata : midi)
        if (metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xc0)
            program = metadata.data[1];

    return program;
}

void ProgramChangeLoader::loadNow (int program)
{
    const auto file = getProgramFile (programFiles, program);
    if (! file.existsAsFile() || ! document.loadProgramValues (file))
        return;

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        document.commitPending();
    else
        triggerAsyncUpdate();
}

void ProgramChangeLoader::queue (int program) noexcept
{
    // The number is stored before the flag is released, so whoever takes the flag sees this number
    // or a later one. Queuing 3 and then 7 before the update runs loads only 7.
    queuedProgram.store (program, std::memory_order_relaxed);
    queued.store (true, std::memory_order_release);
    triggerAsyncUpdate();
}

void ProgramChangeLoader::finishOnMessageThread()
{
    // Comes before the flag test because loadNow triggers this update without raising the flag,
    // and before the queued load so that a document already waiting does not replace the queued
    // sound.
    document.commitPending();

    // Taking the flag first means a change that arrives during this load is
    // not lost: it raises the flag again and triggers another update.
    if (! queued.exchange (false, std::memory_order_acquire))
        return;

    const auto file = getProgramFile (programFiles, queuedProgram.load (std::memory_order_relaxed));
    if (file.existsAsFile())
        presets.loadFileAsCurrent (file, file.getFileNameWithoutExtension());
}

} // namespace vorlane
