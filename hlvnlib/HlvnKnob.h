#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MIDITarget.h"

namespace hlvnlib
{

/** Rotary knob drawn by the look-and-feel; Alt-click opens its CC menu once it
    has a parameter ID.

    In precise mode it also takes keyboard focus (with a focus outline) and:
    Shift-drag and Shift-wheel move it fineFactor times as far; arrows step
    it by keyStep of its travel (Shift: fineKeyStep, Page keys: coarseKeyStep),
    Home and End go to its ends, each key one gesture; Ctrl-click (Cmd-click
    on macOS) or Enter asks its owner for a text field (onTypeRequest). Out of
    precise mode it behaves as a plain slider. */
class HlvnKnob : public juce::Slider,
                 public MIDITarget
{
public:
    static constexpr double keyStep = 0.01;
    static constexpr double fineKeyStep = 0.001;
    static constexpr double coarseKeyStep = 0.1;
    static constexpr float fineFactor = 0.1f;

    HlvnKnob();
    ~HlvnKnob() override;

    void setPrecise (bool shouldBePrecise);
    bool isPrecise() const noexcept { return precise; }

    /** Precise mode: the user asked to type a value. */
    std::function<void()> onTypeRequest;
    /** Keyboard focus came or went. */
    std::function<void()> onFocusChange;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    /** Moves by a part of the travel (at least one step of the range) as one gesture. */
    void stepBy (double proportion);
    void moveTo (double value);

    bool precise = false;
    bool typingRequested = false;
    // A Shift-drag hands the slider a position that moves fineFactor times
    // as far as the mouse, measured from where Shift was last pressed or let go.
    bool dragIsFine = false;
    juce::Point<float> anchorMouse, anchorPosition, lastMouse, lastPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HlvnKnob)
};

/** A knob in a section colour: vertical drag, no text box, range 0..1 until attached. */
std::unique_ptr<HlvnKnob> makeKnob (juce::Colour sectionColour);

} // namespace hlvnlib
