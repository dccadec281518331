#include <gtest/gtest.h>

#include <map>

#include "Hosted.h"
#include "Source/Parameters.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <dlfcn.h>

namespace
{

using vorlane::host::findParameter;

/** What a host hears from a plug-in: value reports and gestures, per parameter. */
struct HostEar : juce::AudioProcessorListener
{
    explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++reports[index]; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++gestures[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++gestures[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void clear() { reports.clear(); gestures.clear(); }

    juce::AudioProcessor& processor;
    std::map<int, int> reports, gestures;
};

void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumOutputChannels()), plugin.getBlockSize());
    block.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);
}

using vorlane::hosted::load;

TEST (HostedVst3, IdentityAsTheHostSeesIt)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, vorlane::hosted::vst3Bundle());
    ASSERT_EQ (found.size(), 1);

    const auto& d = *found.getFirst();
    EXPECT_EQ (d.name, "Vorlane");
    EXPECT_EQ (d.manufacturerName, "Halvern_Audio");
    EXPECT_EQ (d.version, VORLANE_VERSION);
    EXPECT_TRUE (d.category.startsWith ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostedVst3, ParametersInHostOrderWithTheirTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The plug-in's own table of parameters: names and default texts as the
    // host must see them, in the order it must see them.
    const auto& specs = vorlane::parametersInHostOrder();
    const auto& params = plugin->getParameters();
    ASSERT_GT (params.size(), (int) specs.size()); // the wrapper's emulated MIDI controllers follow ours

    for (int i = 0; i < (int) specs.size(); ++i)
    {
        const auto& spec = specs[(size_t) i];
        EXPECT_EQ (params[i]->getName (100), spec.name) << i;
        if (spec.toText != nullptr)
        {
            EXPECT_EQ (params[i]->getCurrentValueAsText(), spec.toText (spec.defaultValue)) << spec.name;
        }
        EXPECT_TRUE (params[i]->isAutomatable()) << i;

        // What a user types into the host's field never makes a value non-finite.
        for (const char* text : { "nan", "inf", "-inf" })
        {
            const float v = params[i]->getValueForText (text);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << spec.name << " from " << text << ": " << v;
        }
    }

    // Texts follow values set through the host, and plain values parse.
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 800.0f));
    EXPECT_EQ (findParameter (*plugin, "filter_cutoff")->getCurrentValueAsText(), "800 Hz");
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "lfo_wave", 6.0f));
    EXPECT_EQ (findParameter (*plugin, "lfo_wave")->getCurrentValueAsText(), "SMOOTH RANDOM");
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "out_gain", -12.5f));
    EXPECT_EQ (findParameter (*plugin, "out_gain")->getCurrentValueAsText(), "-12.50 dB");
}

TEST (HostedVst3, OneProgramNamedDefault)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The program list as a validator reads it (JUCE's hosting reads it only
    // for plug-ins with several programs): one list, one program, named.
    using namespace Steinberg;
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), kResultOk);
    ASSERT_NE (units, nullptr);

    EXPECT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    EXPECT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);
    Vst::String128 name {};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");
    units->release();
}

TEST (HostedVst3, AcceptsOnlyStereoToStereo)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    using CS = juce::AudioChannelSet;
    const std::tuple<CS, CS, bool> cases[] = {
        { CS::stereo(), CS::stereo(), true },
        { CS::mono(), CS::mono(), false },
        { CS::mono(), CS::stereo(), false },
        { CS::create5point1(), CS::create5point1(), false },
    };

    for (const auto& [in, out, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        // The host asks the plug-in to take the arrangement; a refusal leaves it as it was.
        EXPECT_EQ (plugin->setBusesLayout (layout), accepted)
            << in.getDescription() << " -> " << out.getDescription();
        EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    }
}

