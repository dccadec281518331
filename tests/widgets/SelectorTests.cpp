// The LFO wave and mode selectors, their parameter writes, and the routing
// and logo displays.
#include "PluginProcessor.h"
#include "WidgetTestSupport.h"
#include "hlvnlib/LogoComponent.h"
#include "widgets/LFOModeSelector.h"
#include "widgets/LFOWaveSelector.h"
#include "widgets/ParameterLink.h"
#include "widgets/RoutingSchema.h"
#include "editor/EditorStyle.h"

using vorlane::VorlaneAudioProcessor;
using namespace vorlane::test;

namespace
{

// The wave test passes lfoColour in and expects it back in the selected cell, with unselected in
// the other six. LFOModeSelector is given no colour, so its test also pins the one it draws with
// by itself.
const juce::Colour lfoColour (0xffccb51f);
const juce::Colour unselected (0xff272727);

/** Logs value writes and gestures of some parameters, in order, as "id=value",
    "id:begin" and "id:end". */
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    // Not owned. The parameters must outlive the log, because the destructor still calls into
    // them.
    std::vector<juce::RangedAudioParameter*> watched;
    std::vector<std::string> events;

    // Writes made before this point are not logged, so a test sets its starting values first and
    // creates the log last.
    ParameterLog (std::initializer_list<juce::RangedAudioParameter*> params) : watched (params)
    {
        for (auto* p : watched)
            p->addListener (this);
    }

    // The tests build a fresh log per case on the same parameters; without this they would go on
    // calling a destroyed listener.
    ~ParameterLog() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    // The listener callbacks carry only a parameter index, so the ID is searched among the watched
    // ones; an index that is not there gives "?".
    juce::String idOf (int index) const
    {
        for (auto* p : watched)
            if (p->getParameterIndex() == index)
                return p->getParameterID();
        return "?";
    }

    // The value is the normalised one, fixed to two decimals so it compares as text: 0.5 is logged
    // as "lfo_wave=0.50".
    void parameterValueChanged (int index, float value) override
    {
        events.push_back ((idOf (index) + "=" + juce::String (value, 2)).toStdString());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((idOf (index) + (starting ? ":begin" : ":end")).toStdString());
    }
};

struct Selectors : ::testing::Test
{
    // Declared first, so it exists before the references below are bound and is destroyed after
    // the look.
    VorlaneAudioProcessor processor;
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    // The IDs must exist in the processor's tree, since getParameter returns null for one it does
    // not know.
    juce::RangedAudioParameter& wave = *processor.getTreeState().getParameter ("lfo_wave");
    juce::RangedAudioParameter& sync = *processor.getTreeState().getParameter ("lfo_sync");
    juce::RangedAudioParameter& osc = *processor.getTreeState().getParameter ("lfo_high_rate_mode");

    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    // TearDown runs before the fixture's members are destroyed, so the default look is dropped
    // while the object still exists.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    void setWave (int index) { wave.setValueNotifyingHost (wave.convertTo0to1 ((float) index)); }
    // Rounding absorbs the small float error of the trip through the normalised value.
    int waveIndex() const { return juce::roundToInt (wave.convertFrom0to1 (wave.getValue())); }

    /** Clicks whatever takes the mouse at a point of a component. */
    static void clickAt (juce::Component& c, juce::Point<int> p)
    {
        // getComponentAt finds nothing in an invisible component, and a new component starts
        // invisible.
        c.setVisible (true);
        auto* target = dynamic_cast<juce::Button*> (c.getComponentAt (p));
        // Null means either no component at the point or one that is not a button. The assertion
        // leaves only this helper; the calling test carries on to its own checks.
        ASSERT_NE (target, nullptr);
        // triggerClick only posts a message. The click happens while the loop is pumped, so
        // checking straight after it would see the old state.
        target->triggerClick();
        pumpMessages (20);
    }
};

} // namespace

TEST_F (Selectors, WaveIconsClickToTheirWaveAndHighlightIt)
{
    setWave (0);
    vorlane::LFOWaveSelector selector (&wave, lfoColour);
    selector.setBounds (0, 0, 700, 61); // cells of 100 x 60, a line below

    // Starting from wave 0, this order visits all seven cells and changes the wave at each click,
    // so no check can pass on a leftover value.
    for (int i : { 3, 6, 0, 4, 1, 5, 2 })
    {
        SCOPED_TRACE (i);
        clickAt (selector, { i * 100 + 50, 30 });
        EXPECT_EQ (waveIndex(), i);
        // Read without refresh(): a click has to move the selection itself as well as write the
        // parameter.
        EXPECT_EQ (selector.getSelected(), i);

        const auto image = renderComponent (selector);
        for (int cell = 0; cell < 7; ++cell)
        {
            // Stops at y = 59, so the LFO-coloured line at y = 60 is not counted as a stroke in an
            // unselected cell.
            const juce::Rectangle<int> area (cell * 100, 0, 100, 60);
            const auto strokesIn = [&] (juce::Colour colour) {
                // Only opaque pixels count, which leaves out the translucent band and the soft
                // edges of the strokes.
                return countPixels (image, area, [&] (juce::Colour c) { return c.getAlpha() == 255 && isNear (c, colour, 2); });
            };
            const auto expected = cell == i ? lfoColour : unselected;
            const auto other = cell == i ? unselected : lfoColour;
            EXPECT_GT (strokesIn (expected), 100) << "cell " << cell;
            EXPECT_EQ (strokesIn (other), 0) << "cell " << cell;
            EXPECT_EQ (strokesIn (juce::Colours::white), 0) << "cell " << cell;
        }

        // The faint band and the opaque line below it.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0x33);
        EXPECT_EQ (image.getPixelAt (2, 60), lfoColour);
    }
}

