/*
 * Switches a label between its own text and its knob's value, and lays a text editor over it for
 * typing. Mouse events set flags, and they, focus changes and value changes all end in refresh(),
 * which works out from the whole state what to show. An open field overrules the readout. Typed
 * text reaches the parameter through the knob, and each way of closing the field goes through
 * closeTextField().
 */
#include "KnobCaption.h"

#include "Parameters.h"
#include "hlvnlib/Palette.h"

namespace vorlane
{

// The label must already hold its own text, since name copies it here for refresh() to restore.
// Knob and label are kept by reference and used again in the destructor, so both must outlive this
// object.
KnobCaption::KnobCaption (hlvnlib::HlvnKnob& k, juce::Label& l, const juce::RangedAudioParameter& p, Kind kd,
                          juce::Component* c)
    : knob (k), label (l), parameter (p), kind (kd), covered (c), name (l.getText())
{
    knob.addMouseListener (this, false);
    knob.addListener (this);
    knob.onTypeRequest = [this] { openTextField(); };
    knob.onFocusChange = [this] { refresh(); };
}

KnobCaption::~KnobCaption()
{
    closeTextField (false);
    knob.onTypeRequest = nullptr;
    knob.onFocusChange = nullptr;
    knob.removeListener (this);
    knob.removeMouseListener (this);
}

void KnobCaption::setPrecise (bool shouldBePrecise)
{
    precise = shouldBePrecise;
    if (! precise)
        closeTextField (false);
    refresh();
}

void KnobCaption::refresh()
{
    if (kind == Kind::valueAlways)
        return;

    // The pressed flag keeps the value up during a drag that has left the knob, when hovered is
    // already false.
    const bool show = precise && field == nullptr && (hovered || pressed || knob.hasKeyboardFocus (false));
    // Returns only if the value was hidden and stays hidden. While it stays shown, the text must
    // still be rewritten as the knob turns.
    if (show == showingValue && ! show)
        return;

    showingValue = show;
    label.setText (show ? knob.getTextFromValue (knob.getValue()) : name, juce::dontSendNotification);

    if (kind == Kind::readoutOnly)
        label.setVisible (show);
    if (covered != nullptr)
        covered->setVisible (! show);
}

void KnobCaption::openTextField()
{
    if (! precise || field != nullptr || label.getParentComponent() == nullptr)
        return;

    closedField.reset();
    const hlvn::gui::Palette palette;
    const auto colour = label.findColour (juce::Label::textColourId);
    const auto font = label.getFont();

    field = std::make_unique<juce::TextEditor>();
    field->setFont (font);
    field->setJustification (juce::Justification::centred);
    // Centres the text vertically: a label 20 high with a font 14 high gives (20 - 14) * 0.5 = 3,
    // and a font taller than the label gives 0.
    field->setIndents (0, juce::jmax (0, juce::roundToInt (((float) label.getHeight() - font.getHeight()) * 0.5f)));
    field->setBorder ({});
    field->setColour (juce::TextEditor::backgroundColourId, palette.readoutGrey);
    field->setColour (juce::TextEditor::textColourId, colour);
    field->setColour (juce::TextEditor::highlightColourId, colour.withAlpha (0.35f));
    field->setColour (juce::TextEditor::highlightedTextColourId, colour);
    field->setColour (juce::TextEditor::outlineColourId, colour);
    field->setColour (juce::TextEditor::focusedOutlineColourId, colour);
    field->setColour (juce::CaretComponent::caretColourId, colour);
    field->setTitle (parameter.getName (64));
    field->setText (knob.getTextFromValue (knob.getValue()), false);
    field->setBounds (label.getBounds());
    field->addListener (this);

    label.setVisible (false);
    label.getParentComponent()->addAndMakeVisible (*field);
    field->selectAll();
    field->grabKeyboardFocus();
    // With field now set, this puts the label's own text back and clears showingValue, so closing
    // starts from the plain state.
    refresh();
}

void KnobCaption::closeTextField (bool focusKnob)
{
    if (field == nullptr)
        return;

    // The listener goes first: hiding a focused editor takes its focus, which would call
    // textEditorFocusLost() and enter this method again.
    field->removeListener (this);
    field->setVisible (false);
    closedField = std::move (field);

    label.setVisible (kind != Kind::readoutOnly);
    if (focusKnob && knob.getWantsKeyboardFocus() && knob.isShowing())
        knob.grabKeyboardFocus();
    // With field null again, the value returns at once if the knob is still hovered or focused.
    refresh();
}

bool KnobCaption::applyText (const juce::String& text)
{
    if (! isValueText (parameter, text))
        return false;

    // A number beyond the range is held to its end: a normalised 1.2 becomes 1.0, the top of the
    // range.
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getValueForText (text.trim()));
    const juce::Slider::ScopedDragNotification gesture (knob); // the attachment's gesture and undo step
    // Sent synchronously so the knob's listeners hear the new value before the gesture ends on
    // return.
    knob.setValue (parameter.convertFrom0to1 (normalised), juce::sendNotificationSync);
    return true;
}

void KnobCaption::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (applyText (editor.getText()))
    {
        closeTextField (true);
        return;
    }

    editor.setText (refusal, false);
    // Selecting the message lets the next typed character replace it, so the user can try again at
    // once.
    editor.selectAll();
    if (auto* handler = editor.getAccessibilityHandler())
        handler->postAnnouncement (juce::String (refusal) + ": " + parameter.getName (64) + " unchanged",
                                   juce::AccessibilityHandler::AnnouncementPriority::high);
}

void KnobCaption::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeTextField (true);
}

void KnobCaption::textEditorFocusLost (juce::TextEditor&)
{
    closeTextField (false);
}

void KnobCaption::mouseEnter (const juce::MouseEvent&)  { hovered = true; refresh(); }
void KnobCaption::mouseExit (const juce::MouseEvent&)   { hovered = false; refresh(); }
void KnobCaption::mouseDown (const juce::MouseEvent&)   { pressed = true; refresh(); }
void KnobCaption::mouseUp (const juce::MouseEvent&)     { pressed = false; refresh(); }
void KnobCaption::sliderValueChanged (juce::Slider*)    { refresh(); }

} // namespace vorlane
