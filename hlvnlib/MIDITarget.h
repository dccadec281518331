#pragma once

#include <juce_events/juce_events.h>

namespace hlvnlib
{

/** A widget that can be bound to a MIDI controller. The widget's Alt-click menu
    records the user's choice here and broadcasts it; a CCMapperUIManager
    listening to the widget carries it out. */
class MIDITarget : public juce::ChangeBroadcaster
{
public:
    MIDITarget() = default;
    virtual ~MIDITarget();

    /** Item IDs of the CC menu. */
    enum MenuItem
    {
        assignItem = 1,
        clearItem = 2
    };

    /** Shows the CC menu modally at the mouse position and records the choice. */
    void showCCMenu();

    /** Records a menu result (1 assign, 2 clear, anything else nothing) and,
        when it was a request, notifies the listeners asynchronously. */
    void handleMenuResult (int result);

    juce::String paramID;
    bool assignRequested = false;
    bool clearRequested = false;

private:
    JUCE_DECLARE_NON_COPYABLE (MIDITarget)
};

} // namespace hlvnlib
