#include "PresetLibrary.h"

#include "StateFormat.h"
#include "hlvnlib/XmlGate.h"

#include <optional>

namespace vorlane
{

const juce::File& getPresetsFolder()
{
    // Joined with juce::File so that every platform gets its own separators.
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                         .getChildFile ("Halvern_Audio")
                                         .getChildFile ("Presets")
                                         .getChildFile ("Vorlane");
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

    names.sortNatural();
    return names;
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    return hlvnlib::XmlGate (documentLimits::stateBytes).parseFile (file);
}

std::unique_ptr<juce::XmlElement> readProgramChangeFile (const juce::File& file)
{
    hlvnlib::XmlGate gate (documentLimits::programChangeBytes);
    gate.maxElements = documentLimits::programChangeElements;
    gate.maxNames = documentLimits::programChangeNames;
    return gate.parseFile (file);
}

namespace
{
    /** The number a "value" text holds: the whole text (spaces around it
        allowed) must be one finite decimal number (no hex, no "inf"). */
    std::optional<double> parseNumber (const juce::var& value)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            const auto number = static_cast<double> (value);
            return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
        }

        const auto text = value.toString().trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return std::nullopt;

        const auto utf8 = text.toStdString();
        const char* begin = utf8.c_str();
        char* end = nullptr;
        const double number = std::strtod (begin, &end);

        if (end != begin + utf8.size() || ! std::isfinite (number))
            return std::nullopt;

        return number;
    }
}

bool prepareDocument (juce::ValueTree& document, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    // The container takes any child whose "id" names a parameter, whatever
    // its type, the last one winning; these rules read the document the same way.
    // Each parameter may be named once: with two children for one parameter the
    // container would play one and the next save would write both.
    juce::StringArray seen;

    for (const auto& child : document)
    {
        const auto id = child.getProperty (idProperty).toString();
        if (parameters.getParameter (id) == nullptr)
            continue;

        if (seen.contains (id))
            return false;

        seen.add (id);
    }

    // A missing "value", or one that is not one finite number (text such as
    // "nan", "inf" or "12abc"), means the parameter's default. A number is
    // replaced by the value the parameter really takes (clamped to its range,
    // snapped to its steps). Either way the document holds what plays.
    for (auto child : document)
    {
        auto* param = parameters.getParameter (child.getProperty (idProperty).toString());
        if (param == nullptr)
            continue;

        const auto number = child.hasProperty (valueProperty) ? parseNumber (child.getProperty (valueProperty))
                                                              : std::nullopt;

        if (! number.has_value())
        {
            child.setProperty (valueProperty, param->convertFrom0to1 (param->getDefaultValue()), nullptr);
            continue;
        }

        const auto given = static_cast<float> (*number);
        const auto played = param->convertFrom0to1 (param->convertTo0to1 (given));

        if (played != given || ! child.getProperty (valueProperty).isString())
            child.setProperty (valueProperty, played, nullptr);
    }

    // A parameter the document does not mention keeps its value. (Left to
    // itself the container would add the missing child without a value and
    // so reset the parameter to its default.)
    for (auto* p : parameters.processor.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (param == nullptr || seen.contains (param->paramID))
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, param->paramID, nullptr);
        child.setProperty (valueProperty, param->convertFrom0to1 (param->getValue()), nullptr);
        document.appendChild (child, nullptr);
    }

    return true;
}

namespace
{
    juce::Result loadPresetDocument (std::unique_ptr<juce::XmlElement> xml, juce::AudioProcessorValueTreeState& parameters)
    {
        if (xml == nullptr)
            return juce::Result::fail (presets::invalidFileMessage);

        auto document = juce::ValueTree::fromXml (*xml);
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

    if (xml == nullptr)
        return juce::Result::fail (presets::invalidDataMessage);

    xml->setAttribute (stateFormat::extendedSyncProperty, stateFormat::formatVersion);

    if (! xml->writeTo (file))
        return juce::Result::fail (presets::writeFailedMessage);

    return juce::Result::ok();
}

} // namespace vorlane
