#pragma once

#include <cstdlib>
#include <juce_core/juce_core.h>

namespace vorlane::test
{

/** Records in the preferences of the given config folder (XDG_CONFIG_HOME)
    that this user has already had every factory bank (and deleted it): the
    plug-in then installs no factory presets, and tests start from an empty
    presets folder and "INIT", as they were written for. Keeps other values. */
inline void withoutFactoryBank (const juce::File& configHome)
{
    const auto file = configHome.getChildFile ("Halvern_Audio/Vorlane.prefs");
    auto xml = juce::parseXML (file);

    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        xml = std::make_unique<juce::XmlElement> ("PROPERTIES");

    auto* value = xml->getChildByAttribute ("name", "Factory_Bank_Version");
    if (value == nullptr)
    {
        value = xml->createNewChildElement ("VALUE");
        value->setAttribute ("name", "Factory_Bank_Version");
    }

    value->setAttribute ("val", 1000000);
    file.getParentDirectory().createDirectory();
    xml->writeTo (file);
}

/** A fresh home folder for this test process, made the user's HOME (and
    XDG_CONFIG_HOME) on first call, before the plug-in works out its user
    folders (once per process), and removed when the process ends. It holds
    no factory bank (see withoutFactoryBank). */
inline juce::File privateHome (const char* prefix)
{
    static const juce::File home = [prefix]
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "");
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
}

} // namespace vorlane::test
