/*
 * Checks that preferences start from defaults, reach the disk late or on destruction, and survive
 * damaged files. Each test works on the real preferences file: it reads or replaces the text on
 * disk, then builds a processor and asks it for the animation switch and editor size. A file must
 * therefore be in place before the processor that should read it, and a processor must be
 * destroyed before its last changes can be expected on disk.
 */
#include "StateTestSupport.h"

#include "Preferences.h"

namespace
{

using namespace vorlane::test;

using Preferences = UserFolders;

TEST_F (Preferences, LiveBesideThePresetsWithTheirDefaults)
{
    const auto before = preferencesFile().loadFileAsString(); // only the factory bank's record

    VorlaneAudioProcessor p;
    ASSERT_NE (p.getPreferences(), nullptr);
    EXPECT_EQ (p.getPreferences()->getFile(), preferencesFile());
    EXPECT_TRUE (p.areAnimationsEnabled());
    EXPECT_EQ (vorlane::preferences::readEditorSize (p.getPreferences()), juce::Point<int> (700, 400));
    // Comparing the whole text catches any write, even one that only stores the defaults.
    EXPECT_EQ (preferencesFile().loadFileAsString(), before); // nothing changed, nothing written
}

TEST_F (Preferences, ChangesAreWrittenAfterThreeSecondsAndOnDestruction)
{
    {
        VorlaneAudioProcessor p;
        p.getPreferences()->setValue (vorlane::preferences::animationsKey, false);

        // Not before three seconds; soon after (generous, for a busy machine).
        const auto written = [] { return preferencesFile().loadFileAsString().contains (vorlane::preferences::animationsKey); };
        auto* mm = juce::MessageManager::getInstance();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Saving is driven by the message loop, so the test has to run it; merely sleeping would
        // never let the delayed write happen.
        mm->runDispatchLoopUntil (2000);
        EXPECT_FALSE (written());

        while (! written() && juce::Time::getMillisecondCounterHiRes() - start < 8000.0)
            mm->runDispatchLoopUntil (50);

        EXPECT_TRUE (written());
        // 100 ms below three seconds, to allow for timer inaccuracy. The loop above gives up after
        // eight.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 2900.0);

        // These two changes get no waiting time: the scope ends at once, so only the destructor
        // can write them.
        p.getPreferences()->setValue (vorlane::editorSize::widthKey, 1050);
        p.getPreferences()->setValue (vorlane::editorSize::heightKey, 600);
    }

    auto xml = juce::parseXML (preferencesFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    VorlaneAudioProcessor next;
    EXPECT_FALSE (next.areAnimationsEnabled());
    EXPECT_EQ (vorlane::preferences::readEditorSize (next.getPreferences()), juce::Point<int> (1050, 600));
}

// A size is accepted or rejected as a pair and is not clamped: 20 by 11 gives the full default of
// 700 by 400, not the smallest allowed size.
TEST_F (Preferences, DamagedFilesFallBackToDefaults)
{
    struct Case
    {
        const char* name;
        juce::String content;
        bool animations;
        juce::Point<int> size;
    };

    // Builds a well-formed file with all three keys, so those cases differ only in their values.
    const auto file = [] (const char* width, const char* height, const char* animations)
    {
        return juce::String ("<PROPERTIES><VALUE name=\"") + vorlane::editorSize::widthKey + "\" val=\"" + width
             + "\"/><VALUE name=\"" + vorlane::editorSize::heightKey + "\" val=\"" + height
             + "\"/><VALUE name=\"" + vorlane::preferences::animationsKey + "\" val=\"" + animations + "\"/></PROPERTIES>";
    };

    // Two billion still fits in an int, so that case tests the range check and not number
    // overflow. In the last case "maybe" reads as off although the default is on: the default
    // applies when the key is absent, not when its value is no number.
    const Case cases[] = {
        { "not XML", "\x01\x02 garbage <<<", true, { 700, 400 } },
        { "foreign XML", "<html><body/></html>", true, { 700, 400 } },
        { "truncated", juce::String ("<PROPERTIES><VALUE name=\"") + vorlane::editorSize::widthKey + "\" val=\"9", true, { 700, 400 } },
        { "sensible", file ("1050", "600", "0"), false, { 1050, 600 } },
        { "negative", file ("-700", "-400", "1"), true, { 700, 400 } },
        { "zero height", file ("700", "0", "1"), true, { 700, 400 } },
        { "below the minimum width", file ("20", "11", "1"), true, { 700, 400 } },
        { "absurdly large", file ("2000000000", "1000000000", "1"), true, { 700, 400 } },
        { "not numbers", file ("wide", "tall", "maybe"), false, { 700, 400 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        preferencesFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (preferencesFile().replaceWithText (c.content));

        VorlaneAudioProcessor p;
        EXPECT_EQ (p.areAnimationsEnabled(), c.animations);
        EXPECT_EQ (vorlane::preferences::readEditorSize (p.getPreferences()), c.size);
    }
}

} // namespace
