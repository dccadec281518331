#include "HlvnKnob.h"

#include "Palette.h"

namespace hlvnlib
{

HlvnKnob::HlvnKnob() = default;

HlvnKnob::~HlvnKnob() = default;

void HlvnKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && paramID.isNotEmpty())
    {
        showCCMenu();
        return;
    }

    juce::Slider::mouseDown (e);
}

std::unique_ptr<HlvnKnob> makeKnob (juce::Colour sectionColour)
{
    auto knob = std::make_unique<HlvnKnob>();
    knob->setBufferedToImage (true);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setRange (0.0, 1.0, 0.001);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob->setColour (juce::Slider::backgroundColourId, hlvn::gui::Palette().controlGrey.withAlpha ((juce::uint8) 0));
    knob->setColour (juce::Slider::rotarySliderFillColourId, sectionColour);
    knob->setWantsKeyboardFocus (false);
    return knob;
}

} // namespace hlvnlib
