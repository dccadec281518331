// The built Vorlane.clap in a small CLAP host of the tests' own, checked
// against the built VST3 loaded through JUCE's hosting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "ClapTestHost.h"
#include "PluginHost.h"
#include "Source/Parameters.h"
#include "Source/StateFormat.h"

namespace
{
// The path comes from a macro the build defines. The tests below open their hosts and the factory
// from this one module.
const std::string clapFile = VORLANE_CLAP_FILE;
using Host = ClapTestHost;

// A failed load is recorded here with JUCE's error text, and null is still returned: ASSERT cannot
// be used in a function with a return value. Callers therefore assert on the result before they
// use it.
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Finds a spec by a linear search over the ID strings and throws for a name that is not in the
// list. "bypass" is not one of the specs, so callers deal with it before they come here.
const vorlane::ParameterSpec& spec (const std::string& id)
{
    for (const auto& s : vorlane::parametersInHostOrder())
        if (id == s.id)
            return s;
    throw std::runtime_error ("no parameter " + id);
}

/** The CLAP id of a parameter ID string: the number the VST3 uses. */
clap_id idOf (const std::string& id)
{
    // The cast binds before the mask: the signed hash becomes unsigned, then its top bit is
    // cleared. A hash of -1 turns into 0xffffffff and then 0x7fffffff. CLAP_INVALID_ID has all 32
    // bits set, so no string can produce it.
    return (clap_id) juce::String (id).hashCode() & 0x7fffffffu;
}

// A spec holds a pointer to a member of this struct, so `ranges.*(s.range)` picks out the range
// that belongs to it.
const vorlane::ParameterRanges ranges;

/** The normalised value JUCE's parameter takes for a plain value. */
float normalised (const std::string& id, float plain)
{
    // The bypass has no spec, so it must leave before spec() is reached, which would throw. It is
    // a switch: 0.5 and above is on.
    if (id == "bypass")
        return plain >= 0.5f ? 1.0f : 0.0f;
    const auto& range = ranges.*(spec (id).range);
    // Snapping comes first, so a value between two steps or outside the range becomes a legal one
    // before it is scaled to 0..1.
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

// One automation point, used for both formats. `plain` is in the parameter's own units: the CLAP
// receives it as it is, the VST3 through normalised().
struct Change
{
    // Counted in blocks of `changeBlock` frames by renderClap and in the render's own blocks by
    // renderVst3. The two agree on the moment when both sizes are the same, 512 in the comparisons
    // below.
    int block;
    std::string id; // a parameter ID, or "bypass"
    float plain;
};

// The tests write "bypass", but the id the plug-in gives that parameter is the hash of another
// string, which is swapped in before hashing. The identity test checks the result against
// get_info.
clap_id clapIdOf (const std::string& id) { return idOf (id == "bypass" ? "bypass_xhbfkwj" : id); }

// The hosted bypass is looked up by its name, the others by their ID string.
juce::AudioProcessorParameter* vst3Parameter (juce::AudioPluginInstance& p, const std::string& id)
{
    return vorlane::host::findParameter (p, id == "bypass" ? "Bypass" : juce::String (id));
}

/** Renders the demo through the CLAP in blocks of `clapBlock` frames
    (activated for `maxFrames`), changes at the start of their blocks. */
juce::AudioBuffer<float> renderClap (Host& host, const juce::AudioBuffer<float>& input, uint32_t clapBlock,
                                     const std::vector<Change>& changes, int changeBlock)
{
    // Processing is in place, so it works on a copy and the caller's input can be used again for
    // the next render.
    juce::AudioBuffer<float> out (input);
    const int n = input.getNumSamples();
    for (int start = 0, block = 0; start < n; start += (int) clapBlock, ++block)
    {
        std::vector<clap_event_param_value_t> events;
        // A change is sent when its frame is exactly the start of a block. With 1024-frame blocks
        // and a changeBlock of 512, index 10 is frame 5120, the start of block 5, but index 11 is
        // frame 5632, where no block starts, and it would never be sent. Changes for such a render
        // need even indexes.
        for (const auto& c : changes)
            if (c.block * changeBlock == start)
                events.push_back (Host::paramEvent (clapIdOf (c.id), c.plain));
        // The headers point into `events`, so they are collected after that vector is complete. A
        // push_back in between could move its storage and leave them dangling.
        std::vector<const clap_event_header_t*> headers;
        for (const auto& e : events)
            headers.push_back (&e.header);

        // The last block may be shorter: 22050 frames in blocks of 256 end with one of 34.
        const auto len = (uint32_t) std::min ((int) clapBlock, n - start);
        EXPECT_EQ (host.process (out.getWritePointer (0, start), out.getWritePointer (1, start), len, headers),
                   CLAP_PROCESS_CONTINUE);
    }
    return out;
}

// The VST3 counterpart of renderClap. Values are set before processBlock, which makes them apply
// from the start of the block, like the CLAP's parameter events at time 0.
juce::AudioBuffer<float> renderVst3 (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                     int block, const std::vector<Change>& changes)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int start = 0, index = 0; start < input.getNumSamples(); start += block, ++index)
    {
        for (const auto& c : changes)
            if (c.block == index)
                vst3Parameter (plugin, c.id)->setValue (normalised (c.id, c.plain));

        const int len = std::min (block, input.getNumSamples() - start);
        // The view refers to the channels of `out` from `start` on and copies nothing, so the
        // plug-in writes its result straight into the buffer that is returned.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, len);
        plugin.processBlock (view, midi);
    }
    return out;
}