TEST_F (Selectors, WaveFollowsTheParameterOnlyOnRefresh)
{
    setWave (2);
    vorlane::LFOWaveSelector selector (&wave, lfoColour);
    EXPECT_EQ (selector.getSelected(), 2);

    setWave (5);
    // No messages are pumped after the write, so this shows that the write alone does not move the
    // selection.
    EXPECT_EQ (selector.getSelected(), 2);
    selector.refresh();
    EXPECT_EQ (selector.getSelected(), 5);
}

TEST_F (Selectors, ModeClicksWriteTheSwitchesInOrderEachAsOneGesture)
{
    struct Case
    {
        const char* name;
        bool syncOn, oscOn;
        int clickRow;
        std::vector<std::string> events;
        int mode;
    };

    // clickRow 0, 1 and 2 are FREE, SYNC and OSC. In the first case OSC is already off, yet a
    // write of 0.00 is expected: both switches are written whatever they held, lfo_sync first.
    const std::vector<Case> cases {
        { "FREE from SYNC", true, false, 0,
          { "lfo_sync:begin", "lfo_sync=0.00", "lfo_sync:end",
            "lfo_high_rate_mode:begin", "lfo_high_rate_mode=0.00", "lfo_high_rate_mode:end" }, 0 },
        { "SYNC while OSC", false, true, 1,
          { "lfo_sync:begin", "lfo_sync=1.00", "lfo_sync:end",
            "lfo_high_rate_mode:begin", "lfo_high_rate_mode=0.00", "lfo_high_rate_mode:end" }, 1 },
        { "OSC leaves sync alone", true, false, 2,
          { "lfo_high_rate_mode:begin", "lfo_high_rate_mode=1.00", "lfo_high_rate_mode:end" }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the selector and the log exist, so the selector starts from this state and
        // the log holds only what the click causes.
        sync.setValueNotifyingHost (c.syncOn ? 1.0f : 0.0f);
        osc.setValueNotifyingHost (c.oscOn ? 1.0f : 0.0f);

        vorlane::LFOModeSelector selector (processor);
        selector.setBounds (0, 0, 64, 46); // rows of 15

        ParameterLog log { &sync, &osc };
        clickAt (selector, { 30, c.clickRow * 15 + 7 });

        EXPECT_EQ (log.events, c.events);
        EXPECT_EQ (selector.getMode(), c.mode);
    }

    // Leaving OSC from outside shows SYNC again: OSC kept lfo_sync on.
    vorlane::LFOModeSelector selector (processor);
    // Relies on the last case above, which left both switches on in the shared processor.
    // Reordering the cases would break this part.
    EXPECT_EQ (selector.getMode(), vorlane::LFOModeSelector::osc);
    osc.setValueNotifyingHost (0.0f);
    EXPECT_EQ (selector.getMode(), vorlane::LFOModeSelector::osc);
    selector.refresh();
    EXPECT_EQ (selector.getMode(), vorlane::LFOModeSelector::sync);
}

TEST_F (Selectors, ModeShowsOscWhenBothSwitchesAreOn)
{
    sync.setValueNotifyingHost (1.0f);
    osc.setValueNotifyingHost (1.0f);
    vorlane::LFOModeSelector selector (processor);
    selector.setBounds (0, 0, 64, 46);
    EXPECT_EQ (selector.getMode(), vorlane::LFOModeSelector::osc);

    // Only the OSC word is drawn in the LFO colour; the line runs down the right edge.
    const auto image = renderComponent (selector);
    const auto yellowIn = [&] (int row) {
        // The area is 60 wide, not 64, to keep the coloured line at x = 63 out of every row's
        // count.
        return countPixels (image, { 0, row * 15, 60, 15 }, [] (juce::Colour c) { return c.getAlpha() == 255 && isNear (c, lfoColour, 2); });
    };
    EXPECT_EQ (yellowIn (0), 0);
    EXPECT_EQ (yellowIn (1), 0);
    EXPECT_GT (yellowIn (2), 10);
    EXPECT_EQ (image.getPixelAt (63, 20), lfoColour);
    EXPECT_EQ (image.getPixelAt (10, 45).getAlpha(), 0); // below the last row
}

TEST (ParameterLink, GesturesAroundWritesExceptInAbletonLive)
{
    VorlaneAudioProcessor processor;
    auto& wave = *processor.getTreeState().getParameter ("lfo_wave");
    EXPECT_FALSE (vorlane::hostIsAbletonLive()); // this test program is not Live

    for (const bool live : { false, true })
    {
        SCOPED_TRACE (live ? "Live" : "other host");
        // The second argument states whether the host is Live, so both behaviours can be tested in
        // one program. The second pass writes the same 0.5 again and still expects an event.
        vorlane::ParameterLink link (&wave, live);
        ParameterLog log { &wave };
        link.setNormalised (0.5f);

        const std::vector<std::string> expected = live ? std::vector<std::string> { "lfo_wave=0.50" }
                                                        : std::vector<std::string> { "lfo_wave:begin", "lfo_wave=0.50", "lfo_wave:end" };
        EXPECT_EQ (log.events, expected);
    }

    // Without a parameter the link does nothing and reads 0.
    vorlane::ParameterLink missing (nullptr);
    missing.setNormalised (1.0f);
    EXPECT_EQ (missing.getNormalised(), 0.0f);
    EXPECT_EQ (missing.range.end, 1.0f);
}

TEST (RoutingSchema, ShowsTheChosenOrderCentredAndRepaintsOnlyOnChange)
{
    vorlane::RoutingSchema schema;
    // At 20 high the strip is 8.9 * 20 = 178 wide and starts at (400 - 178) / 2 = 111, so it ends
    // at 289 and the outer 100 pixels on each side stay clear.
    schema.setBounds (0, 0, 400, 20); // much wider than the strip's 8.9 : 1

    const auto pre = renderComponent (schema);
    // The strip is about 178 wide, centred: empty on both sides.
    EXPECT_EQ (countPixels (pre, { 0, 0, 100, 20 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    EXPECT_EQ (countPixels (pre, { 300, 0, 100, 20 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    // Filter first: the first glyph is mint.
    const auto mintLeft = countPixels (pre, { 100, 0, 50, 20 }, [] (juce::Colour c) { return c.getAlpha() > 200 && isNear (c, juce::Colour (0xff4bc89a), 4); });
    EXPECT_GT (mintLeft, 5);

    schema.setShowPost (true);
    EXPECT_TRUE (schema.isShowingPost());
    const auto post = renderComponent (schema);
    EXPECT_EQ (countPixels (post, { 100, 0, 50, 20 }, [] (juce::Colour c) { return c.getAlpha() > 200 && isNear (c, juce::Colour (0xff4bc89a), 4); }), 0);
    EXPECT_GT (countDifferentPixels (pre, post), 100);

    // Setting the same routing again asks for no repaint.
    struct RepaintCounter : juce::CachedComponentImage
    {
        // Points to a counter outside, because the component owns this object and deletes it.
        int* count;
        explicit RepaintCounter (int* c) : count (c) {}
        void paint (juce::Graphics&) override {}
        // Returning false ends the repaint request here, after it has been counted.
        bool invalidateAll() override { ++*count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++*count; return false; }
        void releaseResources() override {}
    };

    int repaints = 0;
    schema.setVisible (true);
    // Installing the image asks for a repaint itself, hence the reset to 0 on the next line. The
    // component must be visible by now, or repaint() would not reach the image.
    schema.setCachedComponentImage (new RepaintCounter (&repaints));
    repaints = 0;
    schema.setShowPost (true);
    EXPECT_EQ (repaints, 0);
    schema.setShowPost (false);
    EXPECT_EQ (repaints, 1);
    schema.setShowPost (false);
    EXPECT_EQ (repaints, 1);
    // Deletes the counter object while repaints still exists; schema, declared earlier, is
    // destroyed after that variable.
    schema.setCachedComponentImage (nullptr);
}

TEST (LogoComponent, KeepsTheDrawingsProportionsCentred)
{
    hlvnlib::LogoComponent logo (BinaryData::Vorlane_Logo_svg, (size_t) BinaryData::Vorlane_Logo_svgSize);
    EXPECT_FALSE (logo.isOpaque());
    ASSERT_NE (logo.drawable, nullptr);
    // replaceColour returns true only if it found the colour, so this also checks that the artwork
    // contains black. The grey then identifies the logo's pixels below.
    EXPECT_TRUE (logo.drawable->replaceColour (juce::Colours::black, juce::Colour (0xff808080)));

    // A tall box: the 3 : 1 logo is 120 x 40 in its middle.
    logo.setBounds (0, 0, 120, 200);
    const auto image = renderComponent (logo);
    const auto painted = [] (juce::Colour c) { return c.getAlpha() > 0; };
    // The logo spans y = 80 to 119. Both empty checks stop two pixels short of it, leaving room
    // for soft edges.
    EXPECT_EQ (countPixels (image, { 0, 0, 120, 78 }, painted), 0);
    EXPECT_EQ (countPixels (image, { 0, 122, 120, 78 }, painted), 0);
    EXPECT_GT (countPixels (image, { 0, 80, 120, 40 }, [] (juce::Colour c) { return c.getAlpha() == 255 && isNear (c, juce::Colour (0xff808080), 2); }), 200);
}
