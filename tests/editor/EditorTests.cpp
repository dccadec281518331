/*
 * Drives the plugin's editor the way a host and a user would, against a real processor and real
 * preset and preferences files. The fixture clears those files, builds the processor and puts its
 * editor on the desktop, and takes everything down in reverse. Tests change parameters, files or
 * menu results and then read the components back; what the editor picks up by polling is brought
 * forward with tick(), and what is posted to the message thread needs the dispatch loop to run.
 * The last two tests serve the documentation pictures and run only when an environment variable
 * asks for them.
 */
#include <gtest/gtest.h>

#include "PluginEditor.h"
#include "Preferences.h"
#include "PresetLibrary.h"
#include "editor/EditorSize.h"
#include "editor/EditorStyle.h"
#include "editor/Randomiser.h"
#include "editor/SavePresetDialog.h"
#include "PrivateHome.h"
#include "TestHelpers.h"

using vorlane::VorlaneAudioProcessor;
using vorlane::VorlaneAudioProcessorEditor;
using vorlane::test::setPlain;
namespace editorSize = vorlane::editorSize;

namespace
{

/** A processor with an open editor at base size, over empty presets and
    preferences folders. */
class EditorTest : public ::testing::Test
{
protected:
    // The files go first because the processor reads some of them while it is constructed. A
    // failed ASSERT in openEditor counts as a fatal failure of the set-up, so GoogleTest skips the
    // test body instead of running it without an editor.
    void SetUp() override
    {
        clearUserFiles();
        processor = std::make_unique<VorlaneAudioProcessor>();
        processor->prepareToPlay (48000.0, 512);
        openEditor();
    }

    // The editor refers to the processor and has to go before it. The files are cleared last, so
    // that nothing either of them writes on its way out reaches the next test.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        clearUserFiles();
    }

    static void clearUserFiles()
    {
        const auto folder = vorlane::getPresetsFolder();
        // Deletes files at any depth but leaves the subfolders standing. This is the folder the
        // plugin itself uses, so the tests must run under a home directory made for them.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            f.deleteFile();
        folder.createDirectory();
        vorlane::getProgramChangeFolder().createDirectory();
        vorlane::preferences::getPreferencesFile().deleteFile();
        // The empty presets folder stays empty: no factory bank is installed.
        vorlane::test::withoutFactoryBank (vorlane::preferences::getPreferencesFile().getParentDirectory().getParentDirectory());
    }

    void openEditor()
    {
        // The fixture owns the editor, as a host does. JUCE returns the active editor again while
        // the processor still has one, so closeEditor() must come before a second call or the same
        // object would be handed to the pointer twice.
        editor.reset (dynamic_cast<VorlaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        // A real window on the (virtual) display, as a host would embed it.
        editor->setVisible (true);
        editor->addToDesktop (0);
    }

    // For tests in which the processor lives on: it must be told before the editor is deleted, or
    // it would keep a pointer to the dead one and offer it again. Calling this with no editor open
    // does nothing.
    void closeEditor()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    vorlane::MainComponent& panel() { return editor->getMainComponent(); }
    // Does the timer's work at once, so a test need not wait for the message loop to fire it.
    void tick() { panel().timerCallback(); }

    // The value from 0 to 1 as the host sees it, not the plain value that setPlain takes. The id
    // must exist, since an unknown one gives a null parameter.
    float normalised (const char* id) { return processor->getTreeState().getParameter (id)->getValue(); }

    // Writes a preset that holds the cutoff alone, as a plain value. Loading it must therefore
    // move the cutoff, which tells the presets apart by sound as well as by name.
    static void writePreset (const juce::String& name, float cutoff)
    {
        juce::XmlElement root ("Vorlane");
        root.setAttribute ("Extended_Sync", 1);
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "filter_cutoff");
        param->setAttribute ("value", cutoff);
        root.writeTo (vorlane::getPresetsFolder().getChildFile (name + ".vnpr"));
    }

    std::unique_ptr<VorlaneAudioProcessor> processor;
    std::unique_ptr<VorlaneAudioProcessorEditor> editor;
};

using R = juce::Rectangle<int>;

/** Where a component is drawn on the canvas. */
R onCanvas (juce::Component& canvas, const juce::Component& c)
{
    // Goes through all the parents between the two, so components from different panels can be
    // compared in one coordinate system.
    return canvas.getLocalArea (&c, c.getLocalBounds());
}

/** The visible things a user clicks or drags: knobs, buttons and the LFO
    selectors (whose own cells are their business). */
std::vector<juce::Component*> controlsUnder (juce::Component& root)
{
    std::vector<juce::Component*> found;
    // A std::function, because the lambda calls itself for the children.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // Skips the whole branch below a hidden component, so the LFO rate knobs that are not
            // in use do not count as covering the visible one.
            if (! child->isVisible())
                continue;
            const bool selector = dynamic_cast<vorlane::LFOModeSelector*> (child) != nullptr
                               || dynamic_cast<vorlane::LFOWaveSelector*> (child) != nullptr;
            if (selector || dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr)
                found.push_back (child);
            // Sliders and buttons are searched further, selectors are not: their cells would
            // otherwise be reported as overlapping the selector around them.
            if (! selector)
                visit (*child);
        }
    };
    visit (root);
    return found;
}

