// What a damaged project or an unruly host hands the VST3 wrapper itself,
// before the plug-in's own code sees anything.
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PrivateHome.h"

namespace
{

// Block size passed to loadPlugin and used for each legal processBlock call below; the overlong
// test derives its length from it, so the 3:1 ratio survives a change here.
constexpr int preparedBlock = 256;

// A failed load is recorded with EXPECT and comes back as null, because gtest's ASSERT macros
// can't be used in a function that returns a value. Callers must check the pointer before using
// it.
std::unique_ptr<juce::AudioPluginInstance> loadFresh()
{
    vorlane::test::privateHome ("vorlane-host-state-home");
    juce::String error;
    auto instance = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, 48000.0, preparedBlock, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Reads the value through the parameter's display text, so the result is in the units a user sees
// rather than 0 to 1. An unknown id gives -1, which fails the comparisons with 12 and 77 below.
float plainValue (juce::AudioPluginInstance& plugin, const char* id)
{
    auto* param = vorlane::host::findParameter (plugin, id);
    return param == nullptr ? -1.0f : param->getText (param->getValue(), 32).getFloatValue();
}

/** The host's state with the component part passed through `edit`. */
juce::MemoryBlock editedHostState (juce::AudioPluginInstance& plugin,
                                   const std::function<void (juce::MemoryBlock&)>& edit)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    EXPECT_NE (head, nullptr);
    if (head == nullptr)
        return {};

    auto* componentElement = head->getChildByName ("IComponent");
    EXPECT_NE (componentElement, nullptr);
    if (componentElement == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (componentElement->getAllSubText());
    edit (component);

    // The old text has to go first: getAllSubText joins all text nodes, so a leftover one would
    // put the unedited base64 in front of the new.
    componentElement->deleteAllTextElements();
    componentElement->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

// Runs a single block of a sine, the same in both channels, and stops at the first NaN or infinity
// in the output.
bool playsFinite (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, preparedBlock);
    for (int i = 0; i < preparedBlock; ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.1f)), buffer.setSample (1, i, buffer.getSample (0, i));
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < preparedBlock; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

TEST (Vst3Wrapper, DamagedPrivateDataSizeIsRefusedAndTheInstanceKeepsWorking)
{
    // The wrapper ends its state with: a zero int64, its private data, the
    // data's size as an int64, "JUCEPrivateData". The size field is damaged.
    constexpr size_t identifierSize = 15;

    // A size of 0 is a marker, not a value to write: the lambda below replaces it with one
    // computed from the actual component length.
    const std::pair<const char*, juce::uint64> cases[] = {
        { "0xFFFFFFFF", 0xffffffffull },
        { "all ones", ~0ull },
        { "one byte more than the block holds", 0 }, // filled in below
    };

    auto source = loadFresh();
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (vorlane::host::setParameterPlain (*source, "drive", 77.0f));

    for (const auto& [name, size] : cases)
    {
        SCOPED_TRACE (name);
        // The init-capture copies the structured binding, which C++17 doesn't let a lambda capture
        // by name.
        auto damaged = editedHostState (*source, [size = size] (juce::MemoryBlock& component)
        {
            // Keeps the pointer arithmetic below inside the block. A failure leaves only this
            // lambda, so the test itself carries on.
            ASSERT_GT (component.getSize(), identifierSize + 8);
            // With a 1000-byte component the size field starts at 1000 - 15 - 8 = 977 and the
            // identifier at 985. For the marker case, 977 bytes precede the field, 8 of them the
            // zero int64, leaving 969 for private data; the value written is 970.
            auto* field = static_cast<char*> (component.getData()) + component.getSize() - identifierSize - 8;
            const auto value = juce::ByteOrder::swapIfBigEndian (size != 0 ? size
                                                                           : (juce::uint64) (component.getSize() - identifierSize - 8 - 8 + 1));
            // memcpy because the field can sit at any byte offset, where a direct 64-bit store
            // could be misaligned.
            std::memcpy (field, &value, sizeof (value));
        });

        auto plugin = loadFresh();
        ASSERT_NE (plugin, nullptr);
        // Differs from the source's 77, so a drive still at 12 afterwards shows that nothing from
        // the damaged state was applied.
        ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, "drive", 12.0f));

        plugin->setStateInformation (damaged.getData(), (int) damaged.getSize());

        EXPECT_NEAR (plainValue (*plugin, "drive"), 12.0f, 0.01f);
        EXPECT_TRUE (playsFinite (*plugin));

        // The undamaged state still loads into the same instance.
        juce::MemoryBlock good;
        source->getStateInformation (good);
        plugin->setStateInformation (good.getData(), (int) good.getSize());
        EXPECT_NEAR (plainValue (*plugin, "drive"), 77.0f, 0.01f);
    }
}

TEST (Vst3Wrapper, OverlongHostBlockRendersLikeLegalBlocks)
{
    // 3x the prepared maximum in one call, against the same audio in legal
    // blocks on a twin instance.
    const int length = 3 * preparedBlock;
    // Each channel gets its own frequency, so swapped or duplicated channels would show up in the
    // comparison.
    juce::AudioBuffer<float> input (2, length);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.4f * std::sin ((float) i * (c == 0 ? 0.05f : 0.07f)));

    auto configure = [] (juce::AudioPluginInstance& p)
    {
        ASSERT_TRUE (vorlane::host::setParameterPlain (p, "drive", 60.0f));
        ASSERT_TRUE (vorlane::host::setParameterPlain (p, "filter_cutoff", 900.0f));
        ASSERT_TRUE (vorlane::host::setParameterPlain (p, "filter_resonance", 70.0f));
    };

    auto sliced = loadFresh();
    auto legal = loadFresh();
    ASSERT_NE (sliced, nullptr);
    ASSERT_NE (legal, nullptr);
    configure (*sliced);
    configure (*legal);

    // Settle both the same way first.
    for (auto* p : { sliced.get(), legal.get() })
        for (int i = 0; i < 40; ++i)
        {
            // 40 blocks of 256 samples are 10240 samples, about 0.21 s at 48 kHz. Both instances
            // get identical calls, so they enter the comparison with the same history.
            juce::AudioBuffer<float> silence (2, preparedBlock);
            silence.clear();
            juce::MidiBuffer none;
            p->processBlock (silence, none);
        }

    juce::AudioBuffer<float> whole (input);
    juce::MidiBuffer midi;
    sliced->processBlock (whole, midi);

    juce::AudioBuffer<float> pieces (input);
    for (int start = 0; start < length; start += preparedBlock)
    {
        // Refers to the memory of `pieces` from `start` on (0, 256, 512) instead of copying it, so
        // each call writes its output straight into place.
        juce::AudioBuffer<float> piece (pieces.getArrayOfWritePointers(), 2, start, preparedBlock);
        juce::MidiBuffer none;
        legal->processBlock (piece, none);
    }

    // Exact equality, with no tolerance: both paths must do the same arithmetic in the same order.
    // ASSERT stops at the first of up to 1536 differing samples.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (whole.getSample (c, i), pieces.getSample (c, i)) << "channel " << c << " sample " << i;

    // Two silent outputs would also match, so this requires an audible signal.
    EXPECT_GT (whole.getMagnitude (0, length), 0.01f);
}

} // namespace
