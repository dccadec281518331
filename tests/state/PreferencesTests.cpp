/*
 * Checks how animations, precise controls and the editor size travel between a processor, the
 * preferences file and a second process. A test either writes the file and then builds a
 * processor, or changes a processor and looks at the file or at a later instance, because settings
 * are taken up while a processor is built. Pending changes reach the file by an explicit save, by
 * a delay that needs the message loop, or as the instance is destroyed. For two processes,
 * startAnotherProcess() runs one disabled test in a child and finish() has to collect it before
 * its results are relied on.
 */
#include "StateTestSupport.h"

#include "PluginEditor.h"
#include "Preferences.h"

using vorlane::VorlaneAudioProcessor;
using vorlane::VorlaneAudioProcessorEditor;

namespace
{

using namespace vorlane::test;

using Preferences = UserFolders;

/** Starts one of the DISABLED_AnotherProcess tests below in a process of its
    own: this test program again, with this process's home (its environment). */
std::unique_ptr<juce::ChildProcess> startAnotherProcess (const char* test)
{
    auto child = std::make_unique<juce::ChildProcess>();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // Both arguments are needed: the filter picks the test, but GoogleTest would still skip it for
    // its DISABLED_ prefix.
    EXPECT_TRUE (child->start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                                   juce::String ("--gtest_filter=DISABLED_AnotherProcess.") + test }));
    return child;
}

void finish (juce::ChildProcess& child)
{
    // Reading goes on until the child closes its output, so a full pipe cannot stall it. The wait
    // below then covers just the time up to its exit.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // The exit code can be 0 as well when the filter matches no test, so this line proves that the
    // child's test really ran.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

// The other process's side of the tests below (run only by them).
TEST (DISABLED_AnotherProcess, ChoosesPreciseControlsAndAnEditorSize)
{
    VorlaneAudioProcessor p;
    p.setPreciseControlsChosen (true);
    vorlane::preferences::storeEditorSize (p.getPreferences(), { 1050, 600 });
} // saved as the instance goes

TEST (DISABLED_AnotherProcess, SavesFortyKeysOneAtATime)
{
    auto preferences = vorlane::preferences::open();
    for (int i = 0; i < 40; ++i)
    {
        // One save per key gives forty separate moments at which the parent's saves can collide
        // with this loop.
        preferences->setValue ("other_" + juce::String (i), i);
        ASSERT_TRUE (preferences->save());
    }
}

TEST_F (Preferences, LiveBesideThePresetsWithTheirDefaults)
{
    // Read before the processor exists, so the comparison at the end would show a write made by
    // the constructor or by the getters.
    const auto before = preferencesFile().loadFileAsString(); // only the factory bank's record

    VorlaneAudioProcessor p;
    ASSERT_NE (p.getPreferences(), nullptr);
    EXPECT_EQ (p.getPreferences()->getFile(), preferencesFile());
    EXPECT_TRUE (p.areAnimationsEnabled());
    EXPECT_EQ (VorlaneAudioProcessorEditor::storedSize (p.getPreferences()), juce::Point<int> (700, 400));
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
        mm->runDispatchLoopUntil (2000);
        EXPECT_FALSE (written());

        while (! written() && juce::Time::getMillisecondCounterHiRes() - start < 8000.0)
            mm->runDispatchLoopUntil (50);

        EXPECT_TRUE (written());
        // The delay began at setValue(), slightly before start was taken, so the measured time may
        // fall a little short of 3000.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 2900.0);

        // No message loop runs between these two changes and the end of the scope, so the delayed
        // write cannot happen. They reach the file through the destructor.
        p.getPreferences()->setValue (vorlane::preferences::editorWidthKey, 1050);
        p.getPreferences()->setValue (vorlane::preferences::editorHeightKey, 600);
    }

    auto xml = juce::parseXML (preferencesFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    VorlaneAudioProcessor next;
    EXPECT_FALSE (next.areAnimationsEnabled());
    EXPECT_EQ (VorlaneAudioProcessorEditor::storedSize (next.getPreferences()), juce::Point<int> (1050, 600));
}

TEST_F (Preferences, DamagedFilesFallBackToDefaults)
{
    struct Case
    {
        const char* name;
        juce::String content;
        bool animations;
        juce::Point<int> size;
    };

    const auto file = [] (const char* width, const char* height, const char* animations)
    {
        return juce::String ("<PROPERTIES><VALUE name=\"") + vorlane::preferences::editorWidthKey + "\" val=\"" + width
             + "\"/><VALUE name=\"" + vorlane::preferences::editorHeightKey + "\" val=\"" + height
             + "\"/><VALUE name=\"" + vorlane::preferences::animationsKey + "\" val=\"" + animations + "\"/></PROPERTIES>";
    };

    // The size falls back as a pair, the animations value is judged by itself: in "not numbers"
    // the size becomes 700 x 400 while "maybe" counts as off. With no usable animations value at
    // all, as in "truncated", they stay on.
    const Case cases[] = {
        { "not XML", "\x01\x02 garbage <<<", true, { 700, 400 } },
        { "foreign XML", "<html><body/></html>", true, { 700, 400 } },
        { "truncated", juce::String ("<PROPERTIES><VALUE name=\"") + vorlane::preferences::editorWidthKey + "\" val=\"9", true, { 700, 400 } },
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

        // Built after the file is in place and gone before the next row's file is written, so a
        // save on destruction cannot spoil that row.
        VorlaneAudioProcessor p;
        EXPECT_EQ (p.areAnimationsEnabled(), c.animations);
        EXPECT_EQ (VorlaneAudioProcessorEditor::storedSize (p.getPreferences()), c.size);
    }
}

} // namespace