TEST_F (EditorTest, LayoutAtBaseSizeForBothRoutings)
{
    auto& p = panel();
    EXPECT_EQ (editor->getWidth(), editorSize::width);
    EXPECT_EQ (editor->getHeight(), editorSize::height);
    EXPECT_EQ (p.getTransform().mat00, 1.0f);

    auto& filter = p.getFilterPanel();
    auto& distortion = p.getDistortionPanel();
    auto& output = p.getOutputPanel();
    const auto& layout = p.getLayout();

    // Run once before and once after the routing changes, so it reads all bounds afresh and takes
    // only the expected order as its argument.
    const auto check = [&] (bool post)
    {
        SCOPED_TRACE (post ? "post" : "pre");
        EXPECT_EQ (p.getRoutingSchema().isShowingPost(), post);

        // The sections side by side in the main area, in signal order, the output last.
        for (auto* section : std::initializer_list<juce::Component*> { &filter, &distortion, &output })
        {
            EXPECT_TRUE (layout.mainArea.contains (section->getBounds())) << section->getBounds().toString();
            for (auto* section2 : std::initializer_list<juce::Component*> { &filter, &distortion, &output })
                EXPECT_TRUE (section == section2 || ! section->getBounds().intersects (section2->getBounds()));
        }
        // Filter left of distortion before the switch, right of it after: the comparison must be
        // the opposite of post.
        EXPECT_EQ (filter.getX() < distortion.getX(), ! post);
        EXPECT_GT (output.getX(), juce::jmax (filter.getX(), distortion.getX()));

        // Every part of a section inside it, below its title band except the
        // title and the power switch; every knob's caption right under it.
        for (auto* section : std::initializer_list<juce::Component*> { &filter, &distortion, &output })
            for (auto* child : section->getChildren())
            {
                EXPECT_TRUE (section->getLocalBounds().contains (child->getBounds())) << child->getComponentID() << child->getTitle();
                if (dynamic_cast<juce::Slider*> (child) != nullptr)
                {
                    EXPECT_GE (child->getY(), vorlane::titleBand) << child->getComponentID();
                }
            }

        const std::pair<juce::Component*, juce::Component*> captions[] = {
            { filter.controls.cutoffKnob.get(), filter.labels.cutCaption.get() },
            { filter.controls.resonanceKnob.get(), filter.labels.resCaption.get() },
            { distortion.controls.driveKnob.get(), distortion.labels.driveCaption.get() },
            { distortion.controls.shapeKnob.get(), distortion.labels.shapeCaption.get() },
            { distortion.controls.feedbackKnob.get(), distortion.labels.feedCaption.get() },
            { output.controls.outGainKnob.get(), output.labels.ampCaption.get() },
            { output.controls.dryWetKnob.get(), output.labels.dryWetCaption.get() },
        };
        for (const auto& [knob, caption] : captions)
        {
            EXPECT_EQ (caption->getBounds().getCentreX(), knob->getBounds().getCentreX()) << knob->getComponentID();
            EXPECT_GE (caption->getY(), knob->getBottom()) << knob->getComponentID();
        }

        // The LFO's rate drag area lies exactly over its readout; the level
        // display between the output's two knobs.
        EXPECT_EQ (filter.controls.lfo.rateKnob->getBounds(), filter.labels.rateReadout->getBounds());
        // In the output panel's own coordinates, like the bounds of its two knobs, so they compare
        // directly.
        const auto level = output.getLevelDisplayArea();
        EXPECT_GT (level.getY(), output.controls.outGainKnob->getBottom());
        EXPECT_LT (level.getBottom(), output.controls.dryWetKnob->getY());

        // No control covers another, and all of them are on the canvas.
        const auto controls = controlsUnder (p);
        // A floor for the walk itself: with too few controls found, the pairwise check below would
        // pass without having compared much.
        EXPECT_GE (controls.size(), 24u);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const auto a = onCanvas (p, *controls[i]);
            EXPECT_TRUE (p.getLocalBounds().contains (a)) << controls[i]->getTitle();
            // Starts at i + 1, so each pair is compared once and no control with itself.
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE (a.intersects (onCanvas (p, *controls[j]))) << controls[i]->getTitle() << " / " << controls[j]->getTitle();
        }
    };

    // The bars: the gear, the save button and the routing switch over its
    // diagram on top; the logo, the preset controls in reading order and the
    // wordmark below.
    for (auto* c : std::initializer_list<juce::Component*> { &p.getConfigButton(), &p.getSaveButton(), &p.getRoutingButton() })
        EXPECT_TRUE (layout.topBar.contains (onCanvas (p, *c))) << c->getTitle();
    EXPECT_EQ (p.getRoutingButton().getBounds(), p.getRoutingSchema().getBounds());
    auto& bar = p.getPresetBar();
    EXPECT_TRUE (layout.bottomBar.contains (onCanvas (p, p.getWordmark())));
    const juce::Component* inOrder[] = { &p.getProductLogo(), bar.previousButton.get(), bar.presetNameButton.get(),
                                         bar.nextButton.get(), bar.randomButton.get() };
    for (size_t i = 0; i < std::size (inOrder); ++i)
    {
        EXPECT_TRUE (layout.bottomBar.contains (onCanvas (p, *inOrder[i]))) << inOrder[i]->getTitle();
        if (i > 0)
        {
            // Neighbours may touch but not overlap, hence less or equal.
            EXPECT_LE (onCanvas (p, *inOrder[i - 1]).getRight(), onCanvas (p, *inOrder[i]).getX()) << inOrder[i]->getTitle();
        }
    }
    EXPECT_EQ (bar.presetNameLabel->getBounds(), bar.presetNameButton->getBounds());

    check (false);

    // Routing switched by automation from another thread: the panels swap
    // once the change reaches the message thread, no timer needed.
    std::thread automation ([&] { setPlain (*processor, "filter_post", 1.0f); });
    // Joined before the message loop runs, so the change is complete and only its delivery to the
    // message thread is still open.
    automation.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    check (true);
}

