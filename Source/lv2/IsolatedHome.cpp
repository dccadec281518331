/*
 * Creates a temporary folder, points the home variables at it and deletes it on destruction.
 */
#include "IsolatedHome.h"

#include <cstdlib>

namespace vorlane::lv2
{

IsolatedHome::IsolatedHome()
{
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    char pattern[] = "/tmp/juce-lv2-manifest-XXXXXX";

    // mkdtemp fills in the X's in place, so pattern must be a writable array.
    if (mkdtemp (pattern) != nullptr)
    {
        path = pattern;

        setenv ("HOME", path.toRawUTF8(), 1);

        for (const auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv (name, (path + "/.xdg").toRawUTF8(), 1);
    }
   #endif
}

IsolatedHome::~IsolatedHome()
{
    if (path.isNotEmpty())
        juce::File (path).deleteRecursively();
}

} // namespace vorlane::lv2
