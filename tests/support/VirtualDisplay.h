#pragma once

namespace vorlane::test
{

/** A bare X server (Xvfb, no window manager) lacks the window-manager atoms
    that JUCE looks up without creating them, and it rejects windows whose
    properties name a missing atom. Creating the atoms up front makes the
    virtual display behave like a desktop. Does nothing without a display. */
void prepareVirtualDisplay();

} // namespace vorlane::test