TEST_F (EditorTest, SwitchedOffSectionsDim)
{
    auto& fc = panel().getFilterPanel().controls;
    auto& dc = panel().getDistortionPanel().controls;

    struct Case { const char* id; float value; float filterAlpha; float distortionAlpha; };
    // The cases build on each other: the first switches the filter off, the second the distortion
    // as well, the third brings back the filter and the fourth the distortion. Each row gives the
    // alpha of both sections, so a switch that dimmed the wrong section would show.
    const Case cases[] = { { "filter_active", 0.0f, 0.5f, 1.0f }, { "distortion_active", 0.0f, 0.5f, 0.5f },
                           { "filter_active", 1.0f, 1.0f, 0.5f }, { "distortion_active", 1.0f, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        setPlain (*processor, c.id, c.value); // followed at once, no timer
        SCOPED_TRACE (std::string (c.id) + "=" + std::to_string (c.value));
        for (auto* dimmed : std::initializer_list<juce::Component*> { fc.cutoffKnob.get(), fc.resonanceKnob.get(), fc.modDepthKnob.get(),
                                                                      &fc.lfo.waveSelector, &fc.lfo.modeSelector,
                                                                      panel().getFilterPanel().labels.rateReadout.get(),
                                                                      fc.mix.lpfGainKnob.get(), fc.mix.notchGainKnob.get() })
            EXPECT_NEAR (dimmed->getAlpha(), c.filterAlpha, 0.01f);
        for (auto* knob : { dc.driveKnob.get(), dc.shapeKnob.get(), dc.feedbackKnob.get() })
            EXPECT_NEAR (knob->getAlpha(), c.distortionAlpha, 0.01f);

        // Captions, the rate drag areas and the power buttons keep their alpha.
        EXPECT_EQ (panel().getFilterPanel().labels.cutCaption->getAlpha(), 1.0f);
        // The rate knob is only a drag area over the readout and stays fully transparent; dimming
        // it to 0.5 with the others would make it appear on top of the text.
        EXPECT_EQ (fc.lfo.rateKnob->getAlpha(), 0.0f);
        EXPECT_EQ (fc.mix.powerButton->getAlpha(), 1.0f);
    }
}

TEST_F (EditorTest, LfoModeChoosesTheRateKnobAndReadout)
{
    auto& lfo = panel().getFilterPanel().controls.lfo;
    auto& readout = *panel().getFilterPanel().labels.rateReadout;

    // Three rates that read differently, so the text alone tells which parameter the readout
    // follows.
    setPlain (*processor, "lfo_rate", 2.5f);
    setPlain (*processor, "lfo_synced_rate", 11.0f);
    setPlain (*processor, "lfo_high_rate", 440.0f);

    struct Case { float sync, osc; juce::Component* visible; const char* text; };
    const Case cases[] = {
        { 0, 0, lfo.rateKnob.get(), "2.500 Hz" },
        { 1, 0, lfo.syncedRateKnob.get(), "1/4" },
        { 1, 1, lfo.highRateKnob.get(), "440 Hz" }, // OSC wins over SYNC
        { 0, 1, lfo.highRateKnob.get(), "440 Hz" },
    };

    for (const auto& c : cases)
    {
        // Both switches are set before anything is checked, so the state between the two calls
        // does not matter.
        setPlain (*processor, "lfo_sync", c.sync);
        setPlain (*processor, "lfo_high_rate_mode", c.osc);
        // Exactly one of the three knobs may be visible in each case, since they share the job of
        // setting the rate.
        for (auto* knob : { lfo.rateKnob.get(), lfo.syncedRateKnob.get(), lfo.highRateKnob.get() })
            EXPECT_EQ (knob->isVisible(), knob == c.visible) << c.text;
        EXPECT_EQ (readout.getText(), c.text);
    }

    // The wave selector follows automation.
    setPlain (*processor, "lfo_wave", 4.0f);
    EXPECT_EQ (lfo.waveSelector.getSelected(), 4);
}

TEST_F (EditorTest, PresetNameFollowsMenuLoadsAndSaves)
{
    writePreset ("Bass", 500.0f);
    writePreset ("Lead", 1500.0f);
    writePreset ("Pad", 3000.0f);

    auto& label = *panel().getPresetBar().presetNameLabel;
    tick();
    EXPECT_EQ (label.getText(), "INIT");

    const auto names = vorlane::getPresetNames();
    // The list holds Bass, Lead and Pad, so this loads the last one and the next step has to wrap
    // around.
    processor->getPresets().loadPresetByIndex (names, names.indexOf ("Pad"));
    tick();
    EXPECT_EQ (label.getText(), "Pad");
    EXPECT_NEAR (processor->getTreeState().getRawParameterValue ("filter_cutoff")->load(), 3000.0f, 0.5f);

    processor->getPresets().selectNextPreset(); // wraps to the first
    tick();
    EXPECT_EQ (label.getText(), "Bass");

    // Saving under a typed name: sanitised, kept in the folder, asks before replacing.
    int asked = 0;
    // Both answers count their calls, so the checks can tell a name refused by the user from one
    // turned down without a question.
    const auto refuse = [&] (const juce::String&) { ++asked; return false; };
    const auto accept = [&] (const juce::String&) { ++asked; return true; };

    const auto saveAs = [&] (const char* name, auto confirm) { return vorlane::savePresetAs (*processor, name, confirm); };
    // Saved although the answer would be no: the name is reduced to "escape", no such file exists
    // yet, and so nothing is asked.
    EXPECT_EQ (saveAs ("../../escape", refuse), vorlane::getPresetsFolder().getChildFile ("escape.vnpr"));
    // A name of blanks gives no file and no question either; the count is still 0 when "Lead" is
    // tried next and comes to 1.
    EXPECT_EQ (saveAs ("  ", refuse), juce::File());
    EXPECT_EQ (saveAs ("Lead", refuse), juce::File());
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (saveAs ("Lead", accept), vorlane::getPresetsFolder().getChildFile ("Lead.vnpr"));
    EXPECT_EQ (asked, 2);
    tick();
    EXPECT_EQ (label.getText(), "Lead");
    EXPECT_FALSE (vorlane::getPresetsFolder().getParentDirectory().getChildFile ("escape.vnpr").exists());
}

TEST_F (EditorTest, PresetNameFollowsPresetsTheHostLoads)
{
    auto& label = *panel().getPresetBar().presetNameLabel;
    tick();
    EXPECT_EQ (label.getText(), "INIT");

    // An LV2 factory preset: the LV2 client hands over the name its state carries.
    processor->hostLoadedPreset ("Acid Squelch");
    tick();
    EXPECT_EQ (label.getText(), "Acid Squelch");

    // A .vstpreset: the host restores the sound-only document it holds.
    juce::XmlElement document ("Vorlane");
    document.setAttribute ("Extended_Sync", 1);
    document.setAttribute ("Sound_Only", 1);
    auto* param = document.createNewChildElement ("PARAM");
    param->setAttribute ("id", "filter_cutoff");
    param->setAttribute ("value", 1800.0);
    document.createNewChildElement ("Preset_Name")->setAttribute ("Preset_Name", "Telephone");
    juce::MemoryBlock state;
    // Packs the XML into JUCE's binary form, which is how a host stores and returns a plugin's
    // state.
    juce::AudioProcessor::copyXmlToBinary (document, state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    tick();
    EXPECT_EQ (label.getText(), "Telephone");
    // The name alone could come from the label's side; the cutoff shows that the sound was
    // restored with it.
    EXPECT_NEAR (processor->getTreeState().getRawParameterValue ("filter_cutoff")->load(), 1800.0f, 0.5f);
}

TEST_F (EditorTest, ProgramChangeWithTheEditorOpenShowsThePresetName)
{
    // The program list is read when an instance is created: files first.
    for (const auto& [name, cutoff] : { std::pair<const char*, float> { "1 Lead", 1200.0f }, { "2 Pad", 2400.0f } })
    {
        juce::XmlElement root ("Vorlane");
        root.setAttribute ("Extended_Sync", 1);
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "filter_cutoff");
        param->setAttribute ("value", cutoff);
        root.writeTo (vorlane::getProgramChangeFolder().getChildFile (juce::String (name) + ".vnpr"));
    }

    // The fixture's processor was created before the files were written and does not know them, so
    // it is replaced. Its editor must be closed first because it belongs to the old processor.
    closeEditor();
    processor = std::make_unique<VorlaneAudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    openEditor();

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    // Channel 5, program 1. JUCE counts programs from 0, so this is the second entry, "2 Pad".
    midi.addEvent (juce::MidiMessage::programChange (5, 1), 10);
    processor->processBlock (block, midi);

    // The processor loads it on the message thread; the editor's timer shows the name.
    vorlane::test::runMessagesUntil ([this] { return ! processor->getProgramChanges().isQueued(); });
    tick();
    EXPECT_EQ (panel().getPresetBar().presetNameLabel->getText(), "2 Pad");
    EXPECT_NEAR (processor->getTreeState().getRawParameterValue ("filter_cutoff")->load(), 2400.0f, 0.5f);
}

TEST_F (EditorTest, RandomiserTouchesOnlyItsParametersAndUndoesStepByStep)
{
    // Values chosen away from where a fresh instance stands, so that a randomiser which reset
    // these parameters would be noticed too.
    setPlain (*processor, "out_gain", -12.0f);
    setPlain (*processor, "dry_wet", 40.0f);
    setPlain (*processor, "filter_post", 1.0f);
    setPlain (*processor, "filter_active", 0.0f);
    setPlain (*processor, "distortion_active", 0.0f);
    // Copying the state makes JUCE write pending parameter values into the tree. Without it, the
    // settings above could enter the undo history after it has been cleared and be counted among
    // the randomiser's steps.
    processor->getTreeState().copyState();
    processor->getUndoManager().clearUndoHistory();

    const char* untouched[] = { "out_gain", "dry_wet", "filter_post", "filter_active", "distortion_active" };
    std::map<std::string, float> before;
    for (auto* id : untouched)
        before[id] = normalised (id);

    // Fixed seeds keep the test repeatable, and each run starts from the result of the one before.
    for (int seed = 1; seed <= 5; ++seed)
    {
        juce::Random r (seed);
        vorlane::randomiseParameters (*processor, r);

        int atMax = 0, atMin = 0;
        for (auto* id : { "lpf_gain", "hpf_gain", "bpf_gain", "notch_gain" })
        {
            // A comparison counts as 1 or 0. One of the four filter gains must be fully up and the
            // other three fully down, so exactly one filter type is heard.
            atMax += normalised (id) == 1.0f;
            atMin += normalised (id) == 0.0f;
        }
        EXPECT_EQ (atMax, 1);
        EXPECT_EQ (atMin, 3);
        // At least one of the two must stay in the lowest fifth of its range; both high at once is
        // not allowed.
        EXPECT_TRUE (normalised ("drive") <= 0.2f || normalised ("feedback") <= 0.2f);
        for (auto* id : untouched)
            EXPECT_EQ (normalised (id), before[id]) << id;
    }

    // Undo walks back one parameter at a time: the last change was "shape".
    const float shapeNow = normalised ("shape");
    const float waveNow = normalised ("lfo_wave");
    // The first undo may take back "shape" alone, the second "lfo_wave". This holds only while the
    // randomiser sets the wave just before the shape and gives each its own transaction.
    processor->getUndoManager().undo();
    EXPECT_NE (normalised ("shape"), shapeNow);
    EXPECT_EQ (normalised ("lfo_wave"), waveNow);
    processor->getUndoManager().undo();
    EXPECT_NE (normalised ("lfo_wave"), waveNow);
}

TEST_F (EditorTest, InitialiseAndAnimationsFromTheConfigMenu)
{
    setPlain (*processor, "filter_cutoff", 400.0f);
    setPlain (*processor, "drive", 70.0f);
    // Hands the menu the chosen item directly, so no popup has to be opened and clicked.
    panel().getConfigMenu().handleResult (vorlane::ConfigMenu::initialiseItem);
    for (auto* parameter : processor->getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6f) << parameter->getName (64);

    // The menu: items in order, the tick, the disabled version line.
    auto menu = panel().getConfigMenu().fill();
    juce::StringArray texts;
    // The iterator stays on the top level, so the entries of the "QUALITY" submenu do not appear
    // in the list.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        texts.add (item.text);
        if (item.text == "ENABLE ANIMATIONS")
        {
            EXPECT_TRUE (item.isTicked);
        }
        if (item.itemID == -10)
        {
            EXPECT_EQ (item.text, "VORLANE V 1.5.0");
            EXPECT_FALSE (item.isEnabled);
        }
    }
    EXPECT_EQ (texts.joinIntoString ("|"), "UNDO|REDO|INITIALIZE PARAMETERS|SAVE CURRENT STATE AS DEFAULT|MIDI MAP|"
                                           "QUALITY|ENABLE ANIMATIONS|PRECISE CONTROLS|OPEN PRESETS DIRECTORY|SHOW PREFERENCES FILE|"
                                           "VORLANE V 1.5.0");

    // Animations off: stored at once, and the level display is no longer painted.
    processor->getSignalChain().showLevels (1.0f, 1.0f);
    auto& output = panel().getOutputPanel();
    // The area is relative to the output panel; adding the panel's position moves it into the
    // coordinates of the snapshot.
    const auto levelArea = output.getLevelDisplayArea() + output.getPosition();
    const auto markColour = [&]
    {
        // Paints a new picture on every call, so the same pixel can be compared before and after
        // the animations are switched off.
        auto image = panel().createComponentSnapshot (panel().getLocalBounds());
        return image.getPixelAt (levelArea.getCentreX(), levelArea.getCentreY());
    };
    EXPECT_GT (markColour().getRed(), 150); // the violet cross

    panel().getConfigMenu().handleResult (vorlane::ConfigMenu::animationsItem);
    EXPECT_FALSE (processor->areAnimationsEnabled());
    EXPECT_LT (markColour().getRed(), 60);
    // The fallback passed here is true, so false can only come from a stored value.
    EXPECT_FALSE (processor->getPreferences()->getBoolValue (vorlane::preferences::animationsKey, true));
}

