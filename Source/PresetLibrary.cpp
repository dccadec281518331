/*
 * Locates, lists, reads and writes preset files. The two load functions differ only in where their
 * XML comes from and meet in loadPresetDocument, which assigns the parameter state only once the
 * document has passed its checks. Saving runs the other way, from tree to XML to file.
 */
#include "PresetLibrary.h"

#include "DocumentReading.h"
#include "StateFormat.h"
#include "UserFolders.h"
#include "hlvnlib/XmlGate.h"

namespace vorlane
{

const juce::File& getPresetsFolder()
{
    static const juce::File folder = userPresetsFolder();
    return folder;
}

juce::File getProgramChangeFolder()
{
    return getPresetsFolder().getChildFile (presets::programFolderName);
}

juce::File getDefaultPresetFile()
{
    return getPresetsFolder().getChildFile (juce::String (presets::defaultPresetName) + presets::extension);
}

juce::StringArray getPresetNames()
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (getPresetsFolder(), false, presets::wildcard,
                                                           juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());

    // Directory order is not defined, and presets are stepped through by their index in this list.
    // Natural order puts "Pad 2" before "Pad 10".
    names.sortNatural();
    return names;
}

namespace
{
    juce::Result loadPresetDocument (std::unique_ptr<juce::XmlElement> xml, juce::AudioProcessorValueTreeState& parameters)
    {
        if (xml == nullptr)
            return juce::Result::fail (presets::invalidFileMessage);

        auto document = juce::ValueTree::fromXml (*xml);
        // The document is still a local here, so a rejected one is never assigned to
        // parameters.state.
        if (! prepareDocument (document, parameters))
            return juce::Result::fail (presets::invalidFileMessage);

        parameters.state = document;
        return juce::Result::ok();
    }
} // namespace

juce::Result loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& parameters)
{
    return loadPresetDocument (readXmlFile (file), parameters);
}

juce::Result loadPresetText (const juce::String& text, juce::AudioProcessorValueTreeState& parameters)
{
    return loadPresetDocument (hlvnlib::XmlGate (documentLimits::stateBytes).parse (text), parameters);
}

juce::Result savePresetFile (const juce::ValueTree& state, const juce::File& file)
{
    auto xml = state.createXml();

    // An invalid ValueTree has no XML form and gives null; the file is not touched then.
    if (xml == nullptr)
        return juce::Result::fail (presets::invalidDataMessage);

    xml->setAttribute (stateFormat::extendedSyncProperty, stateFormat::formatVersion);

    // JUCE writes a temporary file and then swaps it in, so a failed write leaves no half-written
    // preset behind.
    if (! xml->writeTo (file))
        return juce::Result::fail (presets::writeFailedMessage);

    return juce::Result::ok();
}

} // namespace vorlane
