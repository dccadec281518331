/*
 * Paints knobs, button backgrounds, scrollbars and focus rings, and builds plain caption labels.
 * The constructor makes one typeface from the caller's bytes and fills the colour table that stock
 * JUCE widgets look up; the drawing code reads the palette directly or asks the widget for its
 * colours. A knob is built from back to front: back layer, value wedge, front layer, pointer.
 * Either layer may be null, and the wedge and pointer are still drawn.
 */
#include "HalvernAudioLook.h"

namespace hlvn::gui
{

HalvernAudioLook::HalvernAudioLook (EmbeddedData typefaceData)
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme()),
      typeface (juce::Typeface::createSystemTypefaceFor (typefaceData.data, typefaceData.size))
{
    // Fonts resolved earlier (by another look) stay cached by name and style;
    // drop them so that every font resolves to this look's typeface once it
    // is the default look.
    juce::Typeface::clearTypefaceCache();

    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    setColour (juce::PopupMenu::backgroundColourId, palette.darkestGrey);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette.darkGrey);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TooltipWindow::backgroundColourId, palette.lightGrey);
    setColour (juce::TooltipWindow::textColourId, palette.darkGrey);
    setColour (juce::TooltipWindow::outlineColourId, juce::Colours::black);
    setColour (juce::ComboBox::backgroundColourId, palette.darkGrey);
    setColour (juce::ComboBox::textColourId, palette.lightGrey);
    setColour (juce::ComboBox::outlineColourId, palette.outlineGrey);
    setColour (juce::ComboBox::arrowColourId, palette.lightGrey);
    setColour (juce::ListBox::backgroundColourId, palette.darkGrey);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, palette.lightGrey);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, palette.blue);
    setColour (juce::TreeView::backgroundColourId, palette.darkGrey);
    setColour (juce::TreeView::linesColourId, palette.lightGrey);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentWhite);
}

HalvernAudioLook::~HalvernAudioLook() = default;

// Ignores the requested name and style, so bold and italic fonts come out in the same typeface.
juce::Typeface::Ptr HalvernAudioLook::getTypefaceForFont (const juce::Font&)
{
    return typeface;
}

void HalvernAudioLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    // Radians clockwise from twelve o'clock. With a start of 1.2 pi and an end of 2.8 pi, position
    // 0.25 gives 1.6 pi and 0.5 gives 2 pi, straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::Rectangle<float> knobArea (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);

    // withAlpha replaces any alpha the slider's colour had, so the result is 0.8 when enabled and
    // 0.4 when disabled.
    const auto colour = slider.findColour (juce::Slider::rotarySliderFillColourId)
                            .withAlpha (slider.isEnabled() ? 1.0f : 0.5f)
                            .withMultipliedAlpha (0.8f);

    if (knobBack != nullptr)
        knobBack->drawWithin (g, knobArea, juce::RectanglePlacement::fillDestination, 1.0f);

    // The value wedge; the front layer covers its middle, leaving a ring.
    g.setColour (colour);
    {
        auto from = rotaryStartAngle;
        auto to = angle;

        // A slider without this property reads as 0 and keeps the wedge that grows from the start
        // angle.
        if ((int) slider.getProperties()["bipolar"] == 1)
        {
            // One full turn rather than 0, because angles such as 1.2 pi to 2.8 pi run on past it;
            // with 0 the wedge would sweep far round the circle.
            const auto twelveOClock = juce::MathConstants<float>::twoPi;

            // Both branches put the smaller angle first. With those angles, position 0.25 fills
            // 1.6 pi to 2 pi, 0.75 fills 2 pi to 2.4 pi, and the exact middle leaves the wedge
            // empty.
            if (slider.valueToProportionOfLength (slider.getValue()) < 0.5)
            {
                from = angle;
                to = twelveOClock;
            }
            else
            {
                from = twelveOClock;
                to = angle;
            }
        }

        juce::Path wedge;
        // The wedge reaches 0.9 of the radius and the front layer 0.75: at radius 20 that is 18
        // and 15, so a ring 3 pixels wide stays visible.
        wedge.addPieSegment (knobArea.reduced (radius * (1.0f - 0.9f)), from, to, 0.0f);
        g.fillPath (wedge);
    }

    const auto frontArea = knobArea.reduced (radius * 0.25f);

    if (knobFront != nullptr)
    {
        knobFront->drawWithin (g, frontArea, juce::RectanglePlacement::fillDestination, 1.0f);
    }
    else
    {
        g.setColour (palette.darkGrey);
        g.fillEllipse (frontArea);
    }

    // The fallback disc changes the current colour, so it is set again for the pointer.
    g.setColour (colour);
    juce::Path pointer;
    // Built around the origin pointing up (negative y), then rotated, then moved to the centre;
    // moving it first would swing it around the wrong point. At radius 20 it runs from 6 to 12
    // pixels out and is 1.6 thick.
    pointer.addLineSegment ({ 0.0f, -radius * 0.3f, 0.0f, -radius * 0.6f }, radius * 2.0f * 0.04f);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}

