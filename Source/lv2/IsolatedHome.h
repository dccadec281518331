#pragma once

#include <juce_core/juce_core.h>

namespace vorlane::lv2
{

/** A home folder of its own for the process while it lives: HOME and the XDG
    folders point into a new temporary folder, which is deleted at the end.
    The LV2 manifest, written at build time by running the plug-in, states
    each parameter's value when the plug-in is created, so the processor must
    not see the files of whoever builds (saved defaults, preferences) nor
    leave files behind. Nothing changes where there are no such variables
    (Windows). */
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();

    IsolatedHome (const IsolatedHome&) = delete;
    IsolatedHome& operator= (const IsolatedHome&) = delete;

    /** The folder, or empty if none could be made. */
    const juce::String& getPath() const noexcept { return path; }

private:
    juce::String path;
};

} // namespace vorlane::lv2