// Compares with memcmp, not ==, so 0.0 and -0.0 count as different and two NaNs with the same bits
// as equal. The left channel is scanned to its end before the right one, so the frame reported may
// not be the earliest over both. The length is taken from `a`; `b` must have at least as many
// frames.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& firstDifference)
{
    firstDifference = -1;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (c, i), b.getReadPointer (c, i), sizeof (float)) != 0)
            {
                firstDifference = i;
                return false;
            }
    return true;
}

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& b)
{
    const auto* p = static_cast<const uint8_t*> (b.getData());
    return { p, p + b.getSize() };
}

/** The plug-in document inside a CLAP state (the same framed document the VST3 stores). */
std::unique_ptr<juce::XmlElement> documentOf (const std::vector<uint8_t>& state)
{
    // Gives null when the bytes do not hold a framed XML document.
    return juce::AudioProcessor::getXmlFromBinary (state.data(), (int) state.size());
}

// The inverse of documentOf. Together they let a test save a state, edit its attributes or
// elements and load it again as if a plug-in had written it.
std::vector<uint8_t> stateOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return bytesOf (block);
}

/** Lets JUCE's VST3 hosting take in what the plug-in announced (a latency change). */
void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

// The hosted instance takes its state in the form vst3HostStateFor builds around the document, not
// as the bare document a CLAP state holds. settle() runs before returning so that the caller can
// read the latency that follows from the new state.
void loadIntoVst3 (juce::AudioPluginInstance& vst3, const juce::XmlElement& document)
{
    const auto state = vorlane::host::vst3HostStateFor (document);
    vst3.setStateInformation (state.getData(), (int) state.getSize());
    settle();
}

// Delivers events in a block of zeros and throws the audio away. The status is not checked, so it
// can also be called on an instance that refuses to process.
void processSilence (Host& host, uint32_t frames, const std::vector<const clap_event_header_t*>& events = {})
{
    std::vector<float> l (frames), r (frames);
    host.process (l.data(), r.data(), frames, events);
}
} // namespace

//==============================================================================
TEST (Clap, IdentityPortsAndParametersAsAHostSeesThem)
{
    const auto* factory = Host::factory (clapFile);
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    const auto* d = factory->get_plugin_descriptor (factory, 0);
    EXPECT_STREQ (d->id, "com.halvern-audio.vorlane");
    EXPECT_STREQ (d->name, "Vorlane");
    EXPECT_STREQ (d->vendor, "Halvern_Audio");
    EXPECT_STREQ (d->version, VORLANE_VERSION);
    std::vector<std::string> features;
    // The feature list has no count; it ends with a null pointer.
    for (auto** f = d->features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "filter", "distortion", "stereo" }));
    // Without a host the factory must return null and not an instance.
    EXPECT_EQ (factory->create_plugin (factory, nullptr, d->id), nullptr);

    Host host (clapFile);
    for (const char* missing : { "clap.no-such-extension", "" })
        EXPECT_EQ (host.plugin->get_extension (host.plugin, missing), nullptr);

    // Ports: one stereo main input and output, one MIDI input.
    for (bool isInput : { true, false })
    {
        ASSERT_EQ (host.audioPorts->count (host.plugin, isInput), 1u);
        clap_audio_port_info_t port {};
        ASSERT_TRUE (host.audioPorts->get (host.plugin, 0, isInput, &port));
        EXPECT_EQ (port.channel_count, 2u);
        EXPECT_NE (port.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);
        // Index 1 is one past the single port, and get must refuse it.
        EXPECT_FALSE (host.audioPorts->get (host.plugin, 1, isInput, &port));
    }
    ASSERT_EQ (host.notePorts->count (host.plugin, true), 1u);
    EXPECT_EQ (host.notePorts->count (host.plugin, false), 0u);
    clap_note_port_info_t notes {};
    ASSERT_TRUE (host.notePorts->get (host.plugin, 0, true, &notes));
    // An exact match, not a bit test: no other dialect may be offered beside MIDI.
    EXPECT_EQ (notes.supported_dialects, (uint32_t) CLAP_NOTE_DIALECT_MIDI);

    // The 21 parameters in host order and the bypass, with the VST3's ids.
    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    const auto& specs = vorlane::parametersInHostOrder();
    // One more than the specs, for the bypass, which comes after them as the last index.
    ASSERT_EQ (host.params->count (host.plugin), specs.size() + 1);

    for (uint32_t i = 0; i <= specs.size(); ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (host.params->get_info (host.plugin, i, &info));
        const bool isBypass = i == specs.size();
        const std::string id = isBypass ? "bypass" : specs[i].id;

        // JUCE's hosting gives the VST3's numeric parameter id as a decimal string, so the CLAP id
        // is turned into a string to compare. This is what ties idOf() to the ids the built VST3
        // really has.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (vst3Parameter (*vst3, id));
        ASSERT_NE (hosted, nullptr) << id;
        EXPECT_EQ (juce::String (info.id), hosted->getParameterID()) << id;
        EXPECT_EQ (info.id, clapIdOf (id));
        EXPECT_EQ (info.name, (isBypass ? std::string ("Bypass") : std::string (specs[i].name)));
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, isBypass) << id;

        if (! isBypass)
        {
            const auto& range = ranges.*(specs[i].range);
            EXPECT_EQ (info.min_value, range.start) << id;
            EXPECT_EQ (info.max_value, range.end) << id;
            EXPECT_FLOAT_EQ ((float) info.default_value, specs[i].defaultValue) << id;
            // Stepped means whole-number steps or coarser over a span of at most 64. A range of 0
            // to 6 in steps of 1 qualifies; the cutoff, from 80 to 11000, does not, whatever its
            // interval.
            const bool choice = range.interval >= 1.0f && range.end - range.start <= 64.0f;
            EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, choice) << id;

            // Texts are the parameter's own, both ways.
            char text[64];
            ASSERT_TRUE (host.params->value_to_text (host.plugin, info.id, info.default_value, text, sizeof (text)));
            // A spec without a formatter has no expected text here; for it the round trip below is
            // the check.
            if (specs[i].toText != nullptr)
            {
                EXPECT_EQ (juce::String (text), specs[i].toText (specs[i].defaultValue)) << id;
            }
            double back = -1.0;
            ASSERT_TRUE (host.params->text_to_value (host.plugin, info.id, text, &back));
            // A text may be rounded, so the value read back may be off by one interval, or by 0.01
            // where the interval is finer than that.
            EXPECT_NEAR (back, info.default_value, std::max (0.01, (double) range.interval)) << id << " from " << text;
            for (const char* hostile : { "nan", "inf", "-inf", "" })
                if (host.params->text_to_value (host.plugin, info.id, hostile, &back))
                {
                    // Refusing such a text is fine, and so is any value inside the range. A NaN
                    // fails both comparisons and so fails the test.
                    EXPECT_TRUE (back >= range.start && back <= range.end) << id << " from '" << hostile << "'";
                }
        }
        else
        {
            EXPECT_NE (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
            EXPECT_EQ (info.min_value, 0.0);
            EXPECT_EQ (info.max_value, 1.0);
        }
    }

    clap_param_info_t info {};
    // The last valid index is specs.size(), the bypass, so this is the first one past the end.
    EXPECT_FALSE (host.params->get_info (host.plugin, (uint32_t) specs.size() + 1, &info));
    double v = 0;
    EXPECT_FALSE (host.params->get_value (host.plugin, 12345, &v));

    // A short text buffer gets a cut, terminated text.
    char small[4];
    ASSERT_TRUE (host.params->value_to_text (host.plugin, idOf ("lfo_wave"), 6.0, small, sizeof (small)));
    // Four bytes hold three characters and the terminator.
    EXPECT_STREQ (small, "SMO");
}

