#pragma once

#include <cstdlib>
#include <juce_core/juce_core.h>

namespace vorlane::test
{

/** A fresh home folder for this test process, made the user's HOME (and
    XDG_CONFIG_HOME) on first call, before the plug-in works out its user
    folders (once per process), and removed when the process ends. */
inline juce::File privateHome (const char* prefix)
{
    static const juce::File home = [prefix]
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "");
        dir.createDirectory();
        ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        return dir;
    }();
    static const struct Remover
    {
        juce::File dir;
        ~Remover() { dir.deleteRecursively(); }
    } remover { home };
    return home;
}

} // namespace vorlane::test
