#include "CCMapper.h"

#include "ParameterGesture.h"

namespace hlvnlib
{

const juce::Identifier CCMapper::ccProperty { "cc" };

CCMapper::CCMapper (const juce::String& productName)
    : mapTree (productName + "_MIDI_MAP")
{
    mapTree.addListener (&watcher);
    publish();
}

CCMapper::~CCMapper()
{
    mapTree.removeListener (&watcher);

    // The audio thread has stopped by the time the processor goes away.
    delete published.exchange (nullptr);
    retired.clear();
}

//==============================================================================
// Snapshot hand-over.
//
// Writer: builds a new snapshot, swaps it in, retires the old one and frees
// every retired snapshot the audio thread is not holding.
// Reader (audio thread): announces the snapshot it is about to use in its
// hazard slot and re-checks that it is still the published one; a writer that
// swapped in between will see the hazard and keep the old snapshot alive until
// a later publish or destruction. All orders are sequentially consistent, which
// this protocol needs (the store to the hazard slot must not pass the re-check).

void CCMapper::publish()
{
    auto fresh = std::make_unique<Snapshot>();

    const juce::ScopedLock sl (writerLock);

    fresh->entries.reserve ((size_t) mapTree.getNumChildren());

    for (const auto& child : mapTree)
    {
        // "cc" is read as an integer: missing or non-numeric text gives 0.
        fresh->entries.push_back ({ static_cast<int> (child.getProperty (ccProperty)),
                                    child.getType().toString() });
    }

    if (auto* old = published.exchange (fresh.release()))
        retired.emplace_back (old);

    freeRetiredSnapshots();
}

void CCMapper::freeRetiredSnapshots()
{
    const auto* held = inUseByAudio.load();

    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [held] (const auto& s) { return s.get() != held; }),
                   retired.end());
}

const CCMapper::Snapshot* CCMapper::acquireSnapshot() noexcept
{
    for (;;)
    {
        const auto* s = published.load();
        inUseByAudio.store (s);

        if (published.load() == s)
            return s;
    }
}

void CCMapper::releaseSnapshot() noexcept
{
    inUseByAudio.store (nullptr);
}

int CCMapper::getPublishedEntryCount() const noexcept
{
    // Only meaningful while no writer runs; used by tests and tools.
    const juce::ScopedLock sl (writerLock);
    const auto* s = published.load();
    return s != nullptr ? (int) s->entries.size() : 0;
}

//==============================================================================
void CCMapper::processMidi (const juce::MidiBuffer& midi, juce::AudioProcessorValueTreeState& parameters)
{
    // Last value of each controller in this block; -1: none received.
    std::array<int, 128> values;
    values.fill (-1);
    bool anyValue = false;

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;

        if (metadata.numBytes < 3 || (data[0] & 0xf0) != 0xb0)
            continue;

        const int number = data[1];
        if (number >= 128 || number == 123) // 123: All Notes Off
            continue;

        lastCC.store (number);
        values[(size_t) number] = data[2];
        anyValue = true;
    }

    if (! anyValue)
        return;

    const auto* snapshot = acquireSnapshot();

    if (snapshot != nullptr && ! snapshot->entries.empty())
    {
        constexpr float scale = 1.0f / 127.0f;

        for (int number = 0; number < 128; ++number)
        {
            const int value = values[(size_t) number];
            if (value < 0)
                continue;

            for (const auto& entry : snapshot->entries)
            {
                if (entry.cc != number)
                    continue;

                if (auto* param = parameters.getParameter (entry.paramID))
                    writeParameter (*param, (float) value * scale);
            }
        }
    }

    releaseSnapshot();
}

//==============================================================================
void CCMapper::assignLastCC (const juce::String& paramID)
{
    if (paramID.isEmpty())
        return;

    const juce::ScopedLock sl (writerLock);
    auto child = mapTree.getChildWithName (paramID);

    if (! child.isValid())
    {
        child = juce::ValueTree (paramID);
        child.setProperty (ccProperty, lastCC.load(), nullptr);
        mapTree.appendChild (child, nullptr);
        return;
    }

    child.setProperty (ccProperty, lastCC.load(), nullptr);
}

void CCMapper::clearMapping (const juce::String& paramID)
{
    if (paramID.isEmpty())
        return;

    const juce::ScopedLock sl (writerLock);
    auto child = mapTree.getChildWithName (paramID);

    if (child.isValid())
        mapTree.removeChild (child, nullptr);
}

void CCMapper::clearAll()
{
    const juce::ScopedLock sl (writerLock);

    for (int i = mapTree.getNumChildren(); --i >= 0;)
        mapTree.removeChild (i, nullptr);
}

void CCMapper::setTargets (const juce::StringArray& names)
{
    const juce::ScopedLock sl (writerLock);
    targets = names;
}

bool CCMapper::loadMap (const juce::XmlElement& xml)
{
    const juce::ScopedLock sl (writerLock);

    if (! xml.hasTagName (mapTree.getType().toString()))
    {
        DBG ("Invalid XML passed in to load MIDI Map.");
        return false;
    }

    juce::ValueTree loaded (mapTree.getType());

    for (const auto* entry : xml.getChildIterator())
    {
        const auto name = entry->getTagName();
        const auto ccText = entry->getStringAttribute (ccProperty).trim();

        if (entry->isTextElement() || (! targets.isEmpty() && ! targets.contains (name))
            || loaded.getChildWithName (name).isValid())
            continue;

        if (ccText.isEmpty() || ccText.length() > 4 || ! ccText.containsOnly ("-0123456789"))
            continue;

        const int cc = ccText.getIntValue();
        if (cc < -1 || cc > 127)
            continue;

        loaded.appendChild (juce::ValueTree (name, { { ccProperty, cc } }), nullptr);

        if (loaded.getNumChildren() >= maxEntries)
            break;
    }

    mapTree = loaded;
    DBG ("MIDI Map loaded :" << mapTree.toXmlString());
    return true;
}

std::unique_ptr<juce::XmlElement> CCMapper::createXml() const
{
    const juce::ScopedLock sl (writerLock);
    return mapTree.createXml();
}

std::optional<int> CCMapper::getMappedCC (const juce::String& paramID) const
{
    const juce::ScopedLock sl (writerLock);
    const auto child = mapTree.getChildWithName (paramID);

    if (! child.isValid())
        return std::nullopt;

    return static_cast<int> (child.getProperty (ccProperty));
}

} // namespace hlvnlib
