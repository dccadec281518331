// Knob and button Alt-click menus, the requests they send to the mapping
// engine, and map files.
#include "PluginProcessor.h"
#include "WidgetTestSupport.h"
#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/HlvnButton.h"
#include "hlvnlib/HlvnKnob.h"
#include "editor/EditorStyle.h"

using vorlane::VorlaneAudioProcessor;
using namespace vorlane::test;

namespace
{

// One controller event on channel 1 at sample 0, in a buffer of its own as a processing block
// would deliver it.
juce::MidiBuffer controlChange (int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    return midi;
}

/** The controller bound to a parameter in a mapper, -2 when unbound. */
int boundController (const hlvnlib::CCMapper& mapper, const juce::String& paramID)
{
    // Reads the binding from the mapper's XML, where a binding is a child element named after the
    // parameter, with the controller number in "cc". A null document and a missing child both give
    // -2, which cannot be mistaken for a controller number.
    const auto xml = mapper.createXml();
    const auto* entry = xml != nullptr ? xml->getChildByName (paramID) : nullptr;
    return entry != nullptr ? entry->getIntAttribute ("cc") : -2;
}

/** A processor, the look, and a cutoff knob attached to its parameter. */
struct KnobFixture : ::testing::Test
{
    // Members are built in this order and destroyed in reverse. The processor comes first because
    // the parameter reference, the attachment and the manager all refer to objects it owns.
    VorlaneAudioProcessor processor;
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    std::unique_ptr<hlvnlib::HlvnKnob> knob = hlvnlib::makeKnob (look.palette.mint);
    juce::RangedAudioParameter& cutoff = *processor.getTreeState().getParameter ("filter_cutoff");
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    hlvnlib::CCMapperUIManager manager { processor.getCCMapper() };

    void SetUp() override
    {
        knob->setLookAndFeel (&look);
        knob->setBounds (0, 0, 46, 46);
        attachment = std::make_unique<juce::SliderParameterAttachment> (cutoff, *knob, &processor.getUndoManager());
        // Starts from a normalised 0.2, which leaves room above for the drag test to expect a rise
        // of more than 0.3. The messages are pumped so that pending updates settle before a test
        // reads its starting values.
        cutoff.setValueNotifyingHost (0.2f);
        pumpMessages (20);
    }

    void TearDown() override
    {
        // The attachment is registered with both the knob and the parameter, so it goes first,
        // while both still exist.
        attachment.reset();
        knob->setLookAndFeel (nullptr);
    }

    // Both steps are needed for a request to reach the mapper: the id makes an Alt-click open the
    // menu, and the listener carries the choice to the manager. Tests that skip this call get a
    // knob that is not mappable.
    void makeMappable()
    {
        knob->paramID = "filter_cutoff";
        knob->addChangeListener (&manager);
    }

    /** Alt-clicks the knob, answers its menu (if any) with the given item, and
        lets the notification arrive. Returns whether a menu appeared. */
    bool altClickChoosing (int item)
    {
        // Has to exist before the press so that it is ready when the menu opens. Item 0 is JUCE's
        // result for a menu dismissed without a choice.
        MenuResponder responder (item);
        knob->mouseDown (mouseDownEvent (*knob, altClick));
        pumpMessages();
        return responder.menuAppeared;
    }
};

} // namespace

