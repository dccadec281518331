#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "EmbeddedData.h"
#include "Palette.h"

namespace hlvn::gui
{

/** The look of every Halvern Audio editor: dark grey menus and lists, one
    embedded typeface for all text, and layered vector knobs. */
class HalvernAudioLook : public juce::LookAndFeel_V4
{
public:
    /** All text in the typeface the product embeds. */
    explicit HalvernAudioLook (EmbeddedData typefaceData);
    ~HalvernAudioLook() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    /** A control's keyboard focus: a ring around it in the colour of its
        "focusColour" property (an ARGB number), else the accent blue. */
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

    juce::Typeface::Ptr typeface;
    const Palette palette;

    /** The knob's two layers, owned by the look; set by the owner after construction. */
    std::unique_ptr<juce::Drawable> knobBack;
    std::unique_ptr<juce::Drawable> knobFront;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvernAudioLook)
};

/** A centred, transparent, non-editable caption in light grey at height 10. */
std::unique_ptr<juce::Label> makeLabel (const juce::String& text);

} // namespace hlvn::gui
