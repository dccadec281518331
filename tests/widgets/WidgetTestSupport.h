#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "editor/EditorStyle.h"
#include "hlvnlib/HalvernAudioLook.h"

namespace vorlane::test
{

/** Paints a component (and its children) into a transparent ARGB image. */
inline juce::Image renderComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

inline juce::Image renderDrawable (const juce::Drawable& d, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    d.drawWithin (g, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

/** Largest per-channel difference of the colours' RGB. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return colourDistance (a, b) <= tolerance;
}

/** Counts the pixels of an area that satisfy a predicate. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& predicate)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;

    return n;
}

inline int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;

    return n;
}

/** A mouse-down event on a component, with the given modifiers. */
inline juce::MouseEvent mouseDownEvent (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> pos = {})
{
    if (pos == juce::Point<float>())
        pos = c.getLocalBounds().getCentre().toFloat();

    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, pos, now, 1, false);
}

inline const juce::ModifierKeys altClick { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys plainClick { juce::ModifierKeys::leftButtonModifier };

/** Answers the next modal pop-up menu with a chosen item ID (0 dismisses it),
    as a user would, and remembers whether one appeared. */
class MenuResponder : private juce::Timer
{
public:
    explicit MenuResponder (int resultToChoose) : result (resultToChoose) { startTimer (10); }
    ~MenuResponder() override { stopTimer(); }

    bool menuAppeared = false;

private:
    void timerCallback() override
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        if (modal.getNumModalComponents() == 0)
            return;

        menuAppeared = true;
        stopTimer();
        modal.getModalComponent (0)->exitModalState (result);
    }

    int result;
};

/** Runs the message loop for a while, so asynchronous messages arrive. */
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The look as the main panel sets it up: with both knob drawings. */
inline std::unique_ptr<hlvn::gui::HalvernAudioLook> makeLookWithKnobDrawings()
{
    auto look = std::make_unique<hlvn::gui::HalvernAudioLook> (vorlane::embeddedTypeface());
    look->knobBack = juce::Drawable::createFromImageData (BinaryData::knob_back_svg, (size_t) BinaryData::knob_back_svgSize);
    look->knobFront = juce::Drawable::createFromImageData (BinaryData::knob_front_svg, (size_t) BinaryData::knob_front_svgSize);
    return look;
}

} // namespace vorlane::test
