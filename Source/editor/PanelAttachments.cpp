/*
 * Binds a panel's controls to the parameter tree and remembers them, so that they can be switched
 * together later. Attachments are owned here and end with the object, while knobs are held as
 * plain pointers and must outlive it. A knob has to be attached before its caption is added,
 * because the caption's parameter is looked up through the component ID that attaching writes.
 */
#include "PanelAttachments.h"

#include "PluginProcessor.h"

namespace vorlane
{

PanelAttachments::PanelAttachments (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& mapperUI)
    : tree (processor.getTreeState()), undoManager (processor.getUndoManager()), ccMapperUI (mapperUI)
{
}

PanelAttachments::~PanelAttachments() = default;

juce::RangedAudioParameter* PanelAttachments::getParameter (const juce::String& paramID) const
{
    return tree.getParameter (paramID);
}

void PanelAttachments::attachKnob (hlvnlib::HlvnKnob& knob, const juce::String& paramID)
{
    if (auto* parameter = getParameter (paramID))
    {
        // Given the undo manager, the attachment opens a new undo transaction at the start of each
        // drag.
        sliders.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, knob, &undoManager));
        knob.setTitle (parameter->getName (64)); // what a screen reader says
    }

    // Set even when the tree has no such parameter; the knob is then still mappable and listed,
    // but nothing moves with it.
    knob.setComponentID (paramID);
    // The colour of its focus outline.
    knob.getProperties().set ("focusColour", (juce::int64) knob.findColour (juce::Slider::rotarySliderFillColourId).getARGB());
    makeMappable (knob, paramID);
    knobs.push_back (&knob);
}

void PanelAttachments::addKnobs (juce::Component& panel,
                                 std::initializer_list<std::pair<hlvnlib::HlvnKnob*, const char*>> knobsInOrder)
{
    for (const auto& [knob, paramID] : knobsInOrder)
    {
        panel.addAndMakeVisible (*knob);
        attachKnob (*knob, paramID);
    }
}

void PanelAttachments::attachButton (juce::Button& button, const juce::String& paramID)
{
    if (auto* parameter = getParameter (paramID))
        buttons.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, &undoManager));

    button.setComponentID (paramID);
}

KnobCaption& PanelAttachments::addCaption (hlvnlib::HlvnKnob& knob, juce::Label& label, KnobCaption::Kind kind,
                                          juce::Component* covered)
{
    auto* parameter = getParameter (knob.getComponentID());
    // The assertion vanishes from release builds and the next line dereferences the pointer, so
    // attaching first is a firm precondition.
    jassert (parameter != nullptr); // attach the knob first
    captions.push_back (std::make_unique<KnobCaption> (knob, label, *parameter, kind, covered));
    // The reference stays valid when more captions are added: the vector may move its pointers,
    // but not the captions they own.
    return *captions.back();
}

void PanelAttachments::setPrecise (bool precise)
{
    // Reaches the knobs and captions registered so far; one added later is not told of an earlier
    // switch.
    for (auto* knob : knobs)
        knob->setPrecise (precise);
    for (auto& caption : captions)
        caption->setPrecise (precise);
}

void PanelAttachments::makeMappable (hlvnlib::MIDITarget& target, const juce::String& paramID)
{
    target.paramID = paramID;
    target.removeChangeListener (&ccMapperUI); // added once only
    target.addChangeListener (&ccMapperUI);
}

void PanelAttachments::follow (const juce::String& paramID, std::function<void (float)> onChange)
{
    if (auto* parameter = getParameter (paramID))
    {
        // The callback is kept as long as this object, so whatever it captures must live as long.
        // The attachment alone reports later changes only, hence the explicit first update. For an
        // unknown ID the callback never runs.
        followers.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange)));
        followers.back()->sendInitialUpdate();
    }
}

} // namespace vorlane