TEST_F (EditorTest, QualityMenuShowsAndSetsBothSettings)
{
    // The "QUALITY" submenu's items as "text/id/ticked", in order.
    const auto qualityItems = [&]
    {
        auto menu = panel().getConfigMenu().fill();
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            // Only the "QUALITY" entry with a submenu is opened; the other top-level items are
            // passed over.
            if (it.getItem().text != "QUALITY" || it.getItem().subMenu == nullptr)
                continue;
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
            {
                // Section headers are listed by their text alone, as they cannot be chosen and
                // their id says nothing.
                const auto& item = sub.getItem();
                items.add (item.text + (item.isSectionHeader ? juce::String() : "/" + juce::String (item.itemID)
                                                                                 + (item.isTicked ? "/ticked" : "")));
            }
        }
        return items.joinIntoString (" ");
    };

    using M = vorlane::ConfigMenu;
    auto& undo = processor->getUndoManager();
    // Opens an empty transaction, so that any action recorded by the menu would raise the count
    // checked at the end from 0.
    undo.beginNewTransaction();
    const bool couldUndo = undo.canUndo();
    EXPECT_EQ (qualityItems(), "PLAYBACK 2X/20/ticked 4X/21 8X/22 16X/23 "
                               "RENDER SAME AS PLAYBACK/30/ticked 2X/31 4X/32 8X/33 16X/34");

    // The items are numbered in a row from the first factor: playback 20 + 2 is 22, the 8X entry,
    // and render 31 + 3 is 34, the 16X entry.
    panel().getConfigMenu().handleResult (M::playbackQualityItem + 2);
    panel().getConfigMenu().handleResult (M::renderQualityItem + 3);
    EXPECT_EQ (processor->getPlaybackQuality(), 8);
    EXPECT_EQ (processor->getRenderQuality(), 16);
    // The latency belongs to 8x, the playback factor, although 16x is chosen for rendering: the
    // processor is not rendering offline here.
    EXPECT_EQ (processor->getLatencySamples(), 4);
    EXPECT_EQ (qualityItems(), "PLAYBACK 2X/20 4X/21 8X/22/ticked 16X/23 "
                               "RENDER SAME AS PLAYBACK/30 2X/31 4X/32 8X/33 16X/34/ticked");

    panel().getConfigMenu().handleResult (M::renderSameItem);
    panel().getConfigMenu().handleResult (M::playbackQualityItem);
    EXPECT_EQ (processor->getPlaybackQuality(), 2);
    EXPECT_EQ (processor->getRenderQuality(), VorlaneAudioProcessor::sameAsPlayback);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    // Not parameters: the menu leaves the undo history alone.
    EXPECT_EQ (undo.canUndo(), couldUndo);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);
}

