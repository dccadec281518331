// vorlane-vstpresets <folder of .vnpr files> <output folder>
//
// Writes each factory preset as a VST3 preset file (.vstpreset) that a VST3
// host's preset browser lists and loads. The component state inside is the
// plug-in's own host document (framed as it frames it) holding the preset's
// parameters and name, marked Sound_Only so that loading it keeps the
// instance's QUALITY settings and MIDI map, as loading the .vnpr does.
#include <juce_audio_processors/juce_audio_processors.h>

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

#include "../../Source/StateFormat.h"

namespace
{

/** The class ID JUCE's VST3 client gives the plug-in's processor component:
    two fixed words, then the manufacturer code 'hlvN' and the plug-in code
    'Vxrl'. A preset whose ID differs is refused by hosts. */
Steinberg::FUID componentClassId()
{
    return Steinberg::FUID (0xABCDEF01, 0x9182FAEB, 0x686c764e /* hlvN */, 0x5678726c /* Vxrl */);
}

const char* metaInfo()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MetaInfo>\n"
           "\t<Attr id=\"MediaType\" value=\"VstPreset\" type=\"string\" flags=\"writeProtected\"/>\n"
           "\t<Attr id=\"PlugInName\" value=\"Vorlane\" type=\"string\" flags=\"writeProtected\"/>\n"
           "\t<Attr id=\"PlugInCategory\" value=\"Fx\" type=\"string\" flags=\"writeProtected\"/>\n"
           "</MetaInfo>\n";
}

bool writePreset (const juce::File& vnpr, const juce::File& target)
{
    auto document = juce::parseXML (vnpr);
    if (document == nullptr)
        return false;

    using namespace vorlane::stateFormat;
    document->setAttribute (soundOnlyProperty, 1);
    document->createNewChildElement (presetNameProperty)->setAttribute (presetNameProperty, vnpr.getFileNameWithoutExtension());

    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*document, component);

    using Steinberg::MemoryStream;
    Steinberg::IPtr<MemoryStream> componentStream (new MemoryStream (component.getData(), (Steinberg::TSize) component.getSize()), false);
    Steinberg::IPtr<MemoryStream> out (new MemoryStream(), false);
    const auto* info = metaInfo();

    if (! Steinberg::Vst::PresetFile::savePreset (out, componentClassId(), componentStream, nullptr, info,
                                                  (Steinberg::int32) std::strlen (info)))
        return false;

    return target.replaceWithData (out->getData(), (size_t) out->getSize());
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: vorlane-vstpresets <folder of .vnpr files> <output folder>\n");
        return 2;
    }

    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File destination (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! destination.createDirectory())
        return 1;

    int written = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*.vnpr", juce::File::findFiles))
    {
        const auto target = destination.getChildFile (entry.getFile().getFileNameWithoutExtension() + ".vstpreset");
        if (! writePreset (entry.getFile(), target))
        {
            std::fprintf (stderr, "could not write %s\n", target.getFullPathName().toRawUTF8());
            return 1;
        }
        ++written;
    }

    std::printf ("%d presets written to %s\n", written, destination.getFullPathName().toRawUTF8());
    return written > 0 ? 0 : 1;
}