TEST (HostedVst3, ProcessesAudio)
{
    auto plugin = load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 600.0f);
    vorlane::host::setParameterPlain (*plugin, "drive", 80.0f);

    const auto input = vorlane::host::makeDemoSignal (48000.0, 1.0);
    double seconds = 0.0;
    const auto output = vorlane::host::render (*plugin, input, 256, seconds);

    float peak = 0.0f;
    double difference = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float v = output.getSample (c, i);
            ASSERT_TRUE (std::isfinite (v));
            peak = std::max (peak, std::abs (v));
            difference += std::abs (v - input.getSample (c, i));
        }

    EXPECT_GT (peak, 0.05f);
    EXPECT_LT (peak, 2.0f);
    EXPECT_GT (difference / output.getNumSamples(), 0.01); // the chain changed the sound
}

TEST (HostedVst3, StateFromOneInstanceRestoresInAnother)
{
    auto a = load();
    auto b = load();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    const std::pair<const char*, float> settings[] = {
        { "filter_cutoff", 900.0f }, { "filter_resonance", 42.5f }, { "lfo_wave", 3.0f }, { "lfo_sync", 1.0f },
        { "lfo_synced_rate", 11.0f }, { "drive", 40.0f }, { "filter_post", 1.0f }, { "out_gain", -6.0f },
        { "distortion_active", 0.0f },
    };
    for (const auto& [id, value] : settings)
        ASSERT_TRUE (vorlane::host::setParameterPlain (*a, id, value)) << id;

    juce::MemoryBlock state;
    // VST3 hands parameter changes to the processor with the next block; the
    // host saves straight after it, before any timer of the plug-in has run.
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    a->processBlock (block, midi);
    a->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    b->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < vorlane::numParameters; ++i)
        EXPECT_EQ (b->getParameters()[i]->getCurrentValueAsText(), a->getParameters()[i]->getCurrentValueAsText())
            << a->getParameters()[i]->getName (100);

    EXPECT_EQ (findParameter (*b, "lfo_synced_rate")->getCurrentValueAsText(), "1/4");
    EXPECT_EQ (findParameter (*b, "filter_post")->getCurrentValueAsText(), "POST");
}

TEST (HostedVst3, StateRestoreMakesNoEditsOfItsOwn)
{
    // A VST3 host records what the plug-in reports as edits (automation, an
    // unsaved project). A restore is no edit: no gestures. (JUCE's VST3 host
    // itself re-reads and reports every parameter after a restore, so value
    // reports cannot tell the plug-in's own edits apart here.)
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 700.0f));
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "dry_wet", 45.0f));
    processOneBlock (*plugin);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "drive", 30.0f));
    processOneBlock (*plugin);

    HostEar ear (*plugin);

    for (int round = 0; round < 2; ++round) // the first restore changes drive back, the second nothing
    {
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        processOneBlock (*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    EXPECT_TRUE (ear.gestures.empty());
    EXPECT_EQ (findParameter (*plugin, "drive")->getCurrentValueAsText(), "0.00 %");
    EXPECT_EQ (findParameter (*plugin, "filter_cutoff")->getCurrentValueAsText(), "700 Hz");
}

} // namespace

namespace
{

using vorlane::hosted::lv2Uri;
using vorlane::hosted::loadLv2;

/** The presets folder the plug-in reads in this test's home. */
juce::File presetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Halvern_Audio/Presets/Vorlane");
}

/** The LV2 and the VST3 side by side, as a new user has them: the factory
    start-up preset installed, which an LV2 host starts from (the ports'
    defaults). The test process otherwise runs without the factory bank. */
class HostedLv2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (lv2Uri().isEmpty())
            GTEST_SKIP() << "VORLANE_LV2_URI not set";

        ASSERT_FALSE (presetsFolder().getChildFile ("User_Default.vnpr").exists());
        ASSERT_TRUE (presetsFolder().createDirectory());
        ASSERT_TRUE (juce::File (VORLANE_RESOURCES_DIR).getChildFile ("presets/Typical.vnpr").copyFileTo (startup));
    }

    void TearDown() override { startup.deleteFile(); }

    const juce::File startup = presetsFolder().getChildFile ("Typical.vnpr");
};

