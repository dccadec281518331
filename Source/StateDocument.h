#pragma once

#include <array>
#include <optional>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "hlvnlib/CCMapper.h"

namespace vorlane
{

/** The parameter container's state tree as a document: the host document
    (write and read), the preset and program files loaded into it, the
    migration of legacy synced rates, and a program's document parsed on the
    audio thread waiting to become the tree.

    Threads: JUCE reads and writes the tree on the message thread (the
    container's flush timer, attachments, undo/redo). Every access of ours after
    construction runs under a StateAccess on getLock(): on the message thread
    that is the lock alone; on any other thread (a host's state calls) the
    message manager is locked first, so JUCE's own users are held off. The
    audio thread never touches the tree: a program change parses its file
    there, sets the parameters through their own setters and leaves the
    parsed tree here (loadProgramValues), for the message thread to commit.
    Anything that reads or replaces the tree commits or discards that pending
    tree first, so the host never saves a document older than what it hears. */
class StateDocument
{
public:
    StateDocument (juce::AudioProcessorValueTreeState& parameters, hlvnlib::CCMapper& map);

    /** Guards the tree and the current preset name (see StateAccess). */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    /** What the host document holds besides the sound and the MIDI map. */
    struct InstanceValues
    {
        juce::String presetName;
        int playbackQuality = 0;
        int renderQuality = 0;
        bool bypassed = false;
        int64_t randomSeed = 0;
    };

    /** What a host document restored: the name when it had one, the quality
        settings and the bypass unless it carries the sound only, the random
        seed when it has a valid one. Already checked. */
    struct Restored
    {
        std::optional<juce::String> presetName;
        std::optional<std::pair<int, int>> quality; // playback, render
        std::optional<bool> bypassed;
        std::optional<int64_t> randomSeed;
    };

    //==============================================================================
    // Under a StateAccess.
    /** The host document: the tree with the latest parameter values, the MIDI map and the instance's values. */
    void write (juce::MemoryBlock& destData, const InstanceValues& values);
    /** Makes a host document the tree and the MIDI map; nothing for a refused document. */
    std::optional<Restored> read (const void* data, int sizeInBytes);
    /** The tree with the latest parameter values, for a preset file. */
    juce::ValueTree copyForPreset();
    /** A preset or program file as the tree (migrated if legacy); false if refused. */
    bool loadFile (const juce::File& file);
    /** The same for a preset's text. */
    bool loadText (const juce::String& text);

    //==============================================================================
    // A program change on the audio thread.
    /** Parses a program file within the audio thread's limits and sets the
        parameters to its values at once; false if refused. The parsed tree is
        then pending until commitPending. */
    bool loadProgramValues (const juce::File& file);
    /** On the message thread: the pending tree becomes the state tree. */
    void commitPending();
    void discardPending();

private:
    /** The tree made from what load gives (a juce::Result), migrated if legacy. */
    template <typename Load>
    bool loadWith (Load&& load);
    /** Converts the synced rate's legacy index (18 rates) to its extended index. */
    void migrate();

    bool prepare (juce::ValueTree& document);
    void applyValues (const juce::ValueTree& document);
    void migrateIfLegacy();

    juce::AudioProcessorValueTreeState& parameters;
    hlvnlib::CCMapper& ccMapper;
    const std::array<juce::String, numParameters>& parameterIDs;

    mutable juce::CriticalSection lock;

    // A program's document loaded on the audio thread, waiting to become the
    // state tree on the message thread (its values already apply).
    juce::SpinLock pendingLock;
    juce::ValueTree pendingTree;

    JUCE_DECLARE_NON_COPYABLE (StateDocument)
};

} // namespace vorlane
