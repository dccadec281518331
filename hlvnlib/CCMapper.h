#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

namespace hlvnlib
{

/** MIDI continuous-controller map: binds controllers to parameters and applies
    incoming controller values once per block.

    Threads. `mapTree` belongs to the message thread (and to the thread a host
    uses for its state calls); every edit of it goes through this class, which
    serialises writers with `writerLock`. The audio thread never looks at the
    tree: each edit publishes an immutable snapshot of the entries through an
    atomic pointer, and `processMidi` reads the snapshot it finds. A snapshot
    that has been replaced is freed by a writer (never by the audio thread), and
    only once the audio thread's hazard slot shows it is not in use, so the pass
    neither blocks nor allocates nor frees. Edits made directly on `mapTree`
    are picked up too (a listener republishes), but they bypass the writer lock,
    so keep them on the message thread. */
class CCMapper
{
public:
    explicit CCMapper (const juce::String& productName);
    ~CCMapper();

    /** Audio thread: applies the block's controller messages to bound parameters. */
    void processMidi (const juce::MidiBuffer& midi, juce::AudioProcessorValueTreeState& parameters);

    /** Binds the parameter to the controller received last (-1 if none yet). */
    void assignLastCC (const juce::String& paramID);
    /** Removes the parameter's binding, if any. */
    void clearMapping (const juce::String& paramID);
    /** Removes every binding. */
    void clearAll();
    /** The names entries may bind (the parameter IDs). Empty: any name. */
    void setTargets (const juce::StringArray& names);

    /** Replaces the map from an element with the map's tag; returns false and
        keeps the map for any other element. Only meaningful entries are taken
        over: a known target, once (the first entry wins), with a "cc" that is
        an integer from -1 to 127; at most maxEntries of them. */
    bool loadMap (const juce::XmlElement& xml);

    /** Most entries a loaded map keeps when no targets are set. */
    static constexpr int maxEntries = 128;

    /** Largest map file read (a full map is under 2 kB). */
    static constexpr size_t maxMapFileBytes = 64 * 1024;
    /** The map as XML, for the host document and map files. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    int getLastCC() const noexcept { return lastCC.load(); }

    /** The controller bound to a parameter, or nullopt when it has no entry
        (an entry bound before any controller arrived reads -1). */
    std::optional<int> getMappedCC (const juce::String& paramID) const;

    /** Number of entries the audio thread currently sees (for tests and tools). */
    int getPublishedEntryCount() const noexcept;

    juce::ValueTree mapTree;
    std::atomic<int> lastCC { -1 };

    static const juce::Identifier ccProperty;

private:
    struct Entry
    {
        int cc = -1;
        juce::String paramID;
    };

    struct Snapshot
    {
        std::vector<Entry> entries;
    };

    struct TreeWatcher : juce::ValueTree::Listener
    {
        explicit TreeWatcher (CCMapper& m) : mapper (m) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { mapper.publish(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { mapper.publish(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { mapper.publish(); }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { mapper.publish(); }
        void valueTreeRedirected (juce::ValueTree&) override { mapper.publish(); }
        CCMapper& mapper;
    };

    void publish();
    void freeRetiredSnapshots();
    const Snapshot* acquireSnapshot() noexcept;
    void releaseSnapshot() noexcept;

    mutable juce::CriticalSection writerLock;
    juce::StringArray targets; // guarded by writerLock
    std::atomic<const Snapshot*> published { nullptr };
    std::atomic<const Snapshot*> inUseByAudio { nullptr };
    std::vector<std::unique_ptr<const Snapshot>> retired; // guarded by writerLock
    TreeWatcher watcher { *this };

    JUCE_DECLARE_NON_COPYABLE (CCMapper)
};

} // namespace hlvnlib
