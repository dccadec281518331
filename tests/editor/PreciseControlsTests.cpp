// The precise controls: the switch, the keyboard's way through the editor,
// key steps, fine drag and wheel, typed values, readouts and what screen
// readers are told. Events reach the editor through its window's peer, as
// the window system delivers them.
#include <gtest/gtest.h>

#include "PluginEditor.h"
#include "Preferences.h"
#include "PresetLibrary.h"
#include "editor/EditorSize.h"
#include "PrivateHome.h"
#include "TestHelpers.h"

using vorlane::VorlaneAudioProcessor;
using vorlane::VorlaneAudioProcessorEditor;
using vorlane::test::setPlain;

namespace
{

/** Counts the change gestures the host is told of. */
struct GestureCounter : juce::AudioProcessorListener
{
    // The counts run on for the whole test, so tests with several parts compare differences. Equal
    // numbers mean that no gesture was left open.
    int begun = 0, ended = 0;
    // This and the next callback are pure virtual in the base class and must exist; value changes
    // are not counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};

/** An open editor at base size in a real window, precise controls on. */
class PreciseControls : public ::testing::Test
{
protected:
    // The precise mode is chosen before the editor is created, so that it opens with the mode in
    // effect. The peer exists only once the editor is on the desktop, and the window is brought to
    // the front with focus because key presses go to the focused component.
    void SetUp() override
    {
        vorlane::preferences::getPreferencesFile().deleteFile();
        vorlane::test::withoutFactoryBank (vorlane::preferences::getPreferencesFile().getParentDirectory().getParentDirectory());
        processor = std::make_unique<VorlaneAudioProcessor>();
        processor->prepareToPlay (48000.0, 512);
        processor->setPreciseControlsChosen (true);
        processor->addListener (&gestures);
        editor.reset (dynamic_cast<VorlaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);
        editor->toFront (true);
        peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    // Runs even after an ASSERT in SetUp(), hence the check for a missing editor. The modifiers
    // are shared by the whole process, and a key still held would leak into the next test. The
    // listener is removed while the processor still exists.
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor->removeListener (&gestures);
        processor.reset();
        vorlane::preferences::getPreferencesFile().deleteFile();
    }

    vorlane::MainComponent& canvas() { return editor->getMainComponent(); }
    juce::RangedAudioParameter& parameter (const char* id) { return *processor->getTreeState().getParameter (id); }
    // Converts the stored 0 to 1 back into the parameter's own units, the same units setPlain()
    // takes.
    float plain (const char* id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }
    // Runs the message loop for a moment, since nothing posted is delivered while the test body
    // holds the message thread.
    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void press (const juce::KeyPress& key)
    {
        // Enters at the window, not at a control, so focus and key routing are tested along with
        // the control's own handling.
        peer->handleKeyPress (key);
        pump (10); // buttons click asynchronously
    }

    juce::Point<float> centreOf (juce::Component& c)
    {
        // The editor itself is the window's content, so its coordinates are also the peer's.
        return editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
    }

    /** A mouse event as the window system reports it: the keys held are the
        process's current modifiers, the buttons come with the event. */
    void mouse (juce::Point<float> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        // The clock is the test's own and advances 20 ms per event, so timestamps rise evenly
        // however fast the test runs.
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    /** Presses on a component, moves up by dy pixels and lets go, holding the modifiers. */
    void drag (juce::Component& c, float dy, juce::ModifierKeys held)
    {
        // Starts with a move without a button, so the knob is hovered before it is pressed. Four
        // equal moves follow, 5, 10, 15 and 20 pixels for a dy of 20, and the release happens
        // where the last one ended, adding no travel. Up is negative y.
        const auto from = centreOf (c);
        const auto down = held.withFlags (juce::ModifierKeys::leftButtonModifier);
        mouse (from, held);
        mouse (from, down);
        for (int i = 1; i <= 4; ++i)
            mouse (from - juce::Point<float> (0.0f, dy * (float) i / 4.0f), down);
        mouse (from - juce::Point<float> (0.0f, dy), held);
        pump();
    }

    void wheel (juce::Component& c, float deltaY, juce::ModifierKeys held)
    {
        // The wheel call has no argument for modifiers, so they are set for the process and
        // cleared again right after the event.
        juce::ModifierKeys::currentModifiers = held;
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        time += 20;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, centreOf (c), time, details);
        juce::ModifierKeys::currentModifiers = {};
        pump();
    }

