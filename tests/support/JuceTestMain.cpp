// GoogleTest entry point with JUCE's message machinery running for the whole
// test program (parameter containers, timers and hosted plug-ins need it).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "PrivateHome.h"

int main (int argc, char** argv)
{
#if ! JUCE_WINDOWS
    // ctest gives every test process its own HOME; keep the per-user config
    // folder inside it too, whatever the calling environment says.
    if (const char* home = std::getenv ("HOME"))
    {
        setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
        vorlane::test::withoutFactoryBank (juce::File (juce::String (home) + "/.config"));
    }

    // Without a display named, JUCE falls back to ":0", which may be another
    // test's short-lived virtual server; tests without windows stay headless.
    setenv ("DISPLAY", ":65535", 0);
#else
    // Windows tests run in a throwaway profile (see privateHome); keep the
    // factory bank out of it, as on Linux.
    if (juce::SystemStats::getEnvironmentVariable ("VORLANE_TEST_THROWAWAY_PROFILE", {}) == "1")
        vorlane::test::withoutFactoryBank (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
#endif

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