//==============================================================================
TEST (Clap, LifecyclesInTheOrdersHostsUse)
{
    // Each row: what a host does to a fresh instance; every process must give finite output.
    enum Step { activate48, activate96Small, process256, process1, processLong, stop, deactivate, flushIdle, resetCall };
    // Rows that stop early are there for the destructor: the host goes out of scope in whatever
    // state the last step left, active or still processing.
    const std::vector<std::pair<const char*, std::vector<Step>>> rows {
        { "created and destroyed", {} },
        { "destroyed while active", { activate48 } },
        { "destroyed while processing", { activate48, process256 } },
        { "flushed before any activation", { flushIdle } },
        { "reactivated at another rate and block size", { activate48, process256, stop, deactivate, activate96Small, process1, process256, processLong, deactivate } },
        { "reset and flushed between blocks", { activate48, process256, resetCall, process256, stop, deactivate, flushIdle } },
    };

    for (const auto& [name, steps] : rows)
    {
        SCOPED_TRACE (name);
        Host host (clapFile);
        for (auto step : steps)
        {
            switch (step)
            {
                case activate48: ASSERT_TRUE (host.activate (48000.0, 512)); break;
                case activate96Small: ASSERT_TRUE (host.activate (96000.0, 64)); break;
                case process256:
                case process1:
                case processLong:
                {
                    // Longer than the activated maximum: processed in slices.
                    const uint32_t frames = step == process256 ? 256 : step == process1 ? 1 : 5000;
                    // Non-zero input, refilled for each step because process() overwrites it. 5000
                    // frames are well over both activated maxima, 512 and 64.
                    std::vector<float> l (frames, 0.25f), r (frames, -0.25f);
                    ASSERT_EQ (host.process (l.data(), r.data(), frames), CLAP_PROCESS_CONTINUE);
                    for (uint32_t i = 0; i < frames; ++i)
                        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]));
                    break;
                }
                case stop: host.plugin->stop_processing (host.plugin); break;
                case deactivate: host.deactivate(); break;
                // Both event lists are null, so the plug-in has nothing to read and nowhere to
                // write and must cope with that, active or not.
                case flushIdle: host.params->flush (host.plugin, nullptr, nullptr); break;
                case resetCall: host.plugin->reset (host.plugin); break;
            }
        }
    }

    // A process call before activation is refused, and so is a second activation.
    Host host (clapFile);
    float l[16] {}, r[16] {};
    EXPECT_EQ (host.process (l, r, 16), CLAP_PROCESS_ERROR);
    // A rate of 0 and a maximum of 0 frames are each refused, and a refusal must leave the
    // instance inactive, or the proper activation after them would fail.
    EXPECT_FALSE (host.plugin->activate (host.plugin, 0.0, 1, 512));
    EXPECT_FALSE (host.plugin->activate (host.plugin, 48000.0, 1, 0));
    ASSERT_TRUE (host.activate (48000.0, 512));
    // Goes to the plug-in directly and not through the host's activate(), so the answer is the
    // plug-in's own.
    EXPECT_FALSE (host.plugin->activate (host.plugin, 48000.0, 1, 512));
}