    /** The focused control's accessible title. */
    static juce::String focusedTitle()
    {
        // Nothing focused gives a readable word, so a failed comparison of the visited titles
        // shows where focus was lost.
        auto* c = juce::Component::getCurrentlyFocusedComponent();
        return c != nullptr ? c->getTitle() : juce::String ("(none)");
    }

    std::unique_ptr<VorlaneAudioProcessor> processor;
    std::unique_ptr<VorlaneAudioProcessorEditor> editor;
    // Not owned: the peer belongs to the editor's place on the desktop and is gone when the editor
    // is.
    juce::ComponentPeer* peer = nullptr;
    // Registered with the processor by address, so it has to be unregistered before this fixture
    // goes away.
    GestureCounter gestures;
    juce::int64 time = juce::Time::currentTimeMillis();
};

const juce::KeyPress tab (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress enter (juce::KeyPress::returnKey);
const juce::KeyPress escape (juce::KeyPress::escapeKey);
const juce::ModifierKeys none;
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
// Ctrl on Windows and Linux, Cmd on macOS.
const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);

TEST_F (PreciseControls, SwitchIsOffByDefaultStoredAndHeldOnByAScreenReader)
{
    // Off in a fresh preferences file; then no control takes the keyboard.
    processor->setPreciseControlsChosen (false);
    // The setter changes the processor's choice; this has the open canvas take it up.
    canvas().applyPreciseMode();
    // Without any preferences to read from, the answer is off.
    EXPECT_FALSE (vorlane::preferences::readPreciseControls (nullptr));
    for (auto* c : canvas().getControlsInSignalOrder())
        EXPECT_FALSE (c->getWantsKeyboardFocus()) << c->getTitle();
    press (tab);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    // Builds the menu anew on each call, so the text, tick and enabled state are current. An item
    // that is not found gives an empty string, written as juce::String() so that both returns have
    // one type.
    const auto item = [this]
    {
        auto menu = canvas().getConfigMenu().fill();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == vorlane::ConfigMenu::preciseControlsItem)
                return it.getItem().text + (it.getItem().isTicked ? " ticked" : "") + (it.getItem().isEnabled ? "" : " disabled");
        return juce::String();
    };
    EXPECT_EQ (item(), "PRECISE CONTROLS");

    // Chosen from the menu: ticked, stored for every instance, and in effect.
    canvas().getConfigMenu().handleResult (vorlane::ConfigMenu::preciseControlsItem);
    EXPECT_EQ (item(), "PRECISE CONTROLS ticked");
    EXPECT_TRUE (processor->getPreferences()->getBoolValue (vorlane::preferences::preciseControlsKey, false));
    // A second instance reads the choice from what was stored, with no link to the first one.
    EXPECT_TRUE (VorlaneAudioProcessor().arePreciseControlsChosen());
    for (auto* c : canvas().getControlsInSignalOrder())
        EXPECT_TRUE (c->getWantsKeyboardFocus()) << c->getTitle();

