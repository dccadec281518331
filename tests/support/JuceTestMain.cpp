// GoogleTest entry point with JUCE's message machinery running for the whole
// test program (parameter containers, timers and hosted plug-ins need it).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