/** Largest difference between two renders. */
float worstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

/** The demo signal through a plug-in, in 256-sample blocks at 48 kHz. */
juce::AudioBuffer<float> renderDemo (juce::AudioPluginInstance& plugin, double seconds)
{
    double processSeconds = 0.0;
    return vorlane::host::render (plugin, vorlane::host::makeDemoSignal (48000.0, seconds), 256, processSeconds);
}

using vorlane::hosted::hostValue;

TEST_F (HostedLv2, SoundsLikeTheVst3)
{
    auto lv2 = loadLv2();
    ASSERT_NE (lv2, nullptr);
    auto vst3 = load (48000.0, 256);
    ASSERT_NE (vst3, nullptr);

    for (auto* plugin : { lv2.get(), vst3.get() })
    {
        ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 700.0f));
        ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "drive", 50.0f));
        ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_post", 1.0f));
    }

    const auto a = renderDemo (*lv2, 0.5);
    const auto b = renderDemo (*vst3, 0.5);
    EXPECT_LT (worstDifference (a, b), 1e-6f);
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
}

TEST_F (HostedLv2, TheHostStartsFromTheValuesThePluginPlays)
{
    // Each parameter is a control port that the host owns and starts from the
    // port's declared default: the start-up preset, what a new instance plays.
    auto lv2 = loadLv2();
    ASSERT_NE (lv2, nullptr);

    int ours = 0;
    for (auto* p : lv2->getParameters())
        ours += p != lv2->getBypassParameter() ? 1 : 0;
    EXPECT_EQ (ours, (int) vorlane::numParameters);

    // Values of "Typical", several away from the parameters' own defaults.
    const std::pair<const char*, float> typical[] = {
        { "filter_cutoff", 2200.0f }, { "filter_resonance", 35.0f }, { "filter_cutoff_mod_depth", 50.0f },
        { "drive", 15.0f }, { "shape", 25.0f }, { "out_gain", -5.0f }, { "dry_wet", 100.0f }, { "lfo_sync", 1.0f },
    };
    for (const auto& [id, value] : typical)
        EXPECT_FLOAT_EQ (hostValue (*lv2, id), value) << id;

    // The host's start changes nothing: the LV2 plays what the VST3 plays.
    auto vst3 = load (48000.0, 256);
    ASSERT_NE (vst3, nullptr);
    const auto a = renderDemo (*lv2, 0.5);
    const auto b = renderDemo (*vst3, 0.5);
    EXPECT_LT (worstDifference (a, b), 1e-6f);

    // Without the start-up preset in the user's folder, the LV2 still starts
    // from the one it embeds, where the host starts its ports: the sound the
    // host shows plays under the name it belongs to (not "INIT").
    const auto presetName = [] (juce::AudioPluginInstance& p)
    {
        const auto document = vorlane::host::currentPluginDocument (p);
        const auto* name = document != nullptr ? document->getChildByName ("Preset_Name") : nullptr;
        return name != nullptr ? name->getStringAttribute ("Preset_Name") : juce::String ("(none)");
    };
    EXPECT_EQ (presetName (*lv2), "Typical");
    startup.deleteFile();
    auto other = loadLv2();
    ASSERT_NE (other, nullptr);
    for (const auto& [id, value] : typical)
        EXPECT_FLOAT_EQ (hostValue (*other, id), value) << id;
    EXPECT_EQ (presetName (*other), "Typical");
    EXPECT_LT (worstDifference (renderDemo (*other, 0.5), b), 1e-6f);
}