TEST (Clap, ResetStartsCleanAsActivationDoes)
{
    // After loud noise or after silence, a reset (or a stop and start, or a new
    // activation) leaves nothing of what played: the same input then plays the
    // same bits. Settings that ring: a resonant filter swept by the LFO, drive,
    // feedback.
    const std::vector<std::pair<std::string, double>> ringing {
        { "filter_cutoff", 300.0 }, { "filter_resonance", 95.0 }, { "filter_cutoff_mod_depth", 80.0 },
        { "lfo_sync", 0.0 }, { "lfo_rate", 7.0 }, { "drive", 70.0 }, { "feedback", 40.0 } };
    // The three ways to clear the sound: a reset while processing, stopping and starting without
    // deactivating, and a full deactivate and activate.
    enum class Way { reset, stopAndStart, reactivate };
    // Plays 200 blocks on a fresh instance, clears it in the given way and returns what 20 blocks
    // of a fixed sine then give. `noiseFirst` changes just the first part, so any trace of it in
    // the result is something the clearing left behind.
    const auto play = [&] (Way way, bool noiseFirst)
    {
        Host host (clapFile);
        EXPECT_TRUE (host.activate (48000.0, 256));
        std::vector<clap_event_param_value_t> values;
        for (const auto& [id, plain] : ringing)
            values.push_back (Host::paramEvent (idOf (id), plain));
        std::vector<const clap_event_header_t*> events;
        for (const auto& e : values)
            events.push_back (&e.header);

        // A fixed seed, so the noise is the same in each run that uses it.
        juce::Random random (3);
        std::vector<float> l (256), r (256);
        for (int block = 0; block < 200; ++block)
        {
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = noiseFirst ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
            // The settings go in with the first block and are not sent again after the clearing.
            // They have to survive it: the comparison is about sound state, not parameter values.
            host.process (l.data(), r.data(), 256, block == 0 ? events : std::vector<const clap_event_header_t*>());
        }

        if (way == Way::reset)
            host.plugin->reset (host.plugin);
        else if (way == Way::stopAndStart)
        {
            host.plugin->stop_processing (host.plugin);
            host.plugin->start_processing (host.plugin);
        }
        else
        {
            host.deactivate();
            EXPECT_TRUE (host.activate (48000.0, 256));
        }

        std::vector<float> out;
        for (int block = 0; block < 20; ++block)
        {
            // The phase counts on over the blocks, block * 256 + i, so the sine has no jump at a
            // block edge.
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = 0.3f * std::sin (0.02f * (float) (block * 256 + (int) i));
            host.process (l.data(), r.data(), 256);
            out.insert (out.end(), l.begin(), l.end());
            out.insert (out.end(), r.begin(), r.end());
        }
        return out;
    };

    // The yardstick is an instance that heard silence and was activated again. The loop below runs
    // that same case once more, which also shows that two equal runs agree.
    const auto reference = play (Way::reactivate, false);
    for (const auto way : { Way::reset, Way::stopAndStart, Way::reactivate })
        for (const bool noise : { false, true })
        {
            // A number from 0 to 5 names the case: stopAndStart (1) after noise gives 1 * 2 + 1 =
            // 3.
            SCOPED_TRACE ((int) way * 2 + (noise ? 1 : 0));
            EXPECT_TRUE (play (way, noise) == reference);
        }
}

TEST (Clap, ManyInstancesShareTheProcessAndPlayAlike)
{
    // Eight instances side by side, created and destroyed out of order: each
    // plays the same bits for the same input.
    std::vector<std::unique_ptr<Host>> hosts;
    for (int i = 0; i < 8; ++i)
    {
        hosts.push_back (std::make_unique<Host> (clapFile));
        ASSERT_TRUE (hosts.back()->activate (44100.0, 256));
    }
    // Destroys the fourth instance while the seven others are active; its end must not take away
    // anything they share. The one created next brings the count back to eight.
    hosts.erase (hosts.begin() + 3);
    hosts.push_back (std::make_unique<Host> (clapFile));
    ASSERT_TRUE (hosts.back()->activate (44100.0, 256));

    const auto input = vorlane::host::makeDemoSignal (44100.0, 0.5);
    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto& h : hosts)
        outputs.push_back (renderClap (*h, input, 256, { { 0, "drive", 60.0f } }, 256));

    // Comparing each output with the first is enough: if all equal the first, they equal one
    // another.
    for (size_t i = 1; i < outputs.size(); ++i)
    {
        int at = -1;
        EXPECT_TRUE (sameBits (outputs[0], outputs[i], at)) << "instance " << i << " at " << at;
    }
}

//==============================================================================
TEST (Clap, RendersTheVst3sBitsForTheSameSettingsAndAutomation)
{
    struct Row
    {
        const char* name;
        std::vector<Change> changes; // block indexes of 512 frames
        // Frames per CLAP process call. The VST3 is rendered in blocks of 512 in each row. Where
        // this is 1024, the row's change indexes must be even, or renderClap finds no block that
        // starts at them.
        uint32_t clapBlock;
    };
    const std::vector<Row> rows {
        { "start-up sound", {}, 512 },
        { "filter and drive", { { 0, "filter_cutoff", 600 }, { 0, "filter_resonance", 60 }, { 0, "drive", 70 }, { 0, "feedback", 30 } }, 512 },
        { "sine fold, filter post, LFO on the cutoff",
          { { 0, "shape", 100 }, { 0, "filter_post", 1 }, { 0, "filter_cutoff_mod_depth", 50 }, { 0, "lfo_rate", 3.5f }, { 0, "lfo_wave", 2 } }, 512 },
        { "automation and bypass",
          { { 10, "filter_cutoff", 300 }, { 20, "filter_cutoff", 5000 }, { 30, "filter_cutoff", 1200 }, { 15, "drive", 80 },
            { 25, "dry_wet", 40 }, { 40, "bypass", 1 }, { 60, "bypass", 0 }, { 70, "distortion_active", 0 }, { 80, "lpf_gain", -20 } }, 512 },
        { "host blocks twice the activated maximum",
          { { 0, "drive", 50 }, { 10, "filter_cutoff", 700 }, { 30, "out_gain", -6 }, { 50, "lfo_wave", 5 } }, 1024 },
    };

    const auto input = vorlane::host::makeDemoSignal (48000.0, 2.0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new pair for each row, because parameter values stay with an instance and would leak
        // into the next row.
        Host clap (clapFile);
        ASSERT_TRUE (clap.activate (48000.0, 512));
        auto vst3 = loadVst3 (48000.0, 512);
        ASSERT_NE (vst3, nullptr);

        const auto fromClap = renderClap (clap, input, row.clapBlock, row.changes, 512);
        const auto fromVst3 = renderVst3 (*vst3, input, 512, row.changes);
        int at = -1;
        EXPECT_TRUE (sameBits (fromClap, fromVst3, at)) << "first difference at frame " << at;

        // Later entries for the same parameter replace earlier ones, so each parameter's changes
        // must be listed in block order. In the automation row the cutoff goes 300, 5000, 1200 and
        // must end at 1200, the bypass at 0.
        std::map<std::string, float> last;
        for (const auto& c : row.changes)
            last[c.id] = c.plain;
        for (const auto& [id, plain] : last)
            EXPECT_FLOAT_EQ ((float) clap.paramValue (clapIdOf (id)), plain) << id;
    }
}

