#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

#include "KnobCaption.h"
#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/HlvnKnob.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** A panel's ties to the parameters: its knobs and switches attached (with
    undo), its MIDI-mappable controls, and the callbacks through which the
    panel follows parameters it shows in other ways. Declare it after the
    controls it ties, so that it lets go of them first. */
class PanelAttachments
{
public:
    PanelAttachments (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI);
    ~PanelAttachments();

    /** Adds knobs to the panel in this order, each attached to its parameter,
        mappable, and titled with the parameter's name for screen readers. */
    void addKnobs (juce::Component& panel, std::initializer_list<std::pair<hlvnlib::HlvnKnob*, const char*>> knobsInOrder);
    void attachButton (juce::Button& button, const juce::String& paramID);

    /** Ties an attached knob to the label that shows its value with precise
        controls on (see KnobCaption). */
    KnobCaption& addCaption (hlvnlib::HlvnKnob& knob, juce::Label& label, KnobCaption::Kind kind,
                             juce::Component* covered = nullptr);
    /** Switches precise controls for the panel's knobs and captions. */
    void setPrecise (bool precise);
    void makeMappable (hlvnlib::MIDITarget& target, const juce::String& paramID);

    /** Calls onChange with the parameter's value at once, then on the message
        thread after each change, wherever the change came from. */
    void follow (const juce::String& paramID, std::function<void (float)> onChange);

    juce::RangedAudioParameter* getParameter (const juce::String& paramID) const;

private:
    void attachKnob (hlvnlib::HlvnKnob& knob, const juce::String& paramID);

    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    hlvnlib::CCMapperUIManager& ccMapperUI;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliders;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttons;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> followers;
    std::vector<hlvnlib::HlvnKnob*> knobs;
    std::vector<std::unique_ptr<KnobCaption>> captions;

    JUCE_DECLARE_NON_COPYABLE (PanelAttachments)
};

} // namespace vorlane