    // A screen reader holds it on whatever was chosen, and lets it go when it stops.
    bool screenReader = true;
    processor->setPreciseControlsChosen (false);
    // The test for a screen reader is passed in as a function, so flipping the local flag stands
    // for a reader starting or stopping.
    vorlane::PreciseMode mode (*processor, [&] { return screenReader; });
    EXPECT_TRUE (mode.isOn());
    EXPECT_TRUE (mode.isForcedByScreenReader());
    screenReader = false;
    // True here means that the state has changed since it was last looked at. With the reader
    // gone, the stored choice, off, decides again.
    EXPECT_TRUE (mode.checkScreenReader());
    EXPECT_FALSE (mode.isOn());
}

TEST_F (PreciseControls, TabVisitsEveryControlInSignalOrder)
{
    // 32 stops with the default settings. Of the LFO's rate knobs only the free one is listed,
    // since the other two are hidden, while each cell of the mode and wave selectors is a stop of
    // its own.
    const juce::StringArray pre { "Filter Active", "Cutoff", "Resonance", "LPF Gain", "HPF Gain", "BPF Gain", "NOTCH Gain",
                                  "Cutoff Mod Depth", "FREE", "SYNC", "OSC", "LFO Rate",
                                  "SINE", "SQUARE", "SAW UP", "SAW DOWN", "TRIANGLE", "RANDOM", "SMOOTH RANDOM",
                                  "Distortion Active", "Drive", "Shape", "Feedback", "Out Gain", "Dry/Wet",
                                  "Filter Pre/Post", "Previous preset", "Preset: INIT", "Next preset", "Randomise",
                                  "Save preset", "Settings" };

    juce::StringArray visited;
    for (int i = 0; i < pre.size(); ++i)
    {
        press (tab);
        visited.add (focusedTitle());
    }
    EXPECT_EQ (visited.joinIntoString ("|"), pre.joinIntoString ("|"));
    press (tab); // round to the first
    EXPECT_EQ (focusedTitle(), pre[0]);

    // Focus is on the first control again, so the first step back lands on the last one,
    // "Settings", and the titles come out in exactly reversed order.
    juce::StringArray backwards;
    for (int i = 0; i < pre.size(); ++i)
    {
        press (shiftTab);
        backwards.add (focusedTitle());
    }
    juce::StringArray expectedBackwards;
    for (int i = pre.size() - 1; i >= 0; --i)
        expectedBackwards.add (pre[i]);
    EXPECT_EQ (backwards.joinIntoString ("|"), expectedBackwards.joinIntoString ("|"));

    // With the filter after the distortion the distortion comes first, and
    // the LFO's visible rate knob is the one visited.
    setPlain (*processor, "filter_post", 1.0f);
    setPlain (*processor, "lfo_sync", 1.0f);
    // Lets the canvas settle after the two changes before focus is moved.
    pump();
    // The routing button is followed by previous, name, next, randomise, save and settings, which
    // takes six Tabs. The seventh wraps round to the first control in the new order.
    canvas().getRoutingButton().grabKeyboardFocus();
    press (tab); press (tab); press (tab); press (tab); press (tab); press (tab); // bar buttons and gear
    press (tab);
    EXPECT_EQ (focusedTitle(), "Distortion Active");
    // Three stops finish the distortion, eight run from "Filter Active" to "Cutoff Mod Depth",
    // three are the mode cells, and the fifteenth is the visible rate knob.
    for (int i = 0; i < 15; ++i)
        press (tab);
    EXPECT_EQ (focusedTitle(), "LFO Synced Rate");

    // Space and Enter press buttons: the power switch toggles.
    canvas().getFilterPanel().controls.mix.powerButton->grabKeyboardFocus();
    // The click is delivered through the message loop, which press() runs before the value is
    // read.
    press (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (plain ("filter_active"), 0.0f);
    press (enter);
    EXPECT_EQ (plain ("filter_active"), 1.0f);
}

TEST_F (PreciseControls, KeysStepAsOneGestureEach)
{
    auto& drive = *canvas().getDistortionPanel().controls.driveKnob;
    setPlain (*processor, "drive", 50.0f);
    drive.grabKeyboardFocus();
    pump();

    struct Case { juce::KeyPress key; float expected; };
    // Each row starts where the previous one ended. An arrow moves 1, with Shift 0.1, and a page
    // key 10, on a range of 0 to 100: 50, 51, 52, 51.9, 61.9, 51.9, 50.9, then the two ends.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::upKey), 51.0f },
        { juce::KeyPress (juce::KeyPress::rightKey), 52.0f },
        { juce::KeyPress (juce::KeyPress::downKey, shift, 0), 51.9f },
        { juce::KeyPress (juce::KeyPress::pageUpKey), 61.9f },
        { juce::KeyPress (juce::KeyPress::pageDownKey), 51.9f },
        { juce::KeyPress (juce::KeyPress::leftKey), 50.9f },
        { juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
        { juce::KeyPress (juce::KeyPress::downKey), 0.0f }, // at the end: nothing, no gesture
        { juce::KeyPress (juce::KeyPress::endKey), 100.0f },
    };
    int moves = 0;
    for (const auto& c : cases)
    {
        const auto before = plain ("drive");
        press (c.key);
        EXPECT_NEAR (plain ("drive"), c.expected, 0.001f) << c.key.getTextDescription();
        // Counts the keys that changed the value. Down after Home finds the drive at 0 already, so
        // nine keys make eight moves, and the gesture counts have to agree with that.
        moves += plain ("drive") != before;
    }
    EXPECT_EQ (moves, 8);
    EXPECT_EQ (gestures.begun, moves);
    EXPECT_EQ (gestures.ended, moves);

    // A stepped parameter moves at least one of its steps.
    auto& rate = *canvas().getFilterPanel().controls.lfo.syncedRateKnob;
    // The synced knob is visible only with SYNC on, and a hidden component cannot take the
    // keyboard focus.
    setPlain (*processor, "lfo_sync", 1.0f);
    setPlain (*processor, "lfo_synced_rate", 11.0f);
    pump();
    rate.grabKeyboardFocus();
    // The finest step of all on a parameter of whole choices: a fraction of a choice would round
    // back to 11, so the step is raised to one and arrives at 12.
    press (juce::KeyPress (juce::KeyPress::upKey, shift, 0));
    EXPECT_EQ (plain ("lfo_synced_rate"), 12.0f);
}

TEST_F (PreciseControls, ShiftDragAndShiftWheelAreTenTimesFiner)
{
    auto& drive = *canvas().getDistortionPanel().controls.driveKnob;
    // Every measurement starts again from 40, so the figures below are the travel of a single
    // gesture and do not add up.
    const auto moved = [&] (auto&& gesture)
    {
        setPlain (*processor, "drive", 40.0f);
        pump();
        gesture();
        return plain ("drive") - 40.0f;
    };

    // 20 pixels of a 250-pixel travel: 8 %, with Shift 0.8 %; each one gesture.
    const auto begun = gestures.begun;
    // 20 / 250 is 0.08 of a range of 100, so the knob moves by 8; Shift divides that by ten.
    EXPECT_NEAR (moved ([&] { drag (drive, 20.0f, none); }), 8.0f, 0.001f);
    EXPECT_NEAR (moved ([&] { drag (drive, 20.0f, shift); }), 0.8f, 0.001f);
    EXPECT_EQ (gestures.begun - begun, 2);
    // The starting count of begun gestures serves for the ended ones too, as the two are equal
    // while no gesture is open.
    EXPECT_EQ (gestures.ended - begun, 2);

    // Shift let go in the middle of a drag: fine up to there, then coarse from there on.
    EXPECT_NEAR (moved ([&]
    {
        const auto from = centreOf (drive);
        const juce::ModifierKeys button (juce::ModifierKeys::leftButtonModifier);
        mouse (from, shift.withFlags (juce::ModifierKeys::leftButtonModifier));
        mouse (from - juce::Point<float> (0.0f, 10.0f), shift.withFlags (juce::ModifierKeys::leftButtonModifier));
        // Shift disappears in the same event that moves the mouse on. The first 10 pixels gave 4 /
        // 10 = 0.4, and these 10 count fully as 4, so nothing already travelled is scaled again.
        mouse (from - juce::Point<float> (0.0f, 20.0f), button);
        mouse (from - juce::Point<float> (0.0f, 20.0f), none);
        pump();
    }), 0.4f + 4.0f, 0.001f);

    // The wheel: 0.15 of the travel per unit of wheel, with Shift a tenth of that.
    EXPECT_NEAR (moved ([&] { wheel (drive, 0.2f, none); }), 3.0f, 0.001f);
    // 0.2 x 0.15 is 0.03 of the range, which is 3; a tenth of it is 0.3.
    EXPECT_NEAR (moved ([&] { wheel (drive, 0.2f, shift); }), 0.3f, 0.001f);

    // Switched off, Shift changes nothing: the plain knob of before.
    processor->setPreciseControlsChosen (false);
    canvas().applyPreciseMode();
    // The same drag and wheel turn as above with Shift held, and now the full 8 and 3.
    EXPECT_NEAR (moved ([&] { drag (drive, 20.0f, shift); }), 8.0f, 0.001f);
    EXPECT_NEAR (moved ([&] { wheel (drive, 0.2f, shift); }), 3.0f, 0.001f);
}

TEST_F (PreciseControls, TypedValuesApplyAsOneUndoableGesture)
{
    auto& filter = canvas().getFilterPanel();
    auto& cutoff = *filter.controls.cutoffKnob;
    auto& caption = *filter.labels.cutCaption;

    // The field is a sibling of the caption, so the search goes through the children of their
    // common parent and takes the first visible text editor. Either the knob or its caption can be
    // passed in. Null means that no field is open.
    const auto fieldOver = [&] (juce::Component& label) -> juce::TextEditor*
    {
        for (auto* c : label.getParentComponent()->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (c); field != nullptr && field->isVisible())
                return field;
        return nullptr;
    };

    // Ctrl-click opens the field in the caption's place, the value in it;
    // Enter on the focused knob does too.
    mouse (centreOf (cutoff), command.withFlags (juce::ModifierKeys::leftButtonModifier));
    mouse (centreOf (cutoff), command);
    pump();
    auto* field = fieldOver (caption);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getBounds(), caption.getBounds());
    EXPECT_EQ (field->getText(), "11000 Hz");
    // The argument false asks about the field itself, not about anything inside it.
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    EXPECT_EQ (plain ("filter_cutoff"), 11000.0f); // the click moved nothing
    press (escape);
    EXPECT_EQ (fieldOver (caption), nullptr);
    // Focus has to return to the knob, or the Enter that follows would not reach it and could not
    // open the field again.
    EXPECT_TRUE (cutoff.hasKeyboardFocus (false));
    press (enter);
    ASSERT_NE (fieldOver (caption), nullptr);
    press (escape);

    struct Case { const char* id; const char* text; float expected; };
    // Units may be typed or left out, and "k" multiplies by a thousand: 2.8k is 2800. Values
    // outside the range stop at its ends, so 99999 gives 11000, 20 Hz gives 80 and +9 dB gives 6.
    // "-inf" is the lowest gain, -70, and a note length is looked up by name, "1/8d" being entry
    // 12.
    const Case cases[] = {
        { "filter_cutoff", "2800", 2800.0f },     { "filter_cutoff", "2800 Hz", 2800.0f },
        { "filter_cutoff", "2.8k", 2800.0f },     { "filter_cutoff", " 1.25 kHz ", 1250.0f },
        { "filter_cutoff", "99999", 11000.0f },   { "filter_cutoff", "20 Hz", 80.0f },
        { "out_gain", "-12", -12.0f },            { "out_gain", "-12.5 dB", -12.5f },
        { "out_gain", "-inf", -70.0f },           { "out_gain", "+9 dB", 6.0f },
        { "drive", "33.3 %", 33.3f },             { "lfo_synced_rate", "1/8d", 12.0f },
    };
    std::map<std::string, hlvnlib::HlvnKnob*> knobs { { "filter_cutoff", &cutoff },
                                                       { "out_gain", canvas().getOutputPanel().controls.outGainKnob.get() },
                                                       { "drive", canvas().getDistortionPanel().controls.driveKnob.get() },
                                                       { "lfo_synced_rate", filter.controls.lfo.syncedRateKnob.get() } };
    // Needed for the last row: the synced rate knob must be visible before it can be focused.
    setPlain (*processor, "lfo_sync", 1.0f);
    auto& tree = processor->getTreeState();
    auto& undo = processor->getUndoManager();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " \"" + c.text + "\"");
        auto* knob = knobs[c.id];
        // Starts from the middle of the range, away from each expected value, so that every row is
        // a real change and has something to undo.
        setPlain (*processor, c.id, parameter (c.id).convertFrom0to1 (0.5f));
        // The starting value is put into the tree first and the history emptied afterwards, so the
        // one step left to undo is the typed value.
        tree.copyState();
        undo.clearUndoHistory();
        const auto before = plain (c.id);
        const auto begun = gestures.begun;

