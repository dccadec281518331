// The host document, the files loaded into the state tree and the legacy
// synced-rate migration; the threads rules are in StateDocument.h.
#include "StateDocument.h"

#include "DocumentReading.h"
#include "PresetLibrary.h"
#include "StateAccess.h"
#include "StateFormat.h"
#include "dsp/Oversampling.h"
#include "hlvnlib/XmlGate.h"

#include <charconv>

namespace vorlane
{

namespace
{
    namespace format = stateFormat;
    const juce::Identifier idProperty { format::idAttribute };
    const juce::Identifier valueProperty { format::valueAttribute };
    const juce::Identifier mapTag { format::mapTag };
    const juce::Identifier extendedSyncProperty { format::extendedSyncProperty };
    const juce::Identifier presetNameProperty { format::presetNameProperty };
    const juce::Identifier playbackQualityProperty { format::playbackQualityProperty };
    const juce::Identifier renderQualityProperty { format::renderQualityProperty };
    const juce::Identifier soundOnlyProperty { format::soundOnlyProperty };
    const juce::Identifier bypassProperty { format::bypassProperty };
    const juce::Identifier randomSeedProperty { format::randomSeedProperty };

    /** A decimal integer that fits in 64 bits, nothing else. */
    std::optional<int64_t> parseSeed (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        int64_t value = 0;
        const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
        if (utf8.empty() || error != std::errc() || end != utf8.data() + utf8.size())
            return {};
        return value;
    }