TEST_F (KnobFixture, UnattachedKnobSpansZeroToOneInThousandths)
{
    // A separate knob, because the attachment has given the fixture's knob the range of the cutoff
    // parameter.
    auto plain = hlvnlib::makeKnob (look.palette.mint);
    EXPECT_EQ (plain->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (plain->getMinimum(), 0.0);
    EXPECT_EQ (plain->getMaximum(), 1.0);
    plain->setValue (0.12345);
    // With steps of 0.001, 0.12345 lies at step 123.45 and snaps to step 123, which is 0.123.
    EXPECT_DOUBLE_EQ (plain->getValue(), 0.123);
    EXPECT_EQ (plain->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (plain->getWantsKeyboardFocus());
    EXPECT_NE (plain->getCachedComponentImage(), nullptr);
}

TEST_F (KnobFixture, AltClickWithIdOpensTheMenuWithoutMovingOrDragging)
{
    makeMappable();
    const auto before = knob->getValue();
    const auto parameterBefore = cutoff.getValue();

    EXPECT_TRUE (altClickChoosing (0));
    EXPECT_EQ (knob->getValue(), before);
    EXPECT_EQ (cutoff.getValue(), parameterBefore);

    // The Alt-press did not start a drag either.
    auto drag = mouseDownEvent (*knob, altClick).withNewPosition (juce::Point<float> (23.0f, -100.0f));
    // The position is far above the 46-pixel knob, so had the Alt-press begun a drag, the value
    // would have risen clearly.
    knob->mouseDrag (drag);
    knob->mouseUp (drag);
    EXPECT_EQ (knob->getValue(), before);

    // A right-press is an ordinary drag: no menu, and dragging up raises the value.
    const juce::ModifierKeys rightClick { juce::ModifierKeys::rightButtonModifier };
    MenuResponder responder (0);
    knob->mouseDown (mouseDownEvent (*knob, rightClick));
    // y = -77 is 100 pixels above the knob's centre at y = 23. From the starting 0.2 the parameter
    // has to pass 0.5.
    auto rightDrag = mouseDownEvent (*knob, rightClick).withNewPosition (juce::Point<float> (23.0f, -77.0f));
    knob->mouseDrag (rightDrag);
    knob->mouseUp (rightDrag);
    pumpMessages();
    EXPECT_FALSE (responder.menuAppeared);
    EXPECT_GT (cutoff.getValue(), parameterBefore + 0.3f);
}

TEST_F (KnobFixture, AltClickWithoutIdIsASliderClickThatReturnsToTheDefault)
{
    // Item 1 is offered but no menu opens to take it. JUCE's slider handles an Alt-press as a
    // reset to its double-click value, which the attachment sets to the parameter's default.
    EXPECT_FALSE (altClickChoosing (1));
    EXPECT_FLOAT_EQ (cutoff.getValue(), cutoff.getDefaultValue());
    EXPECT_EQ (boundController (processor.getCCMapper(), "filter_cutoff"), -2);
}

TEST_F (KnobFixture, MenuRequestsReachTheMappingEngine)
{
    makeMappable();
    auto& mapper = processor.getCCMapper();
    // Assigning uses a controller the mapper has already received, so this event must come before
    // the menu. Nothing is bound yet.
    mapper.processMidi (controlChange (74, 10), processor.getTreeState());

    EXPECT_TRUE (altClickChoosing (hlvnlib::MIDITarget::assignItem));
    EXPECT_EQ (boundController (mapper, "filter_cutoff"), 74);
    // The request flag must be lowered once served, or the next notification would assign again.
    EXPECT_FALSE (knob->assignRequested);

    // Turning the controller now moves the knob's parameter.
    mapper.processMidi (controlChange (74, 127), processor.getTreeState());
    // Controller value 127 is the top of the MIDI range and maps to the normalised maximum, 1.0.
    EXPECT_FLOAT_EQ (cutoff.getValue(), 1.0f);

    EXPECT_TRUE (altClickChoosing (hlvnlib::MIDITarget::clearItem));
    EXPECT_EQ (boundController (mapper, "filter_cutoff"), -2);
    EXPECT_FALSE (knob->clearRequested);

    // Dismissing the menu changes nothing.
    mapper.processMidi (controlChange (20, 1), processor.getTreeState());
    // Controller 20 has just arrived, so a dismissal mistaken for an assignment would show as 20
    // here instead of -2.
    EXPECT_TRUE (altClickChoosing (0));
    EXPECT_EQ (boundController (mapper, "filter_cutoff"), -2);
}

TEST_F (KnobFixture, ButtonClickTogglesAltClickOpensTheMenuInstead)
{
    // The button sits in a real window and gets its clicks from the window.
    hlvnlib::HlvnButton button;
    button.setClickingTogglesState (true);
    button.setBounds (0, 0, 155, 12);
    button.paramID = "filter_post";
    button.addChangeListener (&manager);
    button.addToDesktop (0);
    button.setVisible (true);
    auto* peer = button.getPeer();
    // The clicks are sent through the window's peer, so the test cannot go on without one.
    ASSERT_NE (peer, nullptr);

    const auto click = [&] (juce::ModifierKeys mods) {
        // The framework takes keyboard modifiers from its global state.
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
        const juce::Point<float> pos (20.0f, 6.0f);
        const auto time = juce::Time::currentTimeMillis();
        // The press carries the mouse button flag and the release 20 ms later does not; that
        // change is what the framework reads as button down, then button up.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods.withoutMouseButtons(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 20);
        pumpMessages();
        // The modifier state is global, so a leftover Alt would affect later clicks and other
        // tests.
        juce::ModifierKeys::currentModifiers = {};
    };

    click (plainClick);
    EXPECT_TRUE (button.getToggleState());

    processor.getCCMapper().processMidi (controlChange (64, 0), processor.getTreeState());
    MenuResponder responder (hlvnlib::MIDITarget::assignItem);
    click (altClick);
    EXPECT_TRUE (responder.menuAppeared);
    // Still on from the first click: the Alt-click went to the menu and did not toggle the button
    // as well.
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (boundController (processor.getCCMapper(), "filter_post"), 64);

    // A plain click after the menu still toggles, so the Alt-click left the button in no stuck
    // state.
    click (plainClick);
    EXPECT_FALSE (button.getToggleState());
    button.removeFromDesktop();
}

TEST_F (KnobFixture, PendingAssignIsHandledBeforeClearOnePerNotification)
{
    auto& mapper = processor.getCCMapper();
    mapper.processMidi (controlChange (7, 0), processor.getTreeState());
    makeMappable();
    knob->assignRequested = knob->clearRequested = true;

    // The callback is called directly instead of through the message loop, so each call is exactly
    // one notification. The first binds controller 7 and leaves the clear pending; the second
    // removes that binding.
    manager.changeListenerCallback (knob.get());
    EXPECT_EQ (boundController (mapper, "filter_cutoff"), 7);
    EXPECT_TRUE (knob->clearRequested);

    manager.changeListenerCallback (knob.get());
    EXPECT_EQ (boundController (mapper, "filter_cutoff"), -2);
    EXPECT_FALSE (knob->clearRequested);
}

namespace
{

// The root name is the mapper's own name, "Vorlane", followed by "_MIDI_MAP"; a mapper built with
// that name accepts this document.
std::unique_ptr<juce::XmlElement> mapWithTwoBindings()
{
    auto xml = std::make_unique<juce::XmlElement> ("Vorlane_MIDI_MAP");
    xml->createNewChildElement ("filter_cutoff")->setAttribute ("cc", 74);
    xml->createNewChildElement ("dry_wet")->setAttribute ("cc", 1);
    return xml;
}

struct MapFiles : ::testing::Test
{
    juce::TemporaryFile temp { ".mpcc" };
    // Refers to the file held by temp, so temp has to stay declared above it. TemporaryFile
    // deletes the file when the fixture ends.
    const juce::File& file = temp.getFile();
};

} // namespace

TEST_F (MapFiles, SavedMapLoadsIntoAnotherMapperWithBothBindings)
{
    hlvnlib::CCMapper source ("Vorlane"), target ("Vorlane");
    ASSERT_TRUE (source.loadMap (*mapWithTwoBindings()));

    ASSERT_TRUE (hlvnlib::saveMapToFile (source, file));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));

    EXPECT_TRUE (hlvnlib::loadMapFromFile (target, file));
    EXPECT_EQ (boundController (target, "filter_cutoff"), 74);
    EXPECT_EQ (boundController (target, "dry_wet"), 1);
    // The false argument makes the order of attributes count in the comparison as well.
    EXPECT_TRUE (target.createXml()->isEquivalentTo (source.createXml().get(), false));
}