TEST_F (HostedLv2, ARestoredStateReachesTheHost)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 700.0f));
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "dry_wet", 45.0f));
    processOneBlock (*plugin);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 2000.0f));
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "shape", 20.0f));
    processOneBlock (*plugin);

    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneBlock (*plugin);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "filter_cutoff"), 700.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "dry_wet"), 45.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "shape"), 25.0f);

    // The same state in a new instance: host and plug-in agree on what plays.
    auto reopened = loadLv2();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    auto vst3 = load (48000.0, 256);
    ASSERT_NE (vst3, nullptr);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*vst3, "filter_cutoff", 700.0f));
    ASSERT_TRUE (vorlane::host::setParameterPlain (*vst3, "dry_wet", 45.0f));
    EXPECT_LT (worstDifference (renderDemo (*reopened, 0.25), renderDemo (*vst3, 0.25)), 1e-6f);
}

TEST_F (HostedLv2, AReopenedSessionPlaysWhatPlayedWhenItWasSaved)
{
    // The host sets Cutoff; then a MIDI program change (editor closed) moves it
    // inside the plug-in, which the host never shows. JUCE's LV2 hosting saves
    // its port values with the plug-in's state, as a DAW's session does.
    const auto folder = presetsFolder().getChildFile ("MIDI");
    ASSERT_TRUE (folder.createDirectory());
    const struct Program
    {
        juce::File file;
        ~Program() { file.deleteFile(); }
    } program { folder.getChildFile ("000 lv2 reload.vnpr") };
    ASSERT_TRUE (program.file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Vorlane Extended_Sync="1"><PARAM id="filter_cutoff" value="700"/></Vorlane>)"));

    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff", 5000.0f));
    processOneBlock (*plugin);
    juce::AudioBuffer<float> block (2, plugin->getBlockSize());
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 0), 0);
    plugin->processBlock (block, midi);
    processOneBlock (*plugin);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "filter_cutoff"), 5000.0f);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto reopened = loadLv2();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());

    // What plays is what played: the VST3 at the program's cutoff.
    auto vst3 = load (48000.0, 256);
    ASSERT_NE (vst3, nullptr);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*vst3, "filter_cutoff", 700.0f));
    EXPECT_LT (worstDifference (renderDemo (*reopened, 0.25), renderDemo (*vst3, 0.25)), 1e-6f);
}

/** A host's transport rolling at 90 BPM. With onlyAtStart it gives its
    position for the first block only, as an LV2 host that sends the position
    only when it changes (Ardour). */
struct Transport : juce::AudioPlayHead
{
    explicit Transport (bool onlyAtStartIn) : onlyAtStart (onlyAtStartIn) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (onlyAtStart && calls++ > 0)
            return {};

        PositionInfo info;
        info.setBpm (90.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (0);
        info.setPpqPosition (0.0);
        info.setPpqPositionOfLastBarStart (0.0);
        info.setBarCount (0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }

    const bool onlyAtStart;
    mutable int calls = 0;
};

TEST_F (HostedLv2, KeepsTheHostsTempoBetweenItsMessages)
{
    // The synced LFO follows the host's tempo, and no tempo means 120 BPM: a
    // tempo heard once must hold until the host sends another.
    auto lv2 = loadLv2();
    ASSERT_NE (lv2, nullptr);
    auto vst3 = load (48000.0, 256);
    ASSERT_NE (vst3, nullptr);
    auto at120 = load (48000.0, 256);
    ASSERT_NE (at120, nullptr);

    Transport once (true), always (false);
    lv2->setPlayHead (&once);
    vst3->setPlayHead (&always);

    for (auto* plugin : { lv2.get(), vst3.get(), at120.get() })
    {
        ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_cutoff_mod_depth", 100.0f));
        ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "lfo_synced_rate", 16.0f));
    }

    const auto a = renderDemo (*lv2, 1.0);
    const auto b = renderDemo (*vst3, 1.0);
    const auto c = renderDemo (*at120, 1.0);
    EXPECT_GT (once.calls, 1);
    EXPECT_LT (worstDifference (a, b), 1e-6f);
    EXPECT_GT (worstDifference (a, c), 1e-2f) << "the case does not tell 90 from 120 BPM";

    lv2->setPlayHead (nullptr);
    vst3->setPlayHead (nullptr);
}