TEST_F (EditorTest, ScalesWithTheWindowAndRemembersItsSize)
{
    // Twice the base size of 700 by 400, so the panel must be drawn with a scale of 2 in both
    // directions.
    editor->setSize (1400, 800);
    EXPECT_FLOAT_EQ (panel().getTransform().mat00, 2.0f);
    EXPECT_FLOAT_EQ (panel().getTransform().mat11, 2.0f);

    // A click at the drawn position of a control reaches that control.
    auto& cutoff = *panel().getFilterPanel().controls.cutoffKnob;
    // Includes the panel's scaling, so this is the point in the window where the knob is seen, not
    // its unscaled position.
    const auto drawnCentre = editor->getLocalArea (&cutoff, cutoff.getLocalBounds()).getCentre();
    EXPECT_EQ (editor->getComponentAt (drawnCentre), &cutoff);
    auto& dice = *panel().getPresetBar().randomButton;
    EXPECT_EQ (editor->getComponentAt (editor->getLocalArea (&dice, dice.getLocalBounds()).getCentre()), &dice);

    // The constrainer keeps the proportion and the minimum width.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 7.0 / 4.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), editorSize::minimumWidth);

    // A size other than the base one, so reopening at 1050 by 600 can only come from what was
    // remembered.
    editor->setSize (1050, 600);
    closeEditor();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 600);

    // A mis-proportioned stored size is used as it is; an impossible one is not.
    struct Case { int w, h, expectedW, expectedH; };
    constexpr int w0 = editorSize::width, h0 = editorSize::height;
    // The first row keeps an odd proportion. The others fall back to the base size: a width of
    // zero, one far too small, one a single pixel below the minimum, a negative size and one
    // larger than any screen.
    const Case cases[] = { { w0, 300, w0, 300 }, { 0, h0, w0, h0 }, { 40, h0, w0, h0 }, { editorSize::minimumWidth - 1, h0, w0, h0 },
                           { -50, -20, w0, h0 }, { 100000, 60000, w0, h0 } };
    for (const auto& c : cases)
    {
        // Closed before the values are written, so that an open editor cannot store its own size
        // over them.
        closeEditor();
        processor->getPreferences()->setValue (vorlane::preferences::editorWidthKey, c.w);
        processor->getPreferences()->setValue (vorlane::preferences::editorHeightKey, c.h);
        openEditor();
        EXPECT_EQ (editor->getWidth(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ (editor->getHeight(), c.expectedH) << c.w << "x" << c.h;
    }
}

TEST_F (EditorTest, TwoInstancesKeepEachOthersPreferences)
{
    auto other = std::make_unique<VorlaneAudioProcessor>();
    EXPECT_EQ (other->getPreferences(), processor->getPreferences()); // one object per process

    // The animations switched off in this one, the other's editor resized.
    panel().getConfigMenu().handleResult (vorlane::ConfigMenu::animationsItem);
    {
        // Owned here as a host would own it. The processor is told before the end of this scope
        // deletes the editor.
        std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other->createEditorIfNeeded());
        otherEditor->setSize (1050, 600);
        other->editorBeingDeleted (otherEditor.get());
    }
    // This editor was never resized. Closing it must not put its own size back over the 1050 by
    // 600 stored from the other one.
    closeEditor();
    // Both instances are gone before the next is made. Assigning to the pointer alone would
    // construct the new processor while the old one was still alive.
    processor.reset();
    other.reset();

    processor = std::make_unique<VorlaneAudioProcessor>();
    // One setting from each instance must have survived: the animations from this one, the size
    // from the other.
    EXPECT_FALSE (processor->areAnimationsEnabled());
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 600);
}

