/*
 * Moves sounds and settings between files and a hosted plug-in, and verifies that they arrived.
 * Saved states and presets are both reduced to a map of parameter IDs to value texts, which is
 * matched against the plug-in's own parameters before anything is changed. A state then goes in
 * whole through the plug-in's state call, a preset value by value through the host's parameters,
 * and instance settings by editing the plug-in's current document and handing it back. Success is
 * judged by reading back and comparing, except for presets, whose collected IDs can be passed to
 * the parameter check afterwards.
 */
#include "StateFiles.h"

#include "PluginHost.h"
#include "ParameterValues.h"

#include "Source/ParameterFacts.h"
#include "Source/StateFormat.h"
#include "Source/UserFolders.h"
#include "hlvnlib/XmlGate.h"

#include <map>

namespace vorlane::host
{

namespace
{
    // The one parameter whose stored values depend on the document's format; effectiveValue()
    // converts it and passes the rest through.
    const char* const syncedRateId = vorlane::paramID::lfoSyncedRate;

    struct ParameterDocument
    {
        /** "value" text per parameter ID; the last PARAM of an ID wins. A
            missing "value" is an empty text. */
        std::map<juce::String, juce::String> values;
        // Tells whether the synced rate is already stored in the extended numbering. Stays false
        // for documents without the marker, whose rate is then converted.
        bool extendedSync = false;
    };

    // Looks only at direct children of the root and does not check the root's own tag, so callers
    // rely on countKnown() to recognise a foreign document. The map orders by ID, so later loops
    // run in ID order, not document order.
    ParameterDocument readParameters (const juce::XmlElement& root)
    {
        ParameterDocument doc;
        doc.extendedSync = root.getIntAttribute (stateFormat::extendedSyncProperty) == stateFormat::formatVersion;
        for (auto* child : root.getChildWithTagNameIterator (stateFormat::paramTag))
            doc.values[child->getStringAttribute (stateFormat::idAttribute)] = child->getStringAttribute (stateFormat::valueAttribute);
        return doc;
    }

    /** The plain value the plug-in ends up with for a document value, as text
        in the plug-in's own parsing; the legacy synced-rate rule applied. */
    juce::String effectiveValue (const juce::String& id, const juce::String& value, bool extendedSync)
    {
        if (id != syncedRateId || extendedSync)
            return value;

        // The old index may be written as a decimal, so it is rounded first: "3.0" is looked up as
        // index 3.
        return juce::String (stateFormat::extendedSyncedRate (juce::roundToInt (value.getFloatValue())));
    }

    // Serves as the test of whose document this is: zero means another plug-in's. Unknown IDs
    // beside known ones are tolerated, and the callers skip them.
    int countKnown (juce::AudioPluginInstance& plugin, const ParameterDocument& doc)
    {
        int known = 0;
        for (const auto& [id, value] : doc.values)
            if (findParameter (plugin, id) != nullptr)
                ++known;
        return known;
    }
}

// Every check up to setStateInformation() leaves the plug-in untouched, so a file refused there
// changes nothing. If the comparison after it fails, the function returns false with the new state
// already loaded.
bool restoreStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
{
    const auto name = file.getFullPathName();
    juce::MemoryBlock data;

    // The size is tested before loading so that an oversized file is never read into memory. A
    // missing file passes this test and is reported by the next one.
    if (file.existsAsFile() && (std::size_t) file.getSize() > maxHostStateBytes)
    {
        error = name + " is larger than a saved plug-in state can be (" + juce::String (maxHostStateBytes / 1024)
                + " kB)";
        return false;
    }

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        error = "cannot read state file " + name;
        return false;
    }

    // The plug-in's format decides which framing the file must have. The checks below mainly
    // recognise files of the other formats, so that the message can name the option to use
    // instead.
    const bool lv2 = plugin.getPluginDescription().pluginFormatName == "LV2";
    const bool clap = isClap (plugin);
    std::unique_ptr<juce::XmlElement> head;