TEST (Clap, OfflineRenderingPlaysTheRenderQualityAsTheVst3Does)
{
    Host clap (clapFile);
    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);

    // Playback at 2x, rendering at 8x: instance settings in the document.
    std::vector<uint8_t> state;
    ASSERT_TRUE (clap.save (state));
    auto document = documentOf (state);
    ASSERT_NE (document, nullptr);
    document->setAttribute (vorlane::stateFormat::playbackQualityProperty, 2);
    document->setAttribute (vorlane::stateFormat::renderQualityProperty, 8);
    // Both plug-ins are given the same edited document, so the two qualities are the same on
    // either side.
    ASSERT_TRUE (clap.load (stateOf (*document)));
    loadIntoVst3 (*vst3, *document);

    // The render mode is set before activate(), so the latency and the processing that follow are
    // those of offline rendering.
    ASSERT_TRUE (clap.render->set (clap.plugin, CLAP_RENDER_OFFLINE));
    // An unknown mode must be refused and leave the offline mode set just before in force; the
    // comparison below depends on it.
    EXPECT_FALSE (clap.render->set (clap.plugin, 7));
    EXPECT_FALSE (clap.render->has_hard_realtime_requirement (clap.plugin));
    ASSERT_TRUE (clap.activate (48000.0, 512));
    vst3->releaseResources();
    // Set between releaseResources and prepareToPlay, so the VST3 is prepared as an offline
    // renderer from the start, like the CLAP.
    vst3->setNonRealtime (true);
    vst3->prepareToPlay (48000.0, 512);
    settle();
    EXPECT_EQ ((int) clap.latency->get (clap.plugin), vst3->getLatencySamples());

    const auto input = vorlane::host::makeDemoSignal (48000.0, 1.0);
    const std::vector<Change> drive { { 0, "drive", 90 }, { 0, "feedback", 40 } };
    const auto offline = renderClap (clap, input, 512, drive, 512);
    int at = -1;
    const auto vst3Offline = renderVst3 (*vst3, input, 512, drive);
    EXPECT_TRUE (sameBits (offline, vst3Offline, at)) << "first difference at frame " << at;

    // The same through the real-time setting sounds different (2x against 8x).
    clap.deactivate();
    ASSERT_TRUE (clap.render->set (clap.plugin, CLAP_RENDER_REALTIME));
    ASSERT_TRUE (clap.activate (48000.0, 512));
    // The same instance, input and settings as before, with only the render mode changed, so a
    // difference must come from the quality. If the bits were the same, the match with the VST3
    // above would not show that the render quality was in use.
    EXPECT_FALSE (sameBits (offline, renderClap (clap, input, 512, drive, 512), at));
}

