/*
 * Connects a controller map to its user-facing actions: assign and clear requests from targets,
 * and saving or loading through file dialogs. The dialogs only pick a file; the two free functions
 * do the transfer and can be used without any dialog.
 */
#include "CCMapperUIManager.h"

#include "MIDITarget.h"
#include "XmlGate.h"

namespace hlvnlib
{

bool saveMapToFile (const CCMapper& mapper, const juce::File& file)
{
    const auto xml = mapper.createXml();
    return xml != nullptr && xml->writeTo (file);
}

bool loadMapFromFile (CCMapper& mapper, const juce::File& file)
{
    // A file that gives no XML returns false before the mapper is touched, and loadMap() keeps the
    // old map if the root tag differs.
    const auto xml = XmlGate (CCMapper::maxMapFileBytes).parseFile (file);
    return xml != nullptr && mapper.loadMap (*xml);
}

// Only a pointer is kept, so the mapper must outlive this object.
CCMapperUIManager::CCMapperUIManager (CCMapper& m) : mapper (&m) {}

CCMapperUIManager::~CCMapperUIManager() = default;

void CCMapperUIManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* target = dynamic_cast<MIDITarget*> (source);

    if (target == nullptr)
        return;

    if (target->assignRequested)
    {
        // Reset first, so that a later change message from the same target does not repeat the
        // binding.
        target->assignRequested = false;
        mapper->assignLastCC (target->paramID);
    }
    else if (target->clearRequested)
    {
        target->clearRequested = false;
        mapper->clearMapping (target->paramID);
    }
}

static juce::String mapFilePattern()
{
    return juce::String ("*.") + midiMapExtension;
}

void CCMapperUIManager::saveMapWithDialog()
{
    juce::FileChooser chooser ("SAVE MIDI MAP",
                               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                               mapFilePattern(), true);

    if (chooser.browseForFileToSave (true))
        saveMapToFile (*mapper, chooser.getResult());
}

void CCMapperUIManager::loadMapWithDialog()
{
    juce::FileChooser chooser ("LOAD MIDI MAP",
                               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                               mapFilePattern(), true);

    if (chooser.browseForFileToOpen())
        loadMapFromFile (*mapper, chooser.getResult());
}

} // namespace hlvnlib
