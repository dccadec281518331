#include "CCMapper.h"

namespace hlvnlib
{

CCMapper::CCMapper (const juce::String& productName)
    : mapTree (productName + "_MIDI_MAP")
{
}

void CCMapper::processMidi (const juce::MidiBuffer& midi, juce::AudioProcessorValueTreeState&)
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes >= 3 && (data[0] & 0xf0) == 0xb0 && data[1] < 128 && data[1] != 123)
            lastCC.store (data[1]);
    }
}

void CCMapper::assignLastCC (const juce::String&) {}
void CCMapper::clearMapping (const juce::String&) {}
void CCMapper::clearAll() {}

bool CCMapper::loadMap (const juce::XmlElement& xml)
{
    if (! xml.hasTagName (mapTree.getType().toString()))
        return false;
    mapTree = juce::ValueTree::fromXml (xml);
    return true;
}

std::unique_ptr<juce::XmlElement> CCMapper::createXml() const
{
    return mapTree.createXml();
}

} // namespace hlvnlib
