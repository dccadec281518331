#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/HlvnKnob.h"

class VorlaneAudioProcessor;

namespace vorlane
{

/** A panel's ties to the parameters: its knobs and switches attached (with
    undo), its MIDI-mappable controls, and the callbacks through which the
    panel follows parameters it shows in other ways. Declare it after the
    controls it ties, so that it lets go of them first. */
class PanelAttachments
{
public:
    PanelAttachments (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI);
    ~PanelAttachments();

    /** Attaches a knob, makes it mappable and gives it its parameter's name as title. */
    void attachKnob (hlvnlib::HlvnKnob& knob, const juce::String& paramID);
    void attachButton (juce::Button& button, const juce::String& paramID);
    void makeMappable (hlvnlib::MIDITarget& target, const juce::String& paramID);

    /** Calls onChange with the parameter's value at once, then on the message
        thread after each change, wherever the change came from. */
    void follow (const juce::String& paramID, std::function<void (float)> onChange);

    juce::RangedAudioParameter* getParameter (const juce::String& paramID) const;

private:
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    hlvnlib::CCMapperUIManager& ccMapperUI;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliders;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttons;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> followers;

    JUCE_DECLARE_NON_COPYABLE (PanelAttachments)
};

} // namespace vorlane