namespace
{

TEST_F (Preferences, AnotherProcessesChangesSurviveThisOnesSaves)
{
    {
        VorlaneAudioProcessor p;
        p.setAnimationsEnabled (false);
        ASSERT_TRUE (p.getPreferences()->save());

        // Another host, between this one's changes.
        auto other = startAnotherProcess ("ChoosesPreciseControlsAndAnEditorSize");
        finish (*other);
        EXPECT_FALSE (p.arePreciseControlsChosen()); // read once, at the start

        // The file now holds the child's precise controls and 1050 x 600, which this instance did
        // not set. Saving must merge this one change into them, not write back the older set held
        // in memory.
        p.setAnimationsEnabled (true);
        ASSERT_TRUE (p.getPreferences()->save());
        EXPECT_EQ (VorlaneAudioProcessorEditor::storedSize (p.getPreferences()), juce::Point<int> (1050, 600)); // now seen here too

        // Left without save(), so it is the destructor's write that next reads: animations off,
        // with the child's two settings still there.
        p.setAnimationsEnabled (false);
    }

    VorlaneAudioProcessor next;
    EXPECT_FALSE (next.areAnimationsEnabled());
    EXPECT_TRUE (next.arePreciseControlsChosen());
    EXPECT_EQ (VorlaneAudioProcessorEditor::storedSize (next.getPreferences()), juce::Point<int> (1050, 600));
}

TEST_F (Preferences, SavesOfTwoProcessesAtOnceLoseNothing)
{
    // Started before the loop below so that the two runs can overlap. How far they do is up to the
    // scheduler, and the result must not depend on it.
    auto other = startAnotherProcess ("SavesFortyKeysOneAtATime");
    {
        auto preferences = vorlane::preferences::open();
        for (int i = 0; i < 40; ++i)
        {
            preferences->setValue ("this_" + juce::String (i), i);
            ASSERT_TRUE (preferences->save());
        }

        // A key removed here goes; the other process's keys stay.
        preferences->removeValue ("this_0");
        ASSERT_TRUE (preferences->save());
    }
    // The child has to be finished before the file is opened again, or its last keys might not be
    // there yet.
    finish (*other);

    const auto after = vorlane::preferences::open();
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ (after->containsKey ("this_" + juce::String (i)), i != 0) << i;
        // The fallback is -1 because the child stores 0 for other_0; with a fallback of 0 a lost
        // key would look like a stored one.
        EXPECT_EQ (after->getIntValue ("other_" + juce::String (i), -1), i) << i;
    }
}

} // namespace
