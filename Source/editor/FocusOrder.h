#pragma once

#include <functional>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vorlane
{

/** The keyboard's way through the editor: Tab and Shift-Tab visit the
    controls in the order a list gives (the signal's), wrapping round at the
    ends, skipping those hidden or not taking focus. */
class FocusOrder : public juce::ComponentTraverser
{
public:
    explicit FocusOrder (std::function<std::vector<juce::Component*>()> controlsInOrder);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    juce::Component* step (juce::Component* current, int direction);

    std::function<std::vector<juce::Component*>()> controlsInOrder;
};

} // namespace vorlane
