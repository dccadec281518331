/*
 * Turns a CC menu choice into a request flag and a change message. The flag is set before the
 * message is sent, so listeners find it; a dismissed menu returns 0 and sends nothing.
 */
#include "MIDITarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace hlvnlib
{

MIDITarget::~MIDITarget() = default;

void MIDITarget::showCCMenu()
{
    juce::PopupMenu menu;
    menu.addItem (assignItem, "ASSIGN TO LAST CC");
    menu.addItem (clearItem, "CLEAR CC MAPPING");

   #if JUCE_MODAL_LOOPS_PERMITTED
    handleMenuResult (menu.show());
   #else
    menu.showMenuAsync ({}, [this] (int result) { handleMenuResult (result); });
   #endif
}

void MIDITarget::handleMenuResult (int result)
{
    if (result == assignItem)
        assignRequested = true;
    else if (result == clearItem)
        clearRequested = true;
    else
        return;

    sendChangeMessage();
}

} // namespace hlvnlib