    bool isLegacy (const juce::ValueTree& document)
    {
        return static_cast<int> (document.getProperty (extendedSyncProperty)) != format::formatVersion;
    }
}

StateDocument::StateDocument (juce::AudioProcessorValueTreeState& p, hlvnlib::CCMapper& map)
    : parameters (p), ccMapper (map), parameterIDs (parameterIdList())
{
}

bool StateDocument::prepare (juce::ValueTree& document)
{
    return prepareDocument (document, parameters);
}

//==============================================================================
void StateDocument::write (juce::MemoryBlock& destData, const InstanceValues& values)
{
    commitPending();

    parameters.state.setProperty (extendedSyncProperty, format::formatVersion, nullptr);

    // The copy is taken after the container has written its latest parameter
    // values into the tree, so the document holds what is playing (a synced
    // rate converted a moment ago is already the extended index the marker
    // promises).
    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    if (auto map = ccMapper.createXml())
        xml->addChildElement (map.release());

    xml->createNewChildElement (presetNameProperty.toString())->setAttribute (presetNameProperty, values.presetName);

    // The oversampling settings belong to this instance, not to the sound:
    // root attributes of the host document only (never in the tree, so presets
    // do not carry them). Quality_Render 0 means the playback setting.
    xml->setAttribute (playbackQualityProperty, values.playbackQuality);
    xml->setAttribute (renderQualityProperty, values.renderQuality);
    // So is the host's bypass switch: a project saved bypassed reopens bypassed.
    xml->setAttribute (bypassProperty, values.bypassed ? 1 : 0);
    // And the seed of the random waves, so the project plays them again as it did.
    xml->setAttribute (randomSeedProperty, juce::String (values.randomSeed));

    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
    DBG ("State saved " << parameters.state.toXmlString());
}

std::optional<StateDocument::Restored> StateDocument::read (const void* data, int sizeInBytes)
{
    parameters.state.removeProperty (extendedSyncProperty, nullptr);

    if (sizeInBytes <= 0)
        return {};

    auto xml = hlvnlib::XmlGate (documentLimits::stateBytes).parseFramed (data, (size_t) sizeInBytes);
    if (xml == nullptr)
        return {};

    // A factory preset in a host's preset browser (the VST3 preset files)
    // carries the sound only: like loading the preset in the plug-in, it
    // keeps the instance's quality settings and MIDI map.
    const bool soundOnly = xml->getIntAttribute (soundOnlyProperty) == 1;
    xml->removeAttribute (soundOnlyProperty);

    // The oversampling settings; a document without them (an older version's)
    // or with values this version does not offer gives the standard ones.
    int playback = xml->getIntAttribute (playbackQualityProperty, oversampling::defaultFactor);
    int render = xml->getIntAttribute (renderQualityProperty, format::renderSameAsPlayback);
    if (! oversampling::isFactor (playback))
        playback = oversampling::defaultFactor;
    if (render != format::renderSameAsPlayback && ! oversampling::isFactor (render))
        render = format::renderSameAsPlayback;
    xml->removeAttribute (playbackQualityProperty);
    xml->removeAttribute (renderQualityProperty);
    // An older document has no bypass: it opens unbypassed.
    const bool bypassed = xml->getIntAttribute (bypassProperty) == 1;
    xml->removeAttribute (bypassProperty);
    // An older document (or one whose seed is not a whole decimal number) keeps the instance's seed.
    const auto seed = parseSeed (xml->getStringAttribute (randomSeedProperty));
    xml->removeAttribute (randomSeedProperty);

    std::unique_ptr<juce::XmlElement> map, name;

    if (auto* element = xml->getChildByName (mapTag))
    {
        xml->removeChildElement (element, false);
        map.reset (element);
    }

    if (auto* element = xml->getChildByName (presetNameProperty))
    {
        xml->removeChildElement (element, false);
        name.reset (element);
    }

    auto document = juce::ValueTree::fromXml (*xml);
    if (! prepare (document))
        return {};

    if (map != nullptr)
        ccMapper.loadMap (*map);

    Restored restored;
    if (name != nullptr)
        restored.presetName = name->getStringAttribute (presetNameProperty);
    if (! soundOnly)
    {
        restored.quality = std::make_pair (playback, render);
        restored.bypassed = bypassed;
        restored.randomSeed = seed;
    }

    parameters.state = document;
    discardPending();
    DBG ("State loaded " << parameters.state.toXmlString());

    migrateIfLegacy();
    return restored;
}

juce::ValueTree StateDocument::copyForPreset()
{
    commitPending();

    // copyState writes the latest parameter values into the tree first, so a
    // synced rate converted a moment ago is saved as its extended index.
    return parameters.copyState();
}

//==============================================================================
void StateDocument::migrate()
{
    auto* param = parameters.getParameter (parameterIDs[(size_t) lfoSyncedRate]);
    if (param == nullptr)
        return;

    const int index = format::extendedSyncedRate (juce::roundToInt (param->convertFrom0to1 (param->getValue())));

    setParameterFromCode (*param, param->convertTo0to1 ((float) index), hostIsAbletonLive());
}

void StateDocument::migrateIfLegacy()
{
    if (isLegacy (parameters.state))
        migrate();
}

//==============================================================================
// One rule for every load (host document, preset, start-up, program change):
// a document without the version marker holds legacy synced-rate indices and
// is migrated, however it was loaded.
bool StateDocument::loadFile (const juce::File& file)
{
    return loadWith ([&] { return loadPresetFile (file, parameters); });
}

bool StateDocument::loadText (const juce::String& text)
{
    return loadWith ([&] { return loadPresetText (text, parameters); });
}

template <typename Load>
bool StateDocument::loadWith (Load&& load)
{
    parameters.state.removeProperty (extendedSyncProperty, nullptr);

    if (load().failed())
        return false;

    discardPending();
    migrateIfLegacy();
    return true;
}

bool StateDocument::loadProgramValues (const juce::File& file)
{
    // File access and parsing on the audio thread are accepted for this path
    // only, and only for files of a preset's size, so the block stays short.
    auto xml = readProgramChangeFile (file);
    if (xml == nullptr)
        return false;

    auto document = juce::ValueTree::fromXml (*xml);
    if (! prepare (document))
        return false;
    const bool legacy = isLegacy (document);

    // The parameters change now, through their own thread-safe setters...
    applyValues (document);
    if (legacy)
        migrate();

    // ...and the document becomes the state tree on the message thread.
    const juce::SpinLock::ScopedLockType sl (pendingLock);
    std::swap (document, pendingTree);
    return true;
}

void StateDocument::applyValues (const juce::ValueTree& document)
{
    // What assigning the document to the container would do to the parameters:
    // a child whose "id" names a parameter sets it (any type, the last one
    // winning, as in the container),
    // one without "value" sets the default, parameters without a child keep
    // their value.
    // One pass over the document, whatever its length.
    std::array<juce::ValueTree, numParameters> matches;

    for (const auto& child : document)
    {
        const auto id = child.getProperty (idProperty).toString();
        const auto found = std::find (parameterIDs.begin(), parameterIDs.end(), id);

        if (found != parameterIDs.end())
            matches[(size_t) std::distance (parameterIDs.begin(), found)] = child;
    }

    for (size_t i = 0; i < matches.size(); ++i)
    {
        const auto& match = matches[i];
        if (! match.isValid())
            continue;

        auto* param = parameters.getParameter (parameterIDs[i]);
        const float defaultValue = param->convertFrom0to1 (param->getDefaultValue());
        const float value = static_cast<float> (match.getProperty (valueProperty, defaultValue));

        if (value != param->convertFrom0to1 (param->getValue()))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
}

void StateDocument::commitPending()
{
    juce::ValueTree document;

    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        std::swap (document, pendingTree);
    }

    if (! document.isValid())
        return;

    const StateAccess access (lock);

    // The parameters already hold the program's values, and may have moved
    // since (automation, controllers). Give the document their current values
    // so that installing it changes no parameter; the container's flush would
    // write the same values a moment later anyway.
    for (auto child : document)
    {
        if (auto* param = parameters.getParameter (child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, param->convertFrom0to1 (param->getValue()), nullptr);
    }

    parameters.state = document;
}

void StateDocument::discardPending()
{
    juce::ValueTree dropped;
    const juce::SpinLock::ScopedLockType sl (pendingLock);
    std::swap (dropped, pendingTree);
}

} // namespace vorlane