//==============================================================================
TEST (Clap, StateRoundTripsAcrossFormatsThroughShortReadsAndWrites)
{
    const std::vector<std::pair<std::string, float>> settings {
        { "filter_cutoff", 900 }, { "filter_resonance", 42.5f }, { "lfo_wave", 3 }, { "lfo_sync", 1 },
        { "lfo_synced_rate", 11 }, { "drive", 40 }, { "filter_post", 1 }, { "out_gain", -6 }, { "distortion_active", 0 },
    };

    // CLAP -> VST3: written one byte per call.
    Host a (clapFile);
    {
        std::vector<clap_event_param_value_t> events;
        for (const auto& [id, v] : settings)
            events.push_back (Host::paramEvent (idOf (id), v));
        events.push_back (Host::paramEvent (clapIdOf ("bypass"), 1));
        std::vector<const clap_event_header_t*> headers;
        for (auto& e : events)
            headers.push_back (&e.header);
        // A flush without any lists first; it must do nothing and leave the instance ready for the
        // real one.
        a.params->flush (a.plugin, nullptr, nullptr);
        // An event list made by hand: the context points at `headers`, and the lambdas answer for
        // its size and its elements. They capture nothing, so they convert to the C function
        // pointers CLAP expects. `headers` and `events` have to outlive the flush. The instance is
        // not active, so the values go in by flush and not with a block.
        clap_input_events_t in { &headers, [] (const clap_input_events_t* l) { return (uint32_t) static_cast<std::vector<const clap_event_header_t*>*> (l->ctx)->size(); },
                                 [] (const clap_input_events_t* l, uint32_t i) { return (*static_cast<std::vector<const clap_event_header_t*>*> (l->ctx))[i]; } };
        a.params->flush (a.plugin, &in, nullptr);
    }
    EXPECT_TRUE (a.outputValues.empty() && a.outputGestures.empty()) << "the host's own changes are not reported back";

    std::vector<uint8_t> whole, bytewise;
    ASSERT_TRUE (a.save (whole));
    // One byte per call makes the plug-in repeat its write until all is out. Equal bytes also show
    // that saving does not change the state.
    ASSERT_TRUE (a.save (bytewise, 1));
    EXPECT_EQ (whole, bytewise);

    auto document = documentOf (whole);
    ASSERT_NE (document, nullptr);
    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    loadIntoVst3 (*vst3, *document);
    for (const auto& [id, v] : settings)
        EXPECT_EQ (vst3Parameter (*vst3, id)->getValue(), normalised (id, v)) << id;
    // The bypass travels in the document too, although it is not one of the specs.
    EXPECT_EQ (vst3Parameter (*vst3, "bypass")->getValue(), 1.0f);

    // VST3 -> CLAP, read three bytes per call, into an instance that differs.
    vst3Parameter (*vst3, "drive")->setValue (normalised ("drive", 77));
    processSilence (a, 0); // not active: refused, changes nothing
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    vst3->processBlock (block, midi);
    juce::MemoryBlock saved;
    vst3->getStateInformation (saved);
    // The reverse of vst3HostStateFor: takes the plug-in's document out of the state JUCE's
    // hosting saved, so a CLAP can load it.
    auto fromVst3 = vorlane::host::pluginDocumentIn (saved);
    ASSERT_NE (fromVst3, nullptr);

    Host b (clapFile);
    ASSERT_TRUE (b.load (stateOf (*fromVst3), 3));
    // A load tells the host about new values by asking for a rescan, not by gestures, which would
    // look like a user's edit.
    EXPECT_GE (b.rescans, 1);
    EXPECT_TRUE (b.outputGestures.empty());
    // Drive was changed in the VST3 and is checked by itself below; the other values must have
    // come through both formats exactly as they are in `a`.
    for (const auto& [id, v] : settings)
        if (id != "drive")
            EXPECT_EQ (b.paramValue (idOf (id)), a.paramValue (idOf (id))) << id;
    EXPECT_FLOAT_EQ ((float) b.paramValue (idOf ("drive")), 77.0f);
    EXPECT_EQ (b.paramValue (clapIdOf ("bypass")), 1.0);

    // Saving into a stream that fails is reported.
    clap_ostream_t failing { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (b.state->save (b.plugin, &failing));
}

TEST (Clap, DamagedOversizedAndFailingStateStreamsLeaveTheStateAlone)
{
    Host host (clapFile);
    ASSERT_TRUE (host.activate (48000.0, 256));
    processSilence (host, 256, {});
    // Taken before drive is changed to 33, so loading it at the end has a visible effect.
    std::vector<uint8_t> good;
    ASSERT_TRUE (host.save (good));

    // A well-formed document with about 300 KB in an extra attribute: its size is the one reason
    // to refuse it.
    auto oversized = documentOf (good);
    oversized->setAttribute ("padding", juce::String::repeatedString ("x", 300 * 1024));

    std::vector<uint8_t> truncated (good.begin(), good.begin() + (long) good.size() / 2);
    std::vector<uint8_t> garbage (4096);
    // A fixed pattern with no frame at its start, the same in each run: byte 0 is 0, byte 1 is
    // 7919 mod 256 = 239.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = (uint8_t) (i * 7919u);
    auto framedGarbage = good;
    // The first eight bytes, the frame's marker and length, stay valid, so the refusal has to come
    // from the XML parser and not from the frame check.
    std::fill (framedGarbage.begin() + 8, framedGarbage.end(), '<');
    auto cutFrame = good;
    // Bytes 4 to 7 are the length, lowest byte first. 0x10 and 0 make it 16 as long as the two
    // upper bytes are zero, which they are for a document under 64 KB.
    cutFrame[4] = 0x10; // the frame holds the document's first 16 bytes only
    cutFrame[5] = 0;

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> rows {
        { "empty", {} },
        { "garbage", garbage },
        { "cut in half", truncated },
        { "a frame of broken XML", framedGarbage },
        { "a frame cut short", cutFrame },
        { "over the size limit", stateOf (*oversized) },
    };

    // Set a value the documents do not hold, then feed each.
    const auto drive = idOf ("drive");
    auto change = Host::paramEvent (drive, 33.0);
    processSilence (host, 64, { &change.header });
    std::vector<uint8_t> before;
    // The yardstick for all the rows. The whole state is compared, not just drive, so a load that
    // applied some of its values before failing would show.
    ASSERT_TRUE (host.save (before));

    for (const auto& [name, bytes] : rows)
    {
        // Each row is fed once without a limit per read and once a byte at a time, as the end of
        // the data or an error is then met at a different point. The casts give the list a single
        // element type.
        for (uint64_t chunk : { (uint64_t) UINT64_MAX, (uint64_t) 1 })
        {
            EXPECT_FALSE (host.load (bytes, chunk)) << name;
            std::vector<uint8_t> after;
            ASSERT_TRUE (host.save (after));
            EXPECT_EQ (after, before) << name;
        }
    }

    // Streams that fail part way, or claim to have read more than asked.
    struct Bad
    {
        // Not owned: the bytes must outlive the stream.
        const std::vector<uint8_t>* data;
        size_t at = 0;
        int64_t (*read) (const clap_istream_t*, void*, uint64_t);
    };
    // Hands out up to 16 bytes per call until half the data is gone, then fails. For 1000 bytes
    // and large requests, 32 reads give 512 and the next returns -1. The plug-in has by then a
    // plausible beginning, which it must drop.
    const auto failAfterHalf = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& b = *static_cast<Bad*> (s->ctx);
        if (b.at >= b.data->size() / 2)
            return -1;
        const auto n = std::min<uint64_t> ({ size, 16, b.data->size() - b.at });
        std::memcpy (buffer, b.data->data() + b.at, n);
        b.at += n;
        return (int64_t) n;
    };
    // Claims one byte more than the buffer has room for and writes none. A reader that believed
    // the count would go past the end of its buffer.
    const auto overReport = [] (const clap_istream_t*, void*, uint64_t size) -> int64_t { return (int64_t) size + 1; };
    // The unary plus turns each lambda into a plain function pointer, giving the list one type to
    // loop over.
    for (auto* read : { +failAfterHalf, +overReport })
    {
        Bad bad { &good, 0, read };
        clap_istream_t stream { &bad, read };
        EXPECT_FALSE (host.state->load (host.plugin, &stream));
    }
    EXPECT_EQ (host.paramValue (drive), 33.0);

    // And the good document still loads, through one-byte reads.
    EXPECT_TRUE (host.load (good, 1));
    // The earlier refusals must not have blocked later loads: drive leaves 33 for the value saved
    // at the start.
    EXPECT_NE (host.paramValue (drive), 33.0);
}

