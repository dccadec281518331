/*
 * Gives a text button its own accessibility handler, so that assistive tools can read a value text
 * supplied by the owner. The handler and its value interface keep no copy of the text: each read
 * goes back to the button, which calls the stored function. Role, actions and interfaces are
 * settled when the handler is built, whereas state, title and help are worked out on each request.
 */
#include "AccessibleTextButton.h"

namespace hlvnlib
{

namespace
{
    class ValueText : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ValueText (AccessibleTextButton& b) : button (b) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return button.getAccessibleValue(); }
        void setValueAsString (const juce::String&) override {}

    private:
        AccessibleTextButton& button;
    };

    /** A button's role, actions and checked state, with the button's own value text. */
    class Handler : public juce::AccessibilityHandler
    {
    public:
        explicit Handler (AccessibleTextButton& b)
            : juce::AccessibilityHandler (b,
                                          b.getClickingTogglesState() ? juce::AccessibilityRole::toggleButton
                                                                      : juce::AccessibilityRole::button,
                                          actionsOf (b),
                                          interfacesOf (b)),
              button (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // Starts from the base state so that its flags are kept. A toggle button that is off
            // gains only checkable; one that is on gains checkable and checked.
            auto state = juce::AccessibilityHandler::getCurrentState();
            if (button.getClickingTogglesState())
            {
                state = state.withCheckable();
                if (button.getToggleState())
                    state = state.withChecked();
            }
            return state;
        }

        juce::String getTitle() const override
        {
            // A title set on the component wins over the visible button text.
            const auto title = juce::AccessibilityHandler::getTitle();
            return title.isEmpty() ? button.getButtonText() : title;
        }

        juce::String getHelp() const override { return button.getTooltip(); }

    private:
        // Static, because it runs while the base class is being constructed, before the button
        // member is bound.
        static juce::AccessibilityActions actionsOf (AccessibleTextButton& b)
        {
            // Both actions go through a real click, so the button's usual click handling runs and
            // a toggle flips its own state.
            auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                   [&b] { b.triggerClick(); });
            if (b.getClickingTogglesState())
                actions = actions.addAction (juce::AccessibilityActionType::toggle, [&b] { b.triggerClick(); });
            return actions;
        }

        static Interfaces interfacesOf (AccessibleTextButton& b)
        {
            if (b.getClickingTogglesState() || b.getAccessibleValue().isNotEmpty())
                return Interfaces { std::make_unique<ValueText> (b) };
            return {};
        }

        AccessibleTextButton& button;
    };
} // namespace

void AccessibleTextButton::setAccessibleValue (std::function<juce::String()> valueText)
{
    // The function is kept and called on later reads, so whatever it captures must stay valid as
    // long as the button can call it.
    accessibleValue = std::move (valueText);
    // Drops the current handler, since its interfaces were chosen using the old value; the next
    // one comes from createAccessibilityHandler().
    invalidateAccessibilityHandler();
}

juce::String AccessibleTextButton::getAccessibleValue() const
{
    if (accessibleValue != nullptr)
        return accessibleValue();
    return getToggleState() ? "On" : "Off";
}

void AccessibleTextButton::announceValueChange()
{
    // There may be no handler, in which case there is nothing to notify.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleTextButton::createAccessibilityHandler()
{
    return std::make_unique<Handler> (*this);
}

} // namespace hlvnlib