        knob->grabKeyboardFocus();
        // On the focused knob Enter opens the field; the second Enter below goes to the field,
        // which now has the focus, and applies the text.
        press (enter);
        auto* typed = fieldOver (*knob);
        ASSERT_NE (typed, nullptr);
        typed->setText (c.text);
        press (enter);

        EXPECT_NEAR (plain (c.id), c.expected, 0.001f);
        EXPECT_EQ (fieldOver (*knob), nullptr);
        // Exactly one gesture for the whole entry, so a host records a typed value as one edit.
        EXPECT_EQ (gestures.begun - begun, 1);
        EXPECT_EQ (gestures.ended - begun, 1);

        tree.copyState(); // the tree records the value, as its timer would
        undo.undo();
        EXPECT_NEAR (plain (c.id), before, 0.001f);
    }

    // Text that gives no value: nothing changes, the field says so and stays;
    // Escape then leaves, and so does the field losing focus.
    for (const char* garbage : { "abc", "", "k", "nan", "--5" })
    {
        SCOPED_TRACE (garbage);
        const auto before = plain ("filter_cutoff");
        const auto begun = gestures.begun;
        cutoff.grabKeyboardFocus();
        press (enter);
        auto* typed = fieldOver (caption);
        ASSERT_NE (typed, nullptr);
        typed->setText (garbage);
        press (enter);
        EXPECT_EQ (plain ("filter_cutoff"), before);
        // A refused text does not open a gesture either, so the host hears nothing of the attempt.
        EXPECT_EQ (gestures.begun, begun);
        // The same object as before, so the field has stayed open and was not closed and created
        // anew.
        ASSERT_EQ (fieldOver (caption), typed);
        EXPECT_EQ (typed->getText(), vorlane::KnobCaption::refusal);
        press (escape);
        EXPECT_EQ (fieldOver (caption), nullptr);
    }

    // Losing focus abandons the entry: 500 is a valid cutoff, but without Enter it must not be
    // applied, and the caption comes back.
    cutoff.grabKeyboardFocus();
    press (enter);
    fieldOver (caption)->setText ("500");
    canvas().getDistortionPanel().controls.driveKnob->grabKeyboardFocus();
    pump();
    EXPECT_EQ (fieldOver (caption), nullptr);
    EXPECT_NE (plain ("filter_cutoff"), 500.0f);
    EXPECT_TRUE (caption.isVisible());
}