TEST_F (MapFiles, FilesThatAreNotMapsAreRefusedAndKeepTheMap)
{
    // Well-formed XML that even names a mapped parameter, but its root is "Vorlane" and not the
    // map's root, so it tests more than the parser.
    juce::XmlElement preset ("Vorlane");
    auto* param = preset.createNewChildElement ("PARAM");
    param->setAttribute ("id", "filter_cutoff");
    param->setAttribute ("value", 1000.0);

    const struct
    {
        const char* name;
        std::function<void()> write;
    } cases[] {
        { "preset document", [&] { preset.writeTo (file); } },
        { "not XML", [&] { file.replaceWithText ("filter_cutoff = 74"); } },
        { "empty file", [&] { file.replaceWithText ({}); } },
        { "missing file", [&] { file.deleteFile(); } },
    };

    for (const auto& c : cases)
    {
        // The cases share one file: each write replaces or deletes what the previous case left.
        SCOPED_TRACE (c.name);
        hlvnlib::CCMapper mapper ("Vorlane");
        // The bindings are loaded before the bad file is read, so a load that cleared the mapper
        // before rejecting the file would fail the comparison below.
        mapper.loadMap (*mapWithTwoBindings());
        c.write();

        EXPECT_FALSE (hlvnlib::loadMapFromFile (mapper, file));
        EXPECT_TRUE (mapper.createXml()->isEquivalentTo (mapWithTwoBindings().get(), false));
    }
}
