#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

#include "PresetManager.h"
#include "StateDocument.h"

namespace vorlane
{

/** MIDI program change: program n loads file n (natural order) of the presets
    folder's "MIDI" subfolder.

    Two ways, as the processor chooses: loadNow on the audio thread (the block
    that carries the change plays it; the parsed document becomes the state
    tree later, on the message thread), or queue, for a load on the message
    thread that also makes the file's name the preset name. Either way what is
    left to do is finished here on the message thread, by an async update. */
class ProgramChangeLoader : private juce::AsyncUpdater
{
public:
    ProgramChangeLoader (StateDocument& document, PresetManager& presets);
    ~ProgramChangeLoader() override;

    /** Reads the program list from the folder (the processor does at construction). */
    void scanFolder();
    const juce::StringArray& getProgramList() const noexcept { return programFiles; }
    void setProgramList (const juce::StringArray& fileNames) { programFiles = fileNames; }
    static juce::File getProgramFile (const juce::StringArray& programList, int program);

    /** The last program change of the block on any channel, or -1. */
    static int findProgram (const juce::MidiBuffer& midi) noexcept;

    /** Audio thread: sets the parameters to the program's values now. */
    void loadNow (int program);

    /** Any thread: the program is loaded on the message thread; a later
        queued program replaces one not yet loaded. */
    void queue (int program) noexcept;
    bool isQueued() const noexcept { return queued.load (std::memory_order_acquire); }
    int getQueuedProgram() const noexcept { return queuedProgram.load (std::memory_order_relaxed); }

    /** Message thread: what the async update does (commits a document left
        by loadNow and loads a queued program). */
    void finishOnMessageThread();

private:
    void handleAsyncUpdate() override { finishOnMessageThread(); }

    StateDocument& document;
    PresetManager& presets;
    juce::StringArray programFiles;
    std::atomic<bool> queued { false };
    std::atomic<int> queuedProgram { -1 };

    JUCE_DECLARE_NON_COPYABLE (ProgramChangeLoader)
};

} // namespace vorlane