TEST_F (EditorTest, EditorsComeAndGoWhileAudioRuns)
{
    // Atomic because the audio thread reads it while this thread writes it.
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (running)
        {
            // Filled again on each pass, because processBlock replaces the input with its output.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.3f * std::sin ((float) i * 0.05f));
            processor->processBlock (buffer, midi);
        }
    });

    // Six rounds of closing, opening and resizing, from 700 by 400 up to 1050 by 600, while the
    // audio thread keeps calling processBlock on the same processor.
    for (int i = 0; i < 6; ++i)
    {
        closeEditor();
        openEditor();
        editor->setSize (700 + 70 * i, 400 + 40 * i);
        for (int t = 0; t < 3; ++t)
            tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // The thread uses the processor and the local flag by reference, so it has to be stopped and
    // joined before either goes away.
    running = false;
    audio.join();
    closeEditor();

    // No editor left the process-wide look pointing at a destroyed object.
    EXPECT_EQ (dynamic_cast<hlvn::gui::HalvernAudioLook*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

TEST_F (EditorTest, ControlsHaveAccessibleTitles)
{
    auto& p = panel();
    tick();
    // JUCE gives a handler only to components inside a native window, so this depends on
    // openEditor() having put the editor on the desktop.
    auto* handler = p.getFilterPanel().controls.cutoffKnob->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Cutoff");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    // The text a screen reader would speak, with its unit, for the cutoff the fixture starts with.
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "11000 Hz");

    for (auto* c : std::initializer_list<juce::Component*> { p.getDistortionPanel().controls.powerButton.get(),
                                                             &p.getRoutingButton(),
                                                             &p.getFilterPanel().controls.lfo.waveSelector,
                                                             &p.getFilterPanel().controls.lfo.modeSelector,
                                                             p.getPresetBar().presetNameButton.get(),
                                                             p.getPresetBar().randomButton.get(),
                                                             &p.getConfigButton() })
        EXPECT_TRUE (c->getTitle().isNotEmpty()) << c->getComponentID();
    EXPECT_EQ (p.getPresetBar().presetNameButton->getTitle(), "Preset: INIT");
}

/** Every label of the editor that shows text. */
std::vector<juce::Label*> textLabels (juce::Component& root)
{
    std::vector<juce::Label*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // isShowing() also looks at the parents and the window, so a label in a hidden panel
            // is left out although the walk reaches it.
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isShowing()
                                                                   && label->getText().isNotEmpty())
                found.push_back (label);
            visit (*child);
        }
    };
    visit (root);
    return found;
}

