// The host document (save and restore), the legacy synced-rate conversion and
// the shared rules every document load follows.
//
// Threads and the state tree
// --------------------------
// The parameter container's state tree is read and written by JUCE on the
// message thread (the container's flush timer, attachments, undo/redo). So:
//
//  * Every tree access of ours after construction runs under StateAccess: on the message thread
//    that is just `stateLock`; on any other thread (a host's state calls) the
//    message manager is locked first, so JUCE's own message-thread users are
//    held off while we read or replace the tree.
//  * The audio thread never touches the tree. A program change without an
//    editor (ProgramChange.cpp) parses its file on the audio thread and sets
//    the parameters at once, so the same block plays the new values, then
//    leaves the parsed tree in `pendingProgramState`; the message thread makes
//    it the state tree (commitPendingProgramState). Anything that reads or
//    replaces the tree commits or discards that pending tree first, so the
//    host never saves a document older than what it hears.
#include "StateAccess.h"

#include "StateFormat.h"
#include "hlvnlib/XmlGate.h"

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier mapTag { vorlane::stateFormat::mapTag };
}

bool VorlaneAudioProcessor::prepareDocument (juce::ValueTree& document)
{
    return vorlane::prepareDocument (document, parameters);
}

//==============================================================================
void VorlaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const StateAccess access (*this);
    commitPendingProgramState();

    parameters.state.setProperty (extendedSyncProperty, 1, nullptr);

    // The copy is taken after the container has written its latest parameter
    // values into the tree, so the document holds what is playing (a synced
    // rate converted a moment ago is already the extended index the marker
    // promises).
    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    if (auto map = ccMapper.createXml())
        xml->addChildElement (map.release());

    xml->createNewChildElement (presetNameProperty.toString())->setAttribute (presetNameProperty, currentPresetName);

    // The oversampling settings belong to this instance, not to the sound:
    // root attributes of the host document only (never in the tree, so presets
    // do not carry them). Quality_Render 0 means the playback setting.
    xml->setAttribute (playbackQualityProperty, getPlaybackQuality());
    xml->setAttribute (renderQualityProperty, getRenderQuality());

    copyXmlToBinary (*xml, destData);
    DBG ("State saved " << parameters.state.toXmlString());
}

void VorlaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const StateAccess access (*this);

    parameters.state.removeProperty (extendedSyncProperty, nullptr);

    if (sizeInBytes <= 0)
        return;

    auto xml = hlvnlib::XmlGate (vorlane::documentLimits::stateBytes).parseFramed (data, (size_t) sizeInBytes);
    if (xml == nullptr)
        return;

    // A factory preset in a host's preset browser (the VST3 preset files)
    // carries the sound only: like loading the preset in the plug-in, it
    // keeps the instance's quality settings and MIDI map.
    const bool soundOnly = xml->getIntAttribute (soundOnlyProperty) == 1;
    xml->removeAttribute (soundOnlyProperty);

    // The oversampling settings; a document without them (an older version's)
    // or with values this version does not offer gives the standard ones.
    int playback = xml->getIntAttribute (playbackQualityProperty, vorlane::oversampling::defaultFactor);
    int render = xml->getIntAttribute (renderQualityProperty, sameAsPlayback);
    if (! vorlane::oversampling::isFactor (playback))
        playback = vorlane::oversampling::defaultFactor;
    if (render != sameAsPlayback && ! vorlane::oversampling::isFactor (render))
        render = sameAsPlayback;
    xml->removeAttribute (playbackQualityProperty);
    xml->removeAttribute (renderQualityProperty);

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
    if (! prepareDocument (document))
        return;

    if (map != nullptr)
        ccMapper.loadMap (*map);

    if (name != nullptr)
        currentPresetName = name->getStringAttribute (presetNameProperty);

    if (! soundOnly)
    {
        setPlaybackQuality (playback);
        setRenderQuality (render);
    }

    parameters.state = document;
    discardPendingProgramState();
    DBG ("State loaded " << parameters.state.toXmlString());

    if (static_cast<int> (parameters.state.getProperty (extendedSyncProperty)) != 1)
        convertLegacySyncedRate();
}

//==============================================================================
void VorlaneAudioProcessor::convertLegacySyncedRate()
{
    auto* param = parameters.getParameter (parameterIDs[(size_t) vorlane::lfoSyncedRate]);
    if (param == nullptr)
        return;

    const int index = vorlane::stateFormat::extendedSyncedRate (juce::roundToInt (param->convertFrom0to1 (param->getValue())));

    vorlane::setParameterFromCode (*param, param->convertTo0to1 ((float) index), vorlane::hostIsAbletonLive());
}

//==============================================================================
// Loads shared by presets, start-up and program change. One rule for all of
// them: a document without Extended_Sync="1" holds legacy synced-rate indices
// and is converted, however it was loaded.
bool VorlaneAudioProcessor::loadDocumentFile (const juce::File& file)
{
    parameters.state.removeProperty (extendedSyncProperty, nullptr);

    if (vorlane::loadPresetFile (file, parameters).failed())
        return false;

    discardPendingProgramState();

    if (static_cast<int> (parameters.state.getProperty (extendedSyncProperty)) != 1)
        convertLegacySyncedRate();

    return true;
}

void VorlaneAudioProcessor::applyDocumentValues (const juce::ValueTree& document)
{
    // What assigning the document to the container would do to the parameters:
    // a child whose "id" names a parameter sets it (any type, the last one
    // winning, as in the container),
    // one without "value" sets the default, parameters without a child keep
    // their value.
    // One pass over the document, whatever its length.
    std::array<juce::ValueTree, vorlane::numParameters> matches;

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

void VorlaneAudioProcessor::commitPendingProgramState()
{
    juce::ValueTree document;

    {
        const juce::SpinLock::ScopedLockType sl (pendingStateLock);
        std::swap (document, pendingProgramState);
    }

    if (! document.isValid())
        return;

    const StateAccess access (*this);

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

void VorlaneAudioProcessor::discardPendingProgramState()
{
    juce::ValueTree dropped;
    const juce::SpinLock::ScopedLockType sl (pendingStateLock);
    std::swap (dropped, pendingProgramState);
}