TEST_F (PreciseControls, CaptionsReadOutWhileHoveredDraggedOrFocused)
{
    auto& distortion = canvas().getDistortionPanel();
    auto& drive = *distortion.controls.driveKnob;
    auto& caption = *distortion.labels.driveCaption;
    // Kept from before the first readout, to show later that swapping name and value alters
    // neither the font nor the place.
    const auto font = caption.getFont();
    const auto bounds = caption.getBounds();
    setPlain (*processor, "drive", 25.0f);

    mouse (centreOf (drive), none); // hovered
    EXPECT_EQ (caption.getText(), "25.00 %");
    // The bottom left corner of the 700 by 400 window, clear of the drive knob.
    mouse ({ 5.0f, 395.0f }, none); // away
    EXPECT_EQ (caption.getText(), "DRIVE");
    // 10 / 250 of the travel is 4 %, so the value goes from 25 to 29.
    drag (drive, 10.0f, none);      // dragged
    EXPECT_EQ (caption.getText(), "29.00 %");
    mouse ({ 5.0f, 395.0f }, none); // away, but focused by the click
    EXPECT_TRUE (drive.hasKeyboardFocus (false));
    EXPECT_EQ (caption.getText(), "29.00 %");
    EXPECT_EQ (caption.getFont(), font);
    EXPECT_EQ (caption.getBounds(), bounds);
    // The mouse is elsewhere already, so focus was the last reason for the readout and the name
    // returns.
    drive.giveAwayKeyboardFocus();
    EXPECT_EQ (caption.getText(), "DRIVE");

    // A gain knob without a caption shows its value over its icon.
    auto& filter = canvas().getFilterPanel();
    setPlain (*processor, "hpf_gain", -12.0f);
    // The icon and the readout share one place and trade visibility: exactly one of them shows at
    // a time.
    filter.controls.mix.hpfGainKnob->grabKeyboardFocus();
    EXPECT_TRUE (filter.labels.hpfReadout->isVisible());
    EXPECT_FALSE (filter.labels.hpfIcon.isVisible());
    EXPECT_EQ (filter.labels.hpfReadout->getText(), "-12.00 dB");
    filter.controls.mix.hpfGainKnob->giveAwayKeyboardFocus();
    EXPECT_FALSE (filter.labels.hpfReadout->isVisible());
    EXPECT_TRUE (filter.labels.hpfIcon.isVisible());

    // Switched off, hovering shows the name only.
    processor->setPreciseControlsChosen (false);
    canvas().applyPreciseMode();
    mouse (centreOf (drive), none);
    EXPECT_EQ (caption.getText(), "DRIVE");
}

