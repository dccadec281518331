/*
 * Turns a list of controls into keyboard traversal. The list is asked for afresh on each query and
 * filtered to what can take focus now, so a change of order or visibility counts from the next key
 * press. Next and previous share one wrapping step.
 */
#include "FocusOrder.h"

#include <algorithm>

namespace vorlane
{

FocusOrder::FocusOrder (std::function<std::vector<juce::Component*>()> order)
    : controlsInOrder (std::move (order))
{
}

std::vector<juce::Component*> FocusOrder::getAllComponents (juce::Component*)
{
    auto all = controlsInOrder();
    all.erase (std::remove_if (all.begin(), all.end(), [] (juce::Component* c)
                               {
                                   return c == nullptr || ! c->isShowing() || ! c->isEnabled() || ! c->getWantsKeyboardFocus();
                               }),
               all.end());
    return all;
}

juce::Component* FocusOrder::getDefaultComponent (juce::Component* parent)
{
    const auto all = getAllComponents (parent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* FocusOrder::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* FocusOrder::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}

juce::Component* FocusOrder::step (juce::Component* current, int direction)
{
    const auto all = getAllComponents (nullptr);
    if (all.empty())
        return nullptr;

    const auto n = (int) all.size();
    const auto at = std::find (all.begin(), all.end(), current);
    // A component outside the filtered list, such as one just hidden, enters at the first control
    // going forward and the last going back.
    if (at == all.end())
        return direction > 0 ? all.front() : all.back();

    // Adding n before the second modulo keeps the index from going negative: with 5 controls,
    // stepping back from 0 gives (-1 % 5 + 5) % 5 = 4.
    return all[(size_t) ((((int) (at - all.begin()) + direction) % n + n) % n)];
}

} // namespace vorlane
