// How the plug-in behaves in a host's session: the host's bypass switch, the
// latency it compensates (in real time and while it renders offline) and the
// tail it waits for. Through the built VST3 and LV2, as a host loads them.
#include "Hosted.h"

#include <cmath>
#include <functional>

namespace
{

using vorlane::hosted::load;
using vorlane::hosted::loadLv2;
using vorlane::hosted::lv2Uri;

constexpr double rate = 48000.0;
constexpr int block = 512;

/** Latency a QUALITY factor adds: 0 at 2x, 3 at 4x, 4 at 8x and 16x. */
int latencyOf (int factor) { return factor >= 8 ? 4 : factor >= 4 ? 3 : 0; }

/** Lets the host take in what the plug-in announced (a latency change). */
void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

/** Restores the plug-in's document with the two quality settings, as a
    project saved with them would (render 0: the same as playback). */
void setQuality (juce::AudioPluginInstance& plugin, int playback, int render)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto document = vorlane::host::pluginDocumentIn (state);
    ASSERT_NE (document, nullptr);
    document->setAttribute ("Quality_Playback", playback);
    document->setAttribute ("Quality_Render", render);
    const auto edited = vorlane::host::vst3HostStateFor (*document);
    plugin.setStateInformation (edited.getData(), (int) edited.getSize());
    settle();
}

/** Renders the input in host blocks; beforeBlock (block index) runs before each. */
juce::AudioBuffer<float> renderWith (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                     const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> out (2, input.getNumSamples()), buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0, k = 0; start < input.getNumSamples(); start += block, ++k)
    {
        const int len = juce::jmin (block, input.getNumSamples() - start);
        buffer.setSize (2, len, false, false, true);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, start, len);
        if (beforeBlock)
            beforeBlock (k);
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, buffer, c, 0, len);
    }
    return out;
}

juce::AudioBuffer<float> sine (double freq, float amp, double seconds)
{
    juce::AudioBuffer<float> b (2, (int) (seconds * rate));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * i / rate));
    return b;
}

/** Drive and a resonant low-pass: a bypass switch is heard against it. */
void setAudibleSound (juce::AudioPluginInstance& plugin)
{
    for (const auto& [id, value] : { std::pair { "filter_cutoff", 700.0f }, { "filter_resonance", 60.0f },
                                     { "drive", 60.0f }, { "shape", 30.0f } })
        ASSERT_TRUE (vorlane::host::setParameterPlain (plugin, id, value)) << id;
}

void setBypass (juce::AudioPluginInstance& plugin, bool bypassed)
{
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
}

TEST (HostSession, BypassKeepsTheVst3ParameterIdOfEarlierVersions)
{
    // Earlier versions had JUCE's own bypass parameter, 'byps': a project
    // that automated the host's bypass finds it under the same ID.
    auto plugin = load (rate, block);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), juce::String (0x62797073)); // 'byps'
    EXPECT_EQ (bypass->getName (100), "Bypass");
}

//==============================================================================
TEST (HostSession, BypassedOutputIsTheInputDelayedByTheReportedLatency)
{
    const auto input = vorlane::host::makeDemoSignal (rate, 0.5);

    for (int factor : { 2, 4, 8, 16 })
    {
        auto plugin = load (rate, block);
        ASSERT_NE (plugin, nullptr);
        setQuality (*plugin, factor, 0);
        setAudibleSound (*plugin);
        setBypass (*plugin, true);

        const auto out = renderWith (*plugin, input);
        const int latency = plugin->getLatencySamples();
        EXPECT_EQ (latency, latencyOf (factor));

        // Past the crossfade into bypass, every bit is the input's.
        int mismatches = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 2 * block; i < out.getNumSamples(); ++i)
                mismatches += out.getSample (c, i) != input.getSample (c, i - latency);
        EXPECT_EQ (mismatches, 0) << factor << "x";
    }
}

/** Largest sample-to-sample step of channel 0 in [from, to). */
float largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    float worst = 0.0f;
    for (int i = juce::jmax (1, from); i < juce::jmin (to, b.getNumSamples()); ++i)
        worst = std::max (worst, std::abs (b.getSample (0, i) - b.getSample (0, i - 1)));
    return worst;
}

