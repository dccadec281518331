#include "PresetLibrary.h"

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

namespace
{
    /** Deepest element nesting in an XML text, found without parsing it. It
        skips comments, CDATA, declarations and quoted attribute values, so it
        is exact for well-formed text and an upper bound for anything else. */
    int maxElementDepth (const juce::String& text, int stopAbove)
    {
        auto p = text.getCharPointer();
        int depth = 0, deepest = 0;

        const auto skipPast = [&p] (const char* terminator)
        {
            const auto len = (int) std::strlen (terminator);
            while (! p.isEmpty() && p.compareUpTo (juce::CharPointer_ASCII (terminator), len) != 0)
                ++p;
            if (! p.isEmpty())
                p += len;
        };

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)  { skipPast ("-->"); continue; }
            if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0) { skipPast ("]]>"); continue; }
            if (*p == '?' || *p == '!') { skipPast (">"); continue; }

            if (*p == '/')
            {
                depth = juce::jmax (0, depth - 1);
                skipPast (">");
                continue;
            }

            // An opening tag: find its end outside quoted values.
            ++depth;
            deepest = juce::jmax (deepest, depth);
            if (deepest > stopAbove)
                return deepest;

            juce::juce_wchar quote = 0, previous = 0;

            while (! p.isEmpty())
            {
                const auto c = *p;
                ++p;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    if (previous == '/')
                        --depth;
                    break;
                }

                previous = c;
            }
        }

        return deepest;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (maxElementDepth (text, presets::maxNestingDepth) > presets::maxNestingDepth)
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > presets::maxDocumentBytes)
        return {};

    return parseXmlSafely (file.loadFileAsString());
}

void prepareDocument (juce::ValueTree& document, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    // A "value" that is not a finite number (text such as "nan" or "inf") is
    // treated as absent, so the parameter takes its default: NaN would
    // otherwise reach the parameter unchanged.
    for (auto child : document)
        if (child.hasType (paramType) && child.hasProperty (valueProperty)
            && ! std::isfinite (static_cast<float> (child.getProperty (valueProperty))))
            child.removeProperty (valueProperty, nullptr);

    // A parameter the document does not mention keeps its value. (Left to
    // itself the container would add the missing child without a value and
    // so reset the parameter to its default.)
    for (auto* p : parameters.processor.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (param == nullptr)
            continue;

        const auto mentioned = std::any_of (document.begin(), document.end(), [param] (const juce::ValueTree& child)
        {
            return child.hasType (paramType) && child.getProperty (idProperty).toString() == param->paramID;
        });

        if (mentioned)
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, param->paramID, nullptr);
        child.setProperty (valueProperty, param->convertFrom0to1 (param->getValue()), nullptr);
        document.appendChild (child, nullptr);
    }
}

juce::Result loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& parameters)
{
    auto xml = readXmlFile (file);

    if (xml == nullptr)
        return juce::Result::fail (presets::invalidFileMessage);

    auto document = juce::ValueTree::fromXml (*xml);
    prepareDocument (document, parameters);
    parameters.state = document;
    return juce::Result::ok();
}

juce::Result savePresetFile (const juce::ValueTree& state, const juce::File& file)
{
    auto xml = state.createXml();

    if (xml == nullptr)
        return juce::Result::fail (presets::invalidDataMessage);

    xml->setAttribute ("Extended_Sync", 1);

    if (! xml->writeTo (file))
        return juce::Result::fail (presets::writeFailedMessage);

    return juce::Result::ok();
}

} // namespace vorlane
