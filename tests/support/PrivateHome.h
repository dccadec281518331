#pragma once

#include <cstdio>
#include <cstdlib>
#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace vorlane::test
{

/** Records in the preferences of the given config folder (XDG_CONFIG_HOME)
    that this user has already had every factory bank, also as VST3 preset
    files (and deleted them): the
    plug-in then installs no factory presets, and tests start from an empty
    presets folder and "INIT", as they were written for. Keeps other values. */
inline void withoutFactoryBank (const juce::File& configHome)
{
    const auto file = configHome.getChildFile ("Halvern_Audio/Vorlane.prefs");
    auto xml = juce::parseXML (file);

    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        xml = std::make_unique<juce::XmlElement> ("PROPERTIES");

    // The bank in the presets folder and its copy as VST3 preset files.
    bool changed = false;
    for (const char* key : { "Factory_Bank_Version", "Factory_VST3_Bank_Version" })
    {
        auto* value = xml->getChildByAttribute ("name", key);
        if (value == nullptr)
        {
            value = xml->createNewChildElement ("VALUE");
            value->setAttribute ("name", key);
        }

        changed = changed || value->getIntAttribute ("val") != 1000000;
        value->setAttribute ("val", 1000000);
    }

    // Written only when needed: a test's second process, starting, must not
    // write over what the first is saving.
    if (! changed)
        return;
    file.getParentDirectory().createDirectory();
    xml->writeTo (file);
}

/** A fresh home folder for this test process, made the user's HOME (and
    XDG_CONFIG_HOME) on first call, before the plug-in works out its user
    folders (once per process), and removed when the process ends. It holds
    no factory bank (see withoutFactoryBank).

    On Windows the user folders come from the profile (%APPDATA%), which a
    process cannot move: the tests run in a throwaway profile, a fresh wine
    prefix (scripts/test-windows.sh), which says so with
    VORLANE_TEST_THROWAWAY_PROFILE=1. Without it they refuse to run, since they
    empty the maker's folder in it. */
inline juce::File privateHome ([[maybe_unused]] const char* prefix)
{
#if JUCE_WINDOWS
    static const juce::File home = []
    {
        if (juce::SystemStats::getEnvironmentVariable ("VORLANE_TEST_THROWAWAY_PROFILE", {}) != "1")
        {
            std::fprintf (stderr, "These tests empty %%APPDATA%%\\Halvern_Audio: run them in a throwaway profile "
                                  "with VORLANE_TEST_THROWAWAY_PROFILE=1 (scripts/test-windows.sh does).\n");
            std::exit (2);
        }
        withoutFactoryBank (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }();
    return home;
#else
    static const juce::File home = [prefix]
    {
        // The process id in the name: test processes started side by side by
        // ctest must never share (and empty) one folder.
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile (juce::String (prefix) + "-" + juce::String ((int) ::getpid()), "");
        dir.createDirectory();
        ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        withoutFactoryBank (dir.getChildFile (".config"));
        return dir;
    }();
    static const struct Remover
    {
        juce::File dir;
        ~Remover() { dir.deleteRecursively(); }
    } remover { home };
    return home;
#endif
}

/** The user application-data folder the plug-in keeps its files in, after
    privateHome: <home>/.config on Linux, %APPDATA% on Windows. */
inline juce::File userDataFolder (const char* prefix)
{
    privateHome (prefix);
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

} // namespace vorlane::test
