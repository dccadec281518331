#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "hlvnlib/HlvnKnob.h"

namespace vorlane
{

/** The text under or beside a knob with precise controls on: its
    parameter's value text while the knob is hovered, dragged or focused, in
    the label's place and font, and the label's own text after; and a text
    field in the same place to type a value (Ctrl-click or Enter on the knob).

    Enter applies the text through the parameter's own conversion as one
    gesture (one undo step); text that gives no value leaves the parameter
    as it was and the field says so; Escape, or the field losing focus,
    cancels. With precise controls off it does nothing. */
class KnobCaption : private juce::MouseListener,
                    private juce::Slider::Listener,
                    private juce::TextEditor::Listener
{
public:
    enum class Kind
    {
        name,         // the label names the knob and shows the value meanwhile
        readoutOnly,  // the label is shown only while it shows the value
        valueAlways   // the label always shows the value: only the text field
    };

    /** What the field says when its text gives no value. */
    static constexpr const char* refusal = "NOT A VALUE";

    /** Takes the knob's type requests and focus changes while it lives. The
        covered component (an icon in the label's place) hides while the label
        shows the value. */
    KnobCaption (hlvnlib::HlvnKnob& knob, juce::Label& label, const juce::RangedAudioParameter& parameter, Kind kind,
                 juce::Component* covered = nullptr);
    ~KnobCaption() override;

    void setPrecise (bool shouldBePrecise);

    bool isShowingValue() const noexcept { return showingValue; }

    /** Shows the value or the label's own text, as the knob's state says. */
    void refresh();

    /** Opens the text field over the label, the current value selected. */
    void openTextField();
    juce::TextEditor* getTextField() const noexcept { return field.get(); }

    /** Sets the parameter from typed text as one gesture; false, changing
        nothing, when the text gives no value. */
    bool applyText (const juce::String& text);

private:
    void closeTextField (bool focusKnob);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    hlvnlib::HlvnKnob& knob;
    juce::Label& label;
    const juce::RangedAudioParameter& parameter;
    const Kind kind;
    juce::Component* const covered;
    const juce::String name;
    bool precise = false, hovered = false, pressed = false, showingValue = false;
    std::unique_ptr<juce::TextEditor> field;
    // A closed field is kept until the next opens: it may close from inside its own key handling.
    std::unique_ptr<juce::TextEditor> closedField;

    JUCE_DECLARE_NON_COPYABLE (KnobCaption)
};

} // namespace vorlane