TEST_F (EditorTest, TextIsDrawnInTheEmbeddedTypeface)
{
#if JUCE_WINDOWS
    // GDI knows the font by its legacy family name, which carries the weight.
    const juce::String family = "Roboto Medium", style;
#else
    const juce::String family = "Roboto", style = "Medium";
#endif
    tick();
    const auto labels = textLabels (*editor);
    // Guards against an empty walk, with which the loop below would check nothing.
    EXPECT_GE (labels.size(), 15u);
    for (auto* label : labels)
    {
        // Asks the label's own look for the typeface, the path its drawing takes, so a fallback to
        // a system font would show up in the name.
        auto typeface = label->getLookAndFeel().getTypefaceForFont (label->getFont());
        ASSERT_NE (typeface, nullptr) << label->getText();
        EXPECT_EQ (typeface->getName(), family) << label->getText();
        EXPECT_EQ (typeface->getStyle(), style) << label->getText();
    }
}

/** The settings and size of the documentation pictures. */
void showDocumentationState (VorlaneAudioProcessor& processor, VorlaneAudioProcessorEditor& editor)
{
    // Shared by the picture and the screenshot test, so that the window on screen shows the same
    // state as the written picture and the two can be compared.
    setPlain (processor, "filter_cutoff", 1800.0f);
    setPlain (processor, "filter_resonance", 45.0f);
    setPlain (processor, "filter_cutoff_mod_depth", 60.0f);
    setPlain (processor, "hpf_gain", -18.0f);
    setPlain (processor, "drive", 55.0f);
    setPlain (processor, "feedback", 20.0f);
    setPlain (processor, "dry_wet", 85.0f);
    processor.getPresets().setCurrentPresetName ("Typical");
    processor.getSignalChain().showLevels (0.7f, 0.6f);
    editor.setSize (1400, 800);
}