TEST (HostSession, BypassSwitchesWithoutAJumpInBothFormats)
{
    // A 110 Hz sine through drive and a resonant low-pass, bypassed at block
    // 40 and back at block 80: around each switch no step is larger than the
    // largest the signal makes elsewhere (an instant switch makes one of 4 to
    // 8 times that; the crossfade's own slope adds well under 10 %).
    std::vector<std::pair<const char*, std::unique_ptr<juce::AudioPluginInstance>>> plugins;
    plugins.emplace_back ("VST3", load (rate, block));
    if (lv2Uri().isNotEmpty())
        plugins.emplace_back ("LV2", loadLv2 (rate, block));

    for (auto& [format, plugin] : plugins)
    {
        ASSERT_NE (plugin, nullptr) << format;
        setAudibleSound (*plugin);
        const auto out = renderWith (*plugin, sine (110.0, 0.5f, 120 * block / rate), [&] (int k)
        {
            if (k == 40 || k == 80)
                setBypass (*plugin, k == 40);
        });

        const int on = 40 * block, off = 80 * block, window = 2048;
        const float elsewhere = std::max ({ largestStep (out, 10 * block, on - window),
                                            largestStep (out, on + window, off - window),
                                            largestStep (out, off + window, out.getNumSamples()) });
        EXPECT_GT (elsewhere, 0.005f) << format;
        EXPECT_LE (largestStep (out, on - window, on + window), 1.1f * elsewhere) << format << ": into bypass";
        EXPECT_LE (largestStep (out, off - window, off + window), 1.1f * elsewhere) << format << ": out of bypass";

        // Bypassed, the plain sine (the LV2 at 2x, no latency); processed, not.
        EXPECT_EQ (out.getSample (0, 70 * block), sine (110.0, 0.5f, 71 * block / rate).getSample (0, 70 * block)) << format;
    }
}

//==============================================================================
/** Index of the largest magnitude of channel 0 in [from, to). */
int peakIndex (const juce::AudioBuffer<float>& b, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, best)))
            best = i;
    return best;
}

/** Delay of the dry path: an impulse at 0.4 s with the mix fully dry. */
int measuredDryDelay (juce::AudioPluginInstance& plugin)
{
    EXPECT_TRUE (vorlane::host::setParameterPlain (plugin, "dry_wet", 0.0f));
    juce::AudioBuffer<float> impulse (2, (int) (0.45 * rate));
    impulse.clear();
    const int at = (int) (0.4 * rate);
    impulse.setSample (0, at, 0.5f);
    impulse.setSample (1, at, 0.5f);
    const auto out = renderWith (plugin, impulse);
    return peakIndex (out, at - 16, at + 16) - at;
}

/** The fully wet output of a 200 Hz sine through the distortion at drive 0. */
juce::AudioBuffer<float> wetSine (juce::AudioPluginInstance& plugin)
{
    EXPECT_TRUE (vorlane::host::setParameterPlain (plugin, "dry_wet", 100.0f));
    return renderWith (plugin, sine (200.0, 0.25f, 0.45));
}

/** The whole-sample shift (within +-2 of guess) that lines out up with the
    2x output best over the last 0.1 s. */
int bestShift (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& standard, int guess)
{
    int best = guess;
    float bestError = std::numeric_limits<float>::max();
    for (int shift = guess - 2; shift <= guess + 2; ++shift)
    {
        float error = 0.0f;
        for (int i = out.getNumSamples() - (int) (0.1 * rate); i < out.getNumSamples() - 8; ++i)
            error = std::max (error, std::abs (out.getSample (0, i) - standard.getSample (0, i - shift)));
        if (error < bestError)
        {
            bestError = error;
            best = shift;
        }
    }
    return best;
}

TEST (HostSession, LatencyHoldsWhenTheHostRendersOffline)
{
    // For every PLAYBACK / RENDER pair, playing and rendering offline: the
    // latency reported is the same in both modes, it is the dry path's delay,
    // and the wet path keeps its 2x alignment to it.
    juce::AudioBuffer<float> standardWet;

    for (int playback : { 2, 4, 8, 16 })
    {
        for (int render : { 0, 2, 4, 8, 16 })
        {
            auto plugin = load (rate, block);
            ASSERT_NE (plugin, nullptr);
            setQuality (*plugin, playback, render);
            ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "filter_active", 0.0f));
            ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "drive", 0.0f));
            const int expected = std::max (latencyOf (playback), latencyOf (render == 0 ? playback : render));
            const auto pair = juce::String (playback) + "x / " + (render == 0 ? juce::String ("same") : juce::String (render) + "x");

            for (bool offline : { false, true })
            {
                const auto where = pair + (offline ? ", offline" : ", real time");
                if (offline)
                {
                    plugin->releaseResources();
                    plugin->setNonRealtime (true);
                    plugin->prepareToPlay (rate, block);
                    settle();
                }

                EXPECT_EQ (plugin->getLatencySamples(), expected) << where;
                EXPECT_EQ (measuredDryDelay (*plugin), expected) << where;

                const auto wet = wetSine (*plugin);
                if (playback == 2 && render == 0 && ! offline)
                    standardWet = wet;
                EXPECT_EQ (bestShift (wet, standardWet, expected), expected) << where;
            }
        }
    }
}

