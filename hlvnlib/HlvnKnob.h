#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MIDITarget.h"

namespace hlvnlib
{

/** Rotary knob drawn by the look-and-feel; Alt-click opens its CC menu once it
    has a parameter ID. */
class HlvnKnob : public juce::Slider,
                 public MIDITarget
{
public:
    HlvnKnob();
    ~HlvnKnob() override;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HlvnKnob)
};

/** A knob in a section colour: vertical drag, no text box, range 0..1 until attached. */
std::unique_ptr<HlvnKnob> makeKnob (juce::Colour sectionColour);

} // namespace hlvnlib