//==============================================================================
TEST (Clap, HostileParameterEventsAreHeldToTheRange)
{
    Host host (clapFile);
    ASSERT_TRUE (host.activate (48000.0, 128));
    const auto cutoff = idOf ("filter_cutoff");
    const auto wave = idOf ("lfo_wave");

    struct Row
    {
        const char* name;
        clap_id id;
        double value;
        // The value after the event, which can depend on the rows before it, as they all run on
        // one instance in this order. The NaN row expects the 1000 set just before; the unknown id
        // expects the 6 that the out-of-range choice left.
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<Row> rows {
        { "in range", cutoff, 1000.0, 1000.0 },
        { "NaN changes nothing", cutoff, nan, 1000.0 },
        { "+inf is the top", cutoff, inf, 11000.0 },
        { "-inf is the bottom", cutoff, -inf, 80.0 },
        { "far above", cutoff, 1e300, 11000.0 },
        { "far below", cutoff, -1e300, 80.0 },
        { "a choice between steps", wave, 2.4, 2.0 },
        { "a choice out of range", wave, 99.0, 6.0 },
        { "an unknown id", 0x12345u, 5.0, 6.0 /* lfo_wave unchanged */ },
    };

    for (const auto& row : rows)
    {
        auto e = Host::paramEvent (row.id, row.value);
        std::vector<float> l (128, 0.5f), r (128, 0.5f);
        // The buffers are new for each row because process() works in place.
        ASSERT_EQ (host.process (l.data(), r.data(), 128, { &e.header }), CLAP_PROCESS_CONTINUE) << row.name;
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) << row.name;
        // An unknown id has no value to read, so the parameter of the row before is read in its
        // place.
        EXPECT_EQ (host.paramValue (row.id == 0x12345u ? wave : row.id), row.expected) << row.name;
    }

    // An event too short for a parameter value, and events of other spaces, are ignored.
    auto shortEvent = Host::paramEvent (cutoff, 500.0);
    // The whole value is still in memory, but the size covers the header alone. The plug-in must
    // go by the size and not read on.
    shortEvent.header.size = sizeof (clap_event_header_t);
    auto otherSpace = Host::paramEvent (cutoff, 500.0);
    // The type number has its parameter meaning only in CLAP's core event space; in another space
    // the same number may stand for something else.
    otherSpace.header.space_id = 7;
    processSilence (host, 128, { &shortEvent.header, &otherSpace.header });
    // 80 is what the "far below" row left, the last one to set the cutoff. Had either event been
    // used, this would be 500.
    EXPECT_EQ (host.paramValue (cutoff), 80.0);

    // Several values in one block: the last one wins, as in the VST3.
    auto first = Host::paramEvent (cutoff, 300.0, 0), last = Host::paramEvent (cutoff, 700.0, 100);
    processSilence (host, 128, { &first.header, &last.header });
    EXPECT_EQ (host.paramValue (cutoff), 700.0);
    // Covers the whole test: values the host sends are not echoed back to it, even when they were
    // changed to fit the range.
    EXPECT_TRUE (host.outputValues.empty());
}

//==============================================================================
TEST (Clap, MidiLearnedControllersAndProgramChangesReachTheHostAsGestures)
{
    // A program-change file: program 0 sets drive to 45.
    const auto programs = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Halvern_Audio/Presets/Vorlane/MIDI");
    programs.createDirectory();
    juce::XmlElement preset ("Vorlane");
    preset.setAttribute ("Extended_Sync", 1);
    auto* p = preset.createNewChildElement ("PARAM");
    p->setAttribute ("id", "drive");
    p->setAttribute ("value", 45.0);
    // The number in the file name counts from 1, the MIDI program from 0, so this is the file for
    // program 0. An existing file of that name is overwritten, which gives a repeated run the same
    // content.
    ASSERT_TRUE (programs.getChildFile ("1 Drive.vnpr").replaceWithText (preset.toString()));

    Host host (clapFile);

    // A state whose MIDI map binds CC 74 to the cutoff.
    std::vector<uint8_t> state;
    ASSERT_TRUE (host.save (state));
    auto document = documentOf (state);
    auto* map = document->getChildByName (vorlane::stateFormat::mapTag);
    if (map == nullptr)
        map = document->createNewChildElement (vorlane::stateFormat::mapTag);
    // Clearing the map first leaves CC 74 as its one binding, so the controller below can move
    // nothing but the cutoff.
    map->deleteAllChildElements();
    map->createNewChildElement ("filter_cutoff")->setAttribute ("cc", 74);
    ASSERT_TRUE (host.load (stateOf (*document)));
    ASSERT_TRUE (host.activate (48000.0, 256));
    // Drops whatever loading and activating reported, so the checks below see just what the MIDI
    // caused.
    host.outputValues.clear();
    host.outputGestures.clear();

    const auto cutoff = idOf ("filter_cutoff");
    const double before = host.paramValue (cutoff);
    // Status 0xb0 is a control change on the first channel; controller 74 gets the value 10 at
    // frame 17 of the block.
    auto cc = Host::midiEvent (0xb0, 74, 10, 17);
    processSilence (host, 256, { &cc.header });
    EXPECT_NE (host.paramValue (cutoff), before);
    // A complete gesture in the right order: a begin without its end would leave the host thinking
    // the control is still held.
    EXPECT_EQ (host.outputGestures, (std::vector<std::pair<uint16_t, clap_id>> {
                                        { CLAP_EVENT_PARAM_GESTURE_BEGIN, cutoff }, { CLAP_EVENT_PARAM_GESTURE_END, cutoff } }));
    ASSERT_EQ (host.outputValues.size(), 1u);
    EXPECT_EQ (host.outputValues[0].param_id, cutoff);
    // The host must be told the value the parameter now has, so that recorded automation matches
    // what was heard.
    EXPECT_EQ (host.outputValues[0].value, host.paramValue (cutoff));
    EXPECT_EQ (host.flushRequests, 0) << "changes on the audio thread leave with the block";

    // Program change 0 (no editor): loaded in this block, reported the same way.
    host.outputValues.clear();
    host.outputGestures.clear();
    // Status 0xc0 is a program change. It has one data byte, the program; the last argument is
    // padding.
    auto program = Host::midiEvent (0xc0, 0, 0);
    processSilence (host, 256, { &program.header });
    EXPECT_FLOAT_EQ ((float) host.paramValue (idOf ("drive")), 45.0f);
    bool reportedDrive = false;
    // A program may set other parameters as well, so the list is searched for drive and not
    // expected to hold one entry.
    for (const auto& v : host.outputValues)
        reportedDrive |= v.param_id == idOf ("drive") && (float) v.value == 45.0f;
    EXPECT_TRUE (reportedDrive);
    int begins = 0, ends = 0;
    // The conditional picks the counter, and the comparison adds 1 for drive and 0 for any other
    // parameter.
    for (const auto& [type, id] : host.outputGestures)
        (type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? begins : ends) += id == idOf ("drive");
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);

    // Hostile MIDI: system messages and running status bytes alone are ignored.
    auto sysex = Host::midiEvent (0xf0, 1, 2), data = Host::midiEvent (0x40, 74, 127);
    processSilence (host, 256, { &sysex.header, &data.header });
}

