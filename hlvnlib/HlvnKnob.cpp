/*
 * Extends JUCE's slider with a CC menu and an optional precise mode. Mouse events are filtered
 * before the slider sees them: a press may be diverted to the menu or to a typing request, and a
 * drag is passed on with a scaled position. Keys bypass the mouse path and set the value directly,
 * inside a drag notification, so that listeners see a complete gesture.
 */
#include "HlvnKnob.h"

#include "Palette.h"

namespace hlvnlib
{

HlvnKnob::HlvnKnob() = default;

HlvnKnob::~HlvnKnob() = default;

void HlvnKnob::setPrecise (bool shouldBePrecise)
{
    precise = shouldBePrecise;
    setWantsKeyboardFocus (precise);
    setHasFocusOutline (precise);

    // Refusing focus does not remove focus already held, so it is given away explicitly.
    if (! precise && hasKeyboardFocus (false))
        giveAwayKeyboardFocus();
}

void HlvnKnob::mouseDown (const juce::MouseEvent& e)
{
    // Cleared on each press, or an earlier typing request would go on blocking drags.
    typingRequested = false;

    if (e.mods.isAltDown() && paramID.isNotEmpty())
    {
        showCCMenu();
        return;
    }

    if (precise)
    {
        if (e.mods.isCommandDown() && e.mods.isLeftButtonDown())
        {
            typingRequested = true;
            if (onTypeRequest != nullptr)
                onTypeRequest();
            return;
        }

        dragIsFine = e.mods.isShiftDown();
        // Mouse and slider positions start out equal; they part once a fine drag scales the
        // movement.
        anchorMouse = anchorPosition = lastMouse = lastPosition = e.position;
    }

    juce::Slider::mouseDown (e);
}

void HlvnKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! precise)
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    if (typingRequested)
        return;

    // When Shift changes, measuring restarts from the last event, so the knob does not jump. After
    // a plain drag from 100 to 80, a Shift-drag to 60 gives 80 - 20 * 0.1 = 78; letting go and
    // dragging to 50 gives 68.
    if (e.mods.isShiftDown() != dragIsFine)
    {
        dragIsFine = e.mods.isShiftDown();
        anchorMouse = lastMouse;
        anchorPosition = lastPosition;
    }

    lastMouse = e.position;
    lastPosition = anchorPosition + (e.position - anchorMouse) * (dragIsFine ? fineFactor : 1.0f);
    juce::Slider::mouseDrag (e.withNewPosition (lastPosition));
}

void HlvnKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! precise)
    {
        juce::Slider::mouseUp (e);
        return;
    }

    if (typingRequested)
        return;

    // The release is reported where the scaled drag ended, not at the mouse, which may be far from
    // it.
    juce::Slider::mouseUp (e.withNewPosition (lastPosition));
}

void HlvnKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! precise || ! e.mods.isShiftDown())
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    auto fine = wheel;
    fine.deltaX *= fineFactor;
    fine.deltaY *= fineFactor;
    juce::Slider::mouseWheelMove (e, fine);
}

bool HlvnKnob::keyPressed (const juce::KeyPress& key)
{
    if (! precise)
        return juce::Slider::keyPressed (key);

    const auto mods = key.getModifiers();
    // Command and Alt combinations are left unhandled, so that shortcuts can pass on to other
    // components.
    if (mods.isCommandDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    const bool fine = mods.isShiftDown();

    if (code == juce::KeyPress::returnKey && ! fine)
    {
        if (onTypeRequest != nullptr)
            onTypeRequest();
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)     stepBy (fine ? fineKeyStep : keyStep);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey) stepBy (fine ? -fineKeyStep : -keyStep);
    else if (code == juce::KeyPress::pageUpKey)                                stepBy (coarseKeyStep);
    else if (code == juce::KeyPress::pageDownKey)                              stepBy (-coarseKeyStep);
    else if (code == juce::KeyPress::homeKey)                                  moveTo (getMinimum());
    else if (code == juce::KeyPress::endKey)                                   moveTo (getMaximum());
    else
        return false;

    return true;
}

void HlvnKnob::stepBy (double proportion)
{
    const auto current = getValue();
    // A knob already at its end returns before the gesture opens, so no empty gesture is sent.
    if ((proportion > 0.0 && current >= getMaximum()) || (proportion < 0.0 && current <= getMinimum()))
        return;

    const ScopedDragNotification gesture (*this);
    // The notification is synchronous so that it arrives before the gesture closes at the end of
    // the scope. With a range of 0 to 10 in steps of 1, a key step from 5 asks for 5.1 and snaps
    // back to 5; the second call then moves it to 6.
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + proportion)),
              juce::sendNotificationSync);

    // A step smaller than one of the range's own moves by one of those.
    if (getValue() == current && getInterval() > 0.0)
        setValue (current + (proportion > 0.0 ? getInterval() : -getInterval()), juce::sendNotificationSync);
}

void HlvnKnob::moveTo (double value)
{
    if (value == getValue())
        return;

    const ScopedDragNotification gesture (*this);
    setValue (value, juce::sendNotificationSync);
}

void HlvnKnob::focusGained (FocusChangeType cause)
{
    juce::Slider::focusGained (cause);
    // The callback does not say which way focus went, so its receiver has to ask the knob.
    if (onFocusChange != nullptr)
        onFocusChange();
}

void HlvnKnob::focusLost (FocusChangeType cause)
{
    juce::Slider::focusLost (cause);
    if (onFocusChange != nullptr)
        onFocusChange();
}

std::unique_ptr<HlvnKnob> makeKnob (juce::Colour sectionColour)
{
    auto knob = std::make_unique<HlvnKnob>();
    knob->setBufferedToImage (true);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The interval equals fineKeyStep, so on this range a fine key press moves exactly one step.
    knob->setRange (0.0, 1.0, 0.001);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob->setColour (juce::Slider::backgroundColourId, hlvn::gui::Palette().controlGrey.withAlpha ((juce::uint8) 0));
    knob->setColour (juce::Slider::rotarySliderFillColourId, sectionColour);
    // Matches the initial non-precise state; setPrecise turns focus on.
    knob->setWantsKeyboardFocus (false);
    return knob;
}

} // namespace hlvnlib