/** The LV2's quality settings, through its host state (the plug-in's own
    document rides in it in JUCE's base-64 form). */
bool setLv2Quality (juce::AudioPluginInstance& plugin, int playback, int render)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto text = state.toString();
    const auto start = text.indexOf ("\"") + 1;
    for (int from = start; from > 0; from = text.indexOf (from, "\"") + 1)
    {
        const int end = text.indexOf (from, "\"");
        juce::MemoryBlock document;
        if (end < 0 || ! document.fromBase64Encoding (text.substring (from, end)))
            continue;
        auto xml = juce::AudioProcessor::getXmlFromBinary (document.getData(), (int) document.getSize());
        if (xml == nullptr || ! xml->hasTagName ("Vorlane"))
            continue;

        xml->setAttribute ("Quality_Playback", playback);
        xml->setAttribute ("Quality_Render", render);
        juce::AudioProcessor::copyXmlToBinary (*xml, document);
        text = text.substring (0, from) + document.toBase64Encoding() + text.substring (end);
        plugin.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        settle();
        return true;
    }
    return false;
}

TEST (HostSession, Lv2LatencyIsTheDryPathsDelayPlayingAndRendering)
{
    if (lv2Uri().isEmpty())
        GTEST_SKIP() << "VORLANE_LV2_URI not set";

    for (const auto& [playback, render] : { std::pair { 2, 0 }, { 2, 16 }, { 8, 2 }, { 4, 0 }, { 4, 8 } })
    {
        auto plugin = loadLv2 (rate, block);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (setLv2Quality (*plugin, playback, render));
        const int expected = std::max (latencyOf (playback), latencyOf (render == 0 ? playback : render));

        for (bool offline : { false, true })
        {
            if (offline)
            {
                plugin->releaseResources();
                plugin->setNonRealtime (true);
                plugin->prepareToPlay (rate, block);
            }
            const auto where = juce::String (playback) + "x / " + juce::String (render) + (offline ? ", offline" : ", real time");
            EXPECT_EQ (measuredDryDelay (*plugin), expected) << where;
            EXPECT_EQ (plugin->getLatencySamples(), expected) << where;
        }
    }
}

//==============================================================================
TEST (HostSession, TailCoversTheRingAndNoMore)
{
    // A full-scale sine at the cutoff (what excites the filter most) for
    // 1 s, then silence: the tail the host
    // is told covers the time until the output stays below -90 dBFS, and is
    // not absurdly longer where the sound dies. Where it is infinite the
    // chain must really go on sounding.
    struct Case { const char* name; std::vector<std::pair<const char*, float>> settings; };
    const Case cases[] = {
        { "stages off", { { "filter_active", 0 }, { "distortion_active", 0 } } },
        { "defaults", {} },
        { "low resonance", { { "filter_cutoff", 1000 }, { "filter_resonance", 20 } } },
        { "resonance 60 %", { { "filter_cutoff", 1000 }, { "filter_resonance", 60 } } },
        { "resonance 60 %, low", { { "filter_cutoff", 400 }, { "filter_resonance", 60 } } },
        { "resonance 80 %", { { "filter_cutoff", 3000 }, { "filter_resonance", 80 } } },
        { "near singing, 300 Hz", { { "filter_cutoff", 300 }, { "filter_resonance", 40 } } },
        { "near singing, 200 Hz", { { "filter_cutoff", 200 }, { "filter_resonance", 30 } } },
        { "high resonance", { { "filter_cutoff", 2000 }, { "filter_resonance", 90 }, { "bpf_gain", 0 } } },
        { "self-oscillating", { { "filter_cutoff", 300 }, { "filter_resonance", 95 }, { "feedback", 60 } } },
        { "feedback", { { "feedback", 60 }, { "filter_active", 0 } } },
        { "strong feedback", { { "feedback", 90 }, { "drive", 40 }, { "filter_active", 0 } } },
        { "distortion off", { { "distortion_active", 0 }, { "filter_cutoff", 800 }, { "filter_resonance", 40 } } },
    };

    const double silence = 3.0;
    const int stop = (int) (1.0 * rate); // the smoothed settings have arrived
    constexpr float quiet = 3.1622776e-5f; // -90 dBFS

    for (const auto& c : cases)
    {
        auto plugin = load (rate, block);
        ASSERT_NE (plugin, nullptr);
        float cutoff = 11000.0f;
        for (const auto& [id, value] : c.settings)
        {
            ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, id, value)) << c.name << " " << id;
            if (juce::String (id) == "filter_cutoff")
                cutoff = value;
        }

        auto input = sine (cutoff, 1.0f, 1.0 + silence);
        input.clear (stop, input.getNumSamples() - stop);
        const auto out = renderWith (*plugin, input);
        const double reported = plugin->getTailLengthSeconds();

        int last = stop;
        for (int i = stop; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) >= quiet || std::abs (out.getSample (1, i)) >= quiet)
                last = i;
        const double measured = (last - stop) / rate;
        std::printf ("  tail %-22s reported %8.3f s   measured %6.3f s\n", c.name, reported, measured);

        if (std::isinf (reported))
        {
            EXPECT_GE (last, out.getNumSamples() - (int) (0.1 * rate)) << c.name << ": reported infinite, but it dies";
            continue;
        }
        EXPECT_LT (last, out.getNumSamples() - (int) (0.5 * rate)) << c.name << ": still sounding";
        EXPECT_GE (reported, measured) << c.name;
        EXPECT_LE (reported, 3.0 * measured + 0.1) << c.name;
    }
}

