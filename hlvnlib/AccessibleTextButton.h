#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace hlvnlib
{

/** A text button that tells screen readers a value of its own (a preset's
    name, a routing), where a plain button would say only "On" or "Off".
    Without one it reads as JUCE's own buttons do ("On" or "Off" when it
    toggles). */
class AccessibleTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** What a screen reader reads as the button's value. */
    void setAccessibleValue (std::function<juce::String()> valueText);
    juce::String getAccessibleValue() const;

    /** Tells screen readers that the value changed. */
    void announceValueChange();

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<juce::String()> accessibleValue;
};

} // namespace hlvnlib
