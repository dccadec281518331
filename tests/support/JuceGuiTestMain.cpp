// GoogleTest entry point for tests that open real windows: prepares the
// virtual display before JUCE connects to it, then runs as JuceTestMain does.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "VirtualDisplay.h"

int main (int argc, char** argv)
{
    if (const char* home = std::getenv ("HOME"))
        setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);

    vorlane::test::prepareVirtualDisplay();

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