//==============================================================================
TEST (Clap, LatencyAndTailAsTheVst3ReportsThem)
{
    Host clap (clapFile);
    auto vst3 = loadVst3 (48000.0, 512);
    ASSERT_NE (vst3, nullptr);

    // Playback at 4x: a latency, told to the host as the document loads
    // (inactive), the same as the VST3's.
    std::vector<uint8_t> state;
    ASSERT_TRUE (clap.save (state));
    auto document = documentOf (state);
    document->setAttribute (vorlane::stateFormat::playbackQualityProperty, 4);
    ASSERT_TRUE (clap.load (stateOf (*document)));
    // While inactive the plug-in may change its latency at once, so the host gets one notice and
    // no restart request.
    EXPECT_EQ (clap.latencyChanges, 1);
    EXPECT_EQ (clap.restarts, 0);
    loadIntoVst3 (*vst3, *document);
    ASSERT_TRUE (clap.activate (48000.0, 512));
    EXPECT_EQ ((int) clap.latency->get (clap.plugin), vst3->getLatencySamples());
    EXPECT_GT (clap.latency->get (clap.plugin), 0u);

    // Changed while active: the host is asked to restart the plug-in.
    document->setAttribute (vorlane::stateFormat::playbackQualityProperty, 16);
    ASSERT_TRUE (clap.load (stateOf (*document)));
    // An active plug-in may not change its latency under the host, so it asks for a restart and
    // the new value waits for the next activation, which is checked at the end.
    EXPECT_EQ (clap.restarts, 1);

    // Turns the VST3's seconds into CLAP frames at 48 kHz. Infinite or too long becomes INT32_MAX,
    // which CLAP reads as an endless tail. The tiny amount taken off before rounding up keeps
    // floating-point noise from adding a frame: 24000.0000001 stays 24000, 24000.5 becomes 24001.
    const auto tailOf = [] (juce::AudioPluginInstance& p)
    {
        const auto s = p.getTailLengthSeconds();
        return std::isinf (s) || s * 48000.0 >= INT32_MAX ? (uint32_t) INT32_MAX : (uint32_t) std::ceil (s * 48000.0 - 1e-6);
    };

    // Rows of settings: the tail follows them, infinite where the chain sings.
    const std::vector<std::vector<Change>> rows {
        {},
        { { 0, "filter_resonance", 100 }, { 0, "feedback", 100 }, { 0, "drive", 100 } },
        { { 0, "filter_cutoff", 80 }, { 0, "filter_resonance", 90 } },
    };
    const auto input = vorlane::host::makeDemoSignal (48000.0, 0.1);
    std::set<uint32_t> tails;
    for (const auto& row : rows)
    {
        renderClap (clap, input, 512, row, 512);
        renderVst3 (*vst3, input, 512, row);
        // Read after rendering, since the row's settings reach the plug-in with the first block.
        const auto t = clap.tail->get (clap.plugin);
        EXPECT_NEAR ((double) t, (double) tailOf (*vst3), 1.0);
        tails.insert (t);
    }
    // Without two different tails the rows would prove nothing, as a constant could match the VST3
    // by chance.
    EXPECT_GE (tails.size(), 2u);
    EXPECT_GE (clap.tailChanges, 1);

    // The restart: activate reports the new latency, the VST3's at that rate.
    clap.deactivate();
    // Counted after deactivate() and just before activate(), so the one notice expected belongs to
    // the activation.
    const int before = clap.latencyChanges;
    ASSERT_TRUE (clap.activate (96000.0, 64));
    EXPECT_EQ (clap.latencyChanges, before + 1);
    // The VST3 still had the 4x document; it now gets the 16x one the CLAP loaded while active,
    // and is then prepared at the CLAP's new rate and block size so that the latencies can be
    // compared.
    loadIntoVst3 (*vst3, *document);
    vst3->releaseResources();
    vst3->prepareToPlay (96000.0, 64);
    settle();
    EXPECT_EQ ((int) clap.latency->get (clap.plugin), vst3->getLatencySamples());
}