TEST_F (HostedLv2, ThePluginsOwnChangesReachTheHostThroughItsEditor)
{
    // MIDI program changes load presets inside the plug-in. The editor writes
    // the new values to the ports through the host: at once while it is open,
    // and what changed while it was closed when it opens.
    const auto folder = presetsFolder().getChildFile ("MIDI");
    ASSERT_TRUE (folder.createDirectory());
    const struct Programs
    {
        juce::File a, b;
        ~Programs() { a.deleteFile(); b.deleteFile(); }
    } programs { folder.getChildFile ("000 lv2 a.vnpr"), folder.getChildFile ("001 lv2 b.vnpr") };
    ASSERT_TRUE (programs.a.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Vorlane Extended_Sync="1"><PARAM id="filter_cutoff" value="900"/><PARAM id="drive" value="60"/></Vorlane>)"));
    ASSERT_TRUE (programs.b.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Vorlane Extended_Sync="1"><PARAM id="filter_cutoff" value="1500"/><PARAM id="drive" value="30"/></Vorlane>)"));

    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    const auto programChange = [&plugin] (int program)
    {
        juce::AudioBuffer<float> block (2, plugin->getBlockSize());
        block.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
        plugin->processBlock (block, midi);
    };
    const auto runUntilDrive = [&plugin] (float drive)
    {
        for (int i = 0; i < 40 && hostValue (*plugin, "drive") != drive; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
            processOneBlock (*plugin);
        }
    };

    // Editor closed: the plug-in plays program a; the host cannot be told yet.
    programChange (0);
    runUntilDrive (60.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "drive"), 15.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    runUntilDrive (60.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "filter_cutoff"), 900.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "drive"), 60.0f);

    programChange (1);
    runUntilDrive (30.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "filter_cutoff"), 1500.0f);
    EXPECT_FLOAT_EQ (hostValue (*plugin, "drive"), 30.0f);
    editor.reset();
}

} // namespace