    if (clap)
    {
        // A CLAP state is the plug-in's own framed document, without a host's wrapping.
        const auto document = pluginDocumentInClapState (data);
        if (document != nullptr && document->hasTagName ("VST3PluginState"))
        {
            error = name + " is not a saved CLAP plug-in state (a VST3 one? render it with --plugin)";
            return false;
        }
        // Only the recognisable mix-ups are refused here; other content that yields no document
        // falls through to the null check after the branches.
        if (data.toString().containsIgnoreCase ("a pset:Preset"))
        {
            error = name + " is not a saved CLAP plug-in state (an LV2 one? render it with --lv2)";
            return false;
        }
    }
    else if (lv2)
    {
        // JUCE's LV2 hosting saves Turtle, the plug-in's document in its state string.
        if (! data.toString().containsIgnoreCase ("a pset:Preset"))
        {
            error = name + " is not a saved LV2 plug-in state (a VST3 one? render it with the VST3)";
            return false;
        }
    }
    else
    {
        head = hostStateDocument (data);
        if (head == nullptr)
        {
            error = name + " is not a saved plug-in state (vorlane-render --save-state writes one)";
            return false;
        }

        // JUCE's VST3 hosting frames the plug-in's component state as base64 text.
        if (! head->hasTagName ("VST3PluginState") || head->getChildByName ("IComponent") == nullptr)
        {
            error = name + " is not a saved VST3 plug-in state (a CLAP or LV2 one? render it with --clap or --lv2)";
            return false;
        }
    }

    // Each format has its own way of wrapping the plug-in's document, so the extractor must match
    // the branch taken above.
    auto document = clap ? pluginDocumentInClapState (data) : lv2 ? pluginDocumentInLv2State (data) : pluginDocumentIn (data);
    if (document == nullptr)
    {
        error = name + " holds no " + plugin.getName() + " state: another plug-in's, or damaged";
        return false;
    }

    const auto doc = readParameters (*document);
    if (countKnown (plugin, doc) == 0)
    {
        error = name + " holds no parameters of " + plugin.getName() + ": another plug-in's state";
        return false;
    }

    // One unreadable value of a known parameter refuses the whole file before it is loaded, where
    // applyPreset() would use the default for it.
    for (const auto& [id, value] : doc.values)
        if (findParameter (plugin, id) != nullptr && ! ParameterValues::parseNumber (value).has_value())
        {
            error = name + " is damaged: parameter " + id + " holds \"" + value + "\"";
            return false;
        }

    // Passes the file's bytes with their framing, not the extracted document, which serves only
    // for checking. The call returns nothing, so whether the state was taken shows only in the
    // comparison below.
    plugin.setStateInformation (data.getData(), (int) data.getSize());

    for (const auto& [id, value] : doc.values)
    {
        auto* p = findParameter (plugin, id);
        if (p == nullptr)
            continue;

        // Both sides are compared as the parameter's display text, so differences too small to be
        // shown do not count. A legacy synced rate is converted first, because the plug-in holds
        // the converted one after loading.
        const auto expected = p->getText (ParameterValues::normalisedForStored (*p, effectiveValue (id, value, doc.extendedSync)), 1024);
        const auto actual = p->getCurrentValueAsText();
        if (expected != actual)
        {
            error = "the plug-in did not take the state in " + name + ": " + p->getName (64) + " is " + actual
                    + ", the file holds " + expected;
            return false;
        }
    }

    return true;
}


// Tries an existing file path first, then the exact name in the user's folder, then a name
// differing only in case.
juce::File findPreset (const juce::String& nameOrPath, juce::String& error)
{
    const auto folder = userPresetsFolder();

    if (nameOrPath.endsWithIgnoreCase (".vnpr") || nameOrPath.containsAnyOf ("/\\"))
    {
        // A relative path is taken from the working directory. If no such file exists, the text is
        // still tried as a preset name below.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
        if (file.existsAsFile())
            return file;
    }

    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.vnpr", juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());
    // Natural order is for the list in the error message: "Pad 2" comes before "Pad 10".
    names.sortNatural();

    if (names.contains (nameOrPath))
        return folder.getChildFile (nameOrPath + ".vnpr");

    // A unique match that differs only in case.
    juce::StringArray nearly;
    for (const auto& n : names)
        if (n.equalsIgnoreCase (nameOrPath))
            nearly.add (n);
    // With presets "Bass" and "bass", asking for "BASS" finds two, so neither is chosen and the
    // error lists them.
    if (nearly.size() == 1)
        return folder.getChildFile (nearly[0] + ".vnpr");

    error = "no preset \"" + nameOrPath + "\" in " + folder.getFullPathName()
            + (names.isEmpty() ? juce::String ("; the folder holds no presets")
                               : "; there are: " + names.joinIntoString (", "));
    return {};
}