void HalvernAudioLook::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour, bool, bool isButtonDown)
{
    // Half a pixel in, so that the 1 pixel outline centred on this edge stays inside the bounds.
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);

    auto colour = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (isButtonDown)
        colour = colour.withMultipliedBrightness (0.7f);

    const auto outline = button.findColour (juce::ComboBox::outlineColourId);
    const auto cornerSize = 6.0f;
    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();

    g.setColour (colour);

    if (! left && ! right)
    {
        g.fillRoundedRectangle (area, cornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (area, cornerSize, 1.0f);
        return;
    }

    juce::Path path;
    // The flags are top left, top right, bottom left, bottom right: a button joined on its left
    // gets two square left corners, so neighbours read as one bar.
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                              ! left, ! right, ! left, ! right);
    g.fillPath (path);
    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void HalvernAudioLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (palette.darkGrey);

    // A vertical bar 16 wide (and at least as high) has a slot 14 wide and a thumb 12 wide; at 12
    // wide they are 12 and 10. Either way one pixel of slot shows on each side of the thumb.
    const int slotInset = (width >= 16 && height >= 16) ? 1 : 0;
    const int thumbInset = slotInset + 1;

    const auto slot = juce::Rectangle<int> (x + slotInset, y + slotInset, width - 2 * slotInset, height - 2 * slotInset).toFloat();
    g.setColour (palette.lightGrey);
    g.fillRoundedRectangle (slot, (isScrollbarVertical ? slot.getWidth() : slot.getHeight()) * 0.5f);

    if (thumbSize <= 0)
        return;

    // Along the scrolling axis the start position is used without adding x or y. In a vertical bar
    // 16 wide, start 40 and size 30 give a thumb from 42 to 68.
    const auto thumb = (isScrollbarVertical
                            ? juce::Rectangle<int> (x + thumbInset, thumbStartPosition + thumbInset,
                                                    width - 2 * thumbInset, thumbSize - 2 * thumbInset)
                            : juce::Rectangle<int> (thumbStartPosition + thumbInset, y + thumbInset,
                                                    thumbSize - 2 * thumbInset, height - 2 * thumbInset))
                           .toFloat();
    const auto thumbCorner = (isScrollbarVertical ? thumb.getWidth() : thumb.getHeight()) * 0.5f;

    g.setColour (palette.darkGrey);
    g.fillRoundedRectangle (thumb, thumbCorner);
    g.setColour (palette.thumbEdge);
    g.drawRoundedRectangle (thumb, thumbCorner, 0.4f);
}

std::unique_ptr<juce::FocusOutline> HalvernAudioLook::createFocusOutlineForComponent (juce::Component& component)
{
    struct Ring : juce::FocusOutline::OutlineWindowProperties
    {
        explicit Ring (juce::Colour c) : colour (c) {}

        juce::Rectangle<int> getOutlineBounds (juce::Component& c) override
        {
            return c.getScreenBounds().expanded (3);
        }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            g.setColour (colour);
            // The 1 pixel inset keeps the whole 1.5 pixel line inside the outline's bounds.
            g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (1.0f), 4.0f, 1.5f);
        }

        juce::Colour colour;
    };

    const auto& property = component.getProperties()["focusColour"];
    // Read through 64 bits because an opaque ARGB number such as 0xff1c91ab is too large for a
    // signed 32-bit integer; the narrowing cast then keeps its bits. Only an unset property
    // selects the accent blue, so a stored 0 means transparent.
    const auto colour = property.isVoid() ? palette.blue : juce::Colour ((juce::uint32) (juce::int64) property);
    return std::make_unique<juce::FocusOutline> (std::make_unique<Ring> (colour));
}

// Sets the colours on the label itself, from a fresh Palette, so they hold under any look. The
// caller owns the label.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label>();
    label->setColour (juce::Label::textColourId, Palette().lightGrey);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setEditable (false, false);
    label->setJustificationType (juce::Justification::centred);
    label->setText (text, juce::dontSendNotification);
    label->setFont (juce::Font (10.0f));
    return label;
}

} // namespace hlvn::gui