TEST_F (PreciseControls, ScreenReadersGetEveryControlsTitleValueAndState)
{
    setPlain (*processor, "filter_cutoff", 2810.0f);
    setPlain (*processor, "distortion_active", 0.0f);
    setPlain (*processor, "lfo_wave", 2.0f);
    pump();
    canvas().timerCallback();

    juce::StringArray described;
    for (auto* c : canvas().getControlsInSignalOrder())
    {
        if (! c->isVisible())
            continue;
        auto* handler = c->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c->getTitle();
        EXPECT_TRUE (handler->getTitle().isNotEmpty());

        juce::String line = handler->getTitle();
        if (auto* value = handler->getValueInterface())
        {
            line << " = " << value->getCurrentValueAsString();
            if (auto* slider = dynamic_cast<juce::Slider*> (c))
            {
                // The knob's range is its parameter's.
                const auto& range = parameter (slider->getComponentID().toRawUTF8()).getNormalisableRange();
                EXPECT_EQ (value->getRange().getMinimumValue(), range.start) << line;
                EXPECT_EQ (value->getRange().getMaximumValue(), range.end) << line;
            }
        }
        const auto state = handler->getCurrentState();
        if (state.isCheckable())
            line << (state.isChecked() ? " [x]" : " [ ]");
        described.add (line);
    }

    const juce::StringArray expected {
        "Filter Active = On [x]", "Cutoff = 2810 Hz", "Resonance = 0.00 %", "LPF Gain = +0.00 dB",
        "HPF Gain = -INF dB", "BPF Gain = -INF dB", "NOTCH Gain = -INF dB", "Cutoff Mod Depth = 0.00 %",
        "FREE = On [x]", "SYNC = Off [ ]", "OSC = Off [ ]", "LFO Rate = 1.000 Hz",
        "SINE = Off [ ]", "SQUARE = Off [ ]", "SAW UP = On [x]", "SAW DOWN = Off [ ]", "TRIANGLE = Off [ ]",
        "RANDOM = Off [ ]", "SMOOTH RANDOM = Off [ ]",
        "Distortion Active = Off [ ]", "Drive = 0.00 %", "Shape = 50.00 %", "Feedback = 0.00 %",
        "Out Gain = +0.00 dB", "Dry/Wet = 100.00 %", "Filter Pre/Post = PRE [ ]",
        "Previous preset", "Preset: INIT = INIT", "Next preset", "Randomise", "Save preset", "Settings" };
    EXPECT_EQ (described.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // The roles a screen reader names (the power switches: buttons that are checked or not, above).
    using Role = juce::AccessibilityRole;
    EXPECT_EQ (canvas().getFilterPanel().controls.cutoffKnob->getAccessibilityHandler()->getRole(), Role::slider);
    EXPECT_EQ (canvas().getRoutingButton().getAccessibilityHandler()->getRole(), Role::toggleButton);
    EXPECT_EQ (canvas().getFilterPanel().controls.lfo.waveSelector.getButton (0).getAccessibilityHandler()->getRole(), Role::radioButton);

    // Values follow changes from anywhere.
    setPlain (*processor, "filter_post", 1.0f);
    pump();
    EXPECT_EQ (canvas().getRoutingButton().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "POST");
    processor->getPresets().setCurrentPresetName ("Dusty");
    canvas().timerCallback();
    EXPECT_EQ (canvas().getPresetBar().presetNameButton->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "Dusty");
}

TEST_F (PreciseControls, EditorClosesWhileAnyControlHasTheFocus)
{
    // The host closes the editor while a control of any section, the typing
    // field or the bar holds the keyboard focus: nothing of the closing
    // editor may be reached after it is gone (the sanitizer builds see it).
    const auto controls = canvas().getControlsInSignalOrder();
    for (size_t i = 0; i < controls.size(); i += 3)
    {
        SCOPED_TRACE (i);
        auto* control = canvas().getControlsInSignalOrder()[i];
        if (! control->isShowing())
            continue;
        control->grabKeyboardFocus();
        if (i == 3)
            press (enter); // a knob's typing field open
        pump();
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

        editor.reset (dynamic_cast<VorlaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);
        peer = editor->getPeer();
    }
}

/** Not a check: with VORLANE_WRITE_DOCS set, writes the README's pictures of a
    readout and of a typed value (into VORLANE_PICTURE_DIR if that is set too):
    the filter's cutoff knob and caption at twice the base size. */
TEST_F (PreciseControls, WritesDocumentationPictures)
{
    if (juce::SystemStats::getEnvironmentVariable ("VORLANE_WRITE_DOCS", {}).isEmpty())
        GTEST_SKIP();

    setPlain (*processor, "filter_cutoff", 2810.0f);
    setPlain (*processor, "filter_resonance", 45.0f);
    setPlain (*processor, "filter_cutoff_mod_depth", 60.0f);
    setPlain (*processor, "drive", 55.0f);
    processor->getPresets().setCurrentPresetName ("Typical");
    editor->setSize (1400, 800);
    pump();

    auto& filter = canvas().getFilterPanel();
    auto& cutoff = *filter.controls.cutoffKnob;
    auto& caption = *filter.labels.cutCaption;
    const auto area = editor->getLocalArea (&cutoff, cutoff.getLocalBounds())
                          .getUnion (editor->getLocalArea (&caption, caption.getLocalBounds()))
                          .expanded (24);
    const auto write = [&] (const char* name)
    {
        pump();
        vorlane::test::writeDocumentationPicture (*editor, area, VORLANE_DOCS_DIR, name);
    };

    mouse (centreOf (cutoff), none); // hovered: the caption reads the value
    write ("precise-readout.png");

    cutoff.grabKeyboardFocus();
    press (enter); // the field in the caption's place, a value being typed
    for (auto* c : caption.getParentComponent()->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (c); field != nullptr && field->isVisible())
            field->setText ("2.8k");
    write ("precise-typed.png");
    press (escape);
}

} // namespace