/** Not a check: writes the pictures of the editor for the documentation when
    VORLANE_WRITE_DOCS is set, into VORLANE_PICTURE_DIR if that is set too. */
TEST_F (EditorTest, WritesDocumentationPictures)
{
    if (juce::SystemStats::getEnvironmentVariable ("VORLANE_WRITE_DOCS", {}).isEmpty())
        GTEST_SKIP();

    showDocumentationState (*processor, *editor);
    const auto write = [&] (const char* name)
    {
        // The preset name and the levels reach the panel through the timer, so its work is done
        // before each picture is taken.
        tick();
        vorlane::test::writeDocumentationPicture (*editor, editor->getLocalBounds(), VORLANE_DOCS_DIR, name);
    };
    write ("editor.png");
    setPlain (*processor, "filter_post", 1.0f);
    write ("editor-post.png");
}

/** Half of a check: shows the editor of the documentation picture in a real
    top-level window and holds it on screen while scripts/test-windows.sh
    photographs the display and compares it with the picture. The handshake
    goes through files in VORLANE_SCREENSHOT_DIR: this side writes "ready"
    once the window has painted (its screen bounds, then the bounds and colour
    of every text in it, in the window's pixels), the script writes "taken". */
TEST_F (EditorTest, HoldsThePictureOnScreenForAScreenshot)
{
    const auto dirName = juce::SystemStats::getEnvironmentVariable ("VORLANE_SCREENSHOT_DIR", {});
    if (dirName.isEmpty())
        GTEST_SKIP() << "needs scripts/test-windows.sh on the other side";

    const juce::File dir (dirName);
    const auto taken = dir.getChildFile ("taken");
    // A file left by an earlier run would end the wait below before this window had been
    // photographed.
    taken.deleteFile();

    showDocumentationState (*processor, *editor);
    editor->setTopLeftPosition (0, 0);
    editor->toFront (false);
    tick();

    // Paint now, then give the window system time to show it.
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    editor->repaint();
    peer->performAnyPendingRepaintsNow();
    auto* mm = juce::MessageManager::getInstance();
    // A second of message handling lets the window system map and expose the window; the repaint
    // after it catches whatever that has invalidated.
    mm->runDispatchLoopUntil (1000);
    peer->performAnyPendingRepaintsNow();

    // Physical pixels, what the screenshot sees (the peer's scale is 1 at 96 dpi).
    ASSERT_EQ (peer->getPlatformScaleFactor(), 1.0);
    // One line of the handshake file: a word, then x, y, width and height separated by spaces,
    // such as "window 0 0 1400 800".
    const auto line = [] (const char* what, juce::Rectangle<int> r)
    {
        return juce::String (what) + " " + juce::String (r.getX()) + " " + juce::String (r.getY()) + " "
             + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()) + "\n";
    };
    auto text = line ("window", peer->getBounds());
    for (auto* label : textLabels (*editor))
    {
        // The colour the label's text is drawn in, its components' alpha included.
        auto colour = label->findColour (juce::Label::textColourId).withMultipliedAlpha (label->isEnabled() ? 1.0f : 0.5f);
        // Starts at the label itself and goes up to the editor, since the alphas multiply: a
        // disabled label (0.5) in a component at 0.5 is drawn at 0.25.
        for (auto* c = static_cast<juce::Component*> (label); c != nullptr; c = c->getParentComponent())
            colour = colour.withMultipliedAlpha (c->getAlpha());
        // The line break is trimmed off so that the colour, alpha included, lands on the same line
        // as the bounds, and a new break is added after it.
        text << line ("text", editor->getLocalArea (label, label->getLocalBounds())).trimEnd() << " "
             << colour.toDisplayString (true) << "\n";
    }

    // Written under another name and then moved, so the script cannot find "ready" while it is
    // only half written.
    const auto ready = dir.getChildFile ("ready.tmp");
    ASSERT_TRUE (ready.replaceWithText (text));
    ASSERT_TRUE (ready.moveFileTo (dir.getChildFile ("ready")));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Looks for the answer about every 50 ms and handles messages in between, so the window can
    // still repaint while it is being photographed. After 60000 ms it gives up and the check below
    // fails.
    while (! taken.exists() && juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
        mm->runDispatchLoopUntil (50);
    EXPECT_TRUE (taken.exists()) << "no screenshot within a minute";
}

} // namespace