//==============================================================================
TEST (HostSession, Lv2HostListsTheFactoryPresetsAndLoadsThem)
{
    // The LV2 bundle's presets, as JUCE's LV2 hosting (lilv) lists them: every
    // factory preset by name; loading one gives the host the preset file's
    // values, the plug-in the preset's name, and the sound the VST3 makes with
    // the same preset.
    if (lv2Uri().isEmpty())
        GTEST_SKIP() << "VORLANE_LV2_URI not set";

    const auto programsOf = [] (juce::AudioPluginInstance& p)
    {
        juce::StringArray names;
        for (int i = 0; i < p.getNumPrograms(); ++i)
            names.add (p.getProgramName (i));
        return names;
    };
    auto plugin = loadLv2 (rate, 256);
    ASSERT_NE (plugin, nullptr);
    const auto programs = programsOf (*plugin);

    const auto files = juce::File (VORLANE_RESOURCES_DIR).getChildFile ("presets").findChildFiles (juce::File::findFiles, false, "*.vnpr");
    ASSERT_GE (files.size(), 33);
    for (const auto& file : files)
        EXPECT_TRUE (programs.contains (file.getFileNameWithoutExtension())) << file.getFileName();

    for (const char* name : { "Acid Squelch", "Triplet Swells" })
    {
        const auto file = juce::File (VORLANE_RESOURCES_DIR).getChildFile ("presets").getChildFile (juce::String (name) + ".vnpr");
        const auto document = juce::parseXML (file);
        ASSERT_NE (document, nullptr);

        plugin = loadLv2 (rate, 256); // the LFO from its start, as in the VST3 below
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (programsOf (*plugin).indexOf (name));

        // The preset names itself in its state: the plug-in takes the name its
        // editor shows (the document's), not the one it had before.
        const auto shown = vorlane::host::currentPluginDocument (*plugin);
        ASSERT_NE (shown, nullptr);
        ASSERT_NE (shown->getChildByName ("Preset_Name"), nullptr);
        EXPECT_EQ (shown->getChildByName ("Preset_Name")->getStringAttribute ("Preset_Name"), name);
        for (const auto* param : document->getChildWithTagNameIterator ("PARAM"))
        {
            const auto value = (float) param->getDoubleAttribute ("value");
            EXPECT_NEAR (vorlane::hosted::hostValue (*plugin, param->getStringAttribute ("id")), value,
                         std::max (1e-3f, std::abs (value) * 1e-5f)) << name << " " << param->getStringAttribute ("id");
        }

        auto vst3 = load (rate, 256);
        ASSERT_NE (vst3, nullptr);
        const auto state = vorlane::host::vst3HostStateFor (*document);
        vst3->setStateInformation (state.getData(), (int) state.getSize());
        const auto input = vorlane::host::makeDemoSignal (rate, 0.5);
        double seconds = 0.0;
        const auto a = vorlane::host::render (*plugin, input, 256, seconds);
        const auto b = vorlane::host::render (*vst3, input, 256, seconds);
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = (int) (0.3 * rate); i < a.getNumSamples(); ++i) // past the smoothing of the change
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        EXPECT_LT (worst, 1e-3f) << name;
    }
}

} // namespace