namespace
{

TEST (Lv2Bundle, MetadataNamesTheMakerAndThePresets)
{
    juce::String all;
    for (const auto& ttl : juce::File (vorlane::hosted::lv2Bundle()).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        all << ttl.loadFileAsString();

    EXPECT_TRUE (all.contains ("foaf:name \"Halvern_Audio\"")) << all;
    EXPECT_TRUE (all.contains ("foaf:homepage <https://halvern-audio.com>")) << all;
    EXPECT_TRUE (all.contains ("foaf:mbox <mailto:support@halvern-audio.com>")) << all;
    EXPECT_TRUE (all.contains ("a pset:Preset")) << all;
    // The factory presets, without a preset for JUCE's placeholder program.
    EXPECT_TRUE (all.contains ("rdfs:label \"Acid Squelch\"")) << all;
    EXPECT_FALSE (all.contains ("rdfs:label \"Default\"")) << all;
    // An empty IRI would name the metadata file itself.
    EXPECT_FALSE (all.contains ("<>")) << all;
}

TEST (Vst3Bundle, ModuleInfoIsWhatTheModuleReports)
{
    using namespace Steinberg;
    const juce::File bundle (vorlane::hosted::vst3Bundle());
    juce::var info;
    ASSERT_TRUE (juce::JSON::parse (bundle.getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString(), info).wasOk());
    const auto cidText = [] (const TUID cid)
    {
        char8 text[33] {};
        FUID::fromTUID (cid).toString (text);
        return juce::String (text);
    };

    // The module's factory, asked as a bare VST3 host asks it.
    auto* module = dlopen (bundle.getChildFile ("Contents/x86_64-linux/Vorlane.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
    ASSERT_TRUE (entry != nullptr && entry (module));
    auto* getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), kResultOk);
    const auto& f = info["Factory Info"];
    EXPECT_EQ (info["Name"].toString(), "Vorlane");
    EXPECT_EQ (f["Vendor"].toString(), factoryInfo.vendor);
    EXPECT_EQ (f["URL"].toString(), factoryInfo.url);
    EXPECT_EQ (f["E-Mail"].toString(), factoryInfo.email);
    EXPECT_EQ ((bool) f["Flags"]["Unicode"], (factoryInfo.flags & PFactoryInfo::kUnicode) != 0);
    EXPECT_EQ ((bool) f["Flags"]["Classes Discardable"], (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0);
    EXPECT_EQ ((bool) f["Flags"]["Component Non Discardable"], (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0);

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    const auto* classes = info["Classes"].getArray();
    ASSERT_NE (classes, nullptr);
    ASSERT_EQ (classes->size(), factory->countClasses());
    juce::StringPairArray cidOfCategory;
    for (int i = 0; i < classes->size(); ++i)
    {
        PClassInfo2 c;
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), kResultOk);
        const auto& e = classes->getReference (i);
        juce::StringArray subCategories;
        for (const auto& sub : *e["Sub Categories"].getArray())
            subCategories.add (sub.toString());
        EXPECT_EQ (e["CID"].toString(), cidText (c.cid)) << i;
        EXPECT_EQ (e["Category"].toString(), c.category) << i;
        EXPECT_EQ (e["Name"].toString(), c.name) << i;
        EXPECT_EQ (e["Vendor"].toString(), c.vendor) << i;
        EXPECT_EQ (e["Version"].toString(), c.version) << i;
        EXPECT_EQ (e["SDKVersion"].toString(), c.sdkVersion) << i;
        EXPECT_EQ (subCategories.joinIntoString ("|"), c.subCategories) << i;
        EXPECT_EQ ((int64) e["Class Flags"], (int64) c.classFlags) << i;
        EXPECT_EQ ((int64) e["Cardinality"], (int64) c.cardinality) << i;
        cidOfCategory.set (c.category, cidText (c.cid));
    }
    factory2->release();
    EXPECT_EQ (info["Version"].toString(), (*classes)[0]["Version"].toString());

    // The same plug-in through JUCE's hosting: its name, vendor, version and
    // categories, and the controller its component names.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, vorlane::hosted::vst3Bundle());
    ASSERT_EQ (found.size(), 1);
    const auto& audio = (*classes)[0];
    EXPECT_EQ (audio["Category"].toString(), "Audio Module Class");
    EXPECT_EQ (audio["Name"].toString(), found[0]->name);
    EXPECT_EQ (audio["Vendor"].toString(), found[0]->manufacturerName);
    EXPECT_EQ (audio["Version"].toString(), found[0]->version);
    EXPECT_TRUE (found[0]->category.startsWith (audio["Sub Categories"][0].toString())) << found[0]->category;

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);
    TUID controller {};
    ASSERT_EQ (visitor.component->getControllerClassId (controller), kResultOk);
    EXPECT_EQ (cidOfCategory["Component Controller Class"], cidText (controller));
}

TEST (Vst3Bundle, EmbedsEveryResource)
{
    const auto binaries = juce::File (vorlane::hosted::vst3Bundle()).getChildFile ("Contents")
                              .findChildFiles (juce::File::findFiles, true, "*.so");
    ASSERT_EQ (binaries.size(), 1);
    juce::MemoryBlock library;
    ASSERT_TRUE (binaries[0].loadFileAsData (library));
    const auto* begin = static_cast<const char*> (library.getData());
    const auto* end = begin + library.getSize();

    const auto resources = juce::File (VORLANE_RESOURCES_DIR).findChildFiles (juce::File::findFiles, false, "*.svg;*.ttf");
    EXPECT_EQ (resources.size(), 25);

    for (const auto& resource : resources)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (resource.loadFileAsData (data));
        const auto* first = static_cast<const char*> (data.getData());
        EXPECT_NE (std::search (begin, end, first, first + data.getSize()), end) << resource.getFileName();
    }
}

} // namespace