// Once the document is accepted, values are set without reading them back, and the function
// returns true. Pass `ids` on to checkParametersPlay() to learn whether the plug-in followed.
bool applyPreset (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error, juce::StringArray* ids)
{
    const auto name = file.getFullPathName();

    if (file.existsAsFile() && (std::size_t) file.getSize() > documentLimits::stateBytes)
    {
        error = name + " is larger than a preset can be (" + juce::String (documentLimits::stateBytes / 1024) + " kB)";
        return false;
    }

    const auto root = hlvnlib::XmlGate (documentLimits::stateBytes).parseFile (file);
    if (root == nullptr)
    {
        error = name + " is not a preset (not an XML document)";
        return false;
    }

    const auto doc = readParameters (*root);
    if (countKnown (plugin, doc) == 0)
    {
        error = name + " holds no parameter values of " + plugin.getName();
        return false;
    }

    for (const auto& [id, value] : doc.values)
    {
        auto* p = findParameter (plugin, id);
        if (p == nullptr)
            continue;

        const float normalised = ParameterValues::parseNumber (value).has_value()
                                     ? ParameterValues::normalisedForStored (*p, effectiveValue (id, value, doc.extendedSync))
                                     : p->getDefaultValue();
        // The gesture brackets the change as a user's edit would, and the value is clamped because
        // a preset may hold one outside the parameter's range.
        p->beginChangeGesture();
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
        p->endChangeGesture();
        // Parameters that fell back to their default are listed too, since they were set as well.
        if (ids != nullptr)
            ids->add (id);
    }

    return true;
}

bool setInstanceSettings (juce::AudioPluginInstance& plugin, int playback, int render, std::optional<juce::int64> seed,
                          juce::String& error)
{
    // Starts from the plug-in's current document so that everything not set here goes back as it
    // was.
    auto document = currentPluginDocument (plugin);
    if (document == nullptr)
    {
        error = "the plug-in gave no state document to set the quality or seed in";
        return false;
    }

    if (playback >= 0)
        document->setAttribute (stateFormat::playbackQualityProperty, playback);
    if (render >= 0)
        document->setAttribute (stateFormat::renderQualityProperty, render);
    // Stored as text because a 64-bit seed does not fit an int attribute; the check below compares
    // text for the same reason.
    if (seed.has_value())
        document->setAttribute (stateFormat::randomSeedProperty, juce::String (*seed));

    // Read back: the plug-in keeps only settings it offers.
    if (! restorePluginDocument (plugin, *document) || (document = currentPluginDocument (plugin)) == nullptr
        || (playback >= 0 && document->getIntAttribute (stateFormat::playbackQualityProperty) != playback)
        || (render >= 0 && document->getIntAttribute (stateFormat::renderQualityProperty) != render))
    {
        error = "the plug-in did not take the quality settings (a version without them?)";
        return false;
    }
    // By now `document` is the one fetched again after restoring, so this compares what the
    // plug-in kept, not what was written above.
    if (seed.has_value() && document->getStringAttribute (stateFormat::randomSeedProperty) != juce::String (*seed))
    {
        error = "the plug-in did not take the seed (a version without one?)";
        return false;
    }

    return true;
}

// Compares in the opposite direction to restoreStateFile(): the plug-in's own document gives the
// expected text, the host's parameter the actual one.
bool checkParametersPlay (juce::AudioPluginInstance& plugin, const juce::StringArray& ids, juce::String& error)
{
    const auto document = currentPluginDocument (plugin);
    if (document == nullptr)
    {
        error = "the plug-in gave no state document to check its parameters in";
        return false;
    }

    const auto doc = readParameters (*document);
    for (const auto& id : ids)
    {
        auto* p = findParameter (plugin, id);
        const auto it = doc.values.find (id);
        // An ID missing on either side has nothing to compare and does not count as a failure.
        if (p == nullptr || it == doc.values.end())
            continue;

        const auto plays = p->getText (ParameterValues::normalisedForStored (*p, it->second), 1024);
        if (plays != p->getCurrentValueAsText())
        {
            error = "the plug-in did not take " + id + ": it plays " + plays + ", the host holds " + p->getCurrentValueAsText();
            return false;
        }
    }

    return true;
}

} // namespace vorlane::host
