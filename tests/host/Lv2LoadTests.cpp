// The LV2 loads wherever a host can run it: with urid:map alone or no feature at all
// (its own URIDs), with the block length
// in any integer form (Audacity's 8-byte values among them) or none, with blocks longer
// than any it prepared for. Each case renders what the usual host setup renders, bit
// for bit.
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace
{
using vorlane::lv2host::FeatureSet;
using vorlane::lv2host::Host;
using B = FeatureSet::BlockLength;

std::string pluginUri()
{
    const char* uri = std::getenv ("VORLANE_LV2_URI");
    return uri != nullptr ? uri : "";
}

std::string bundle()
{
    const char* path = std::getenv ("VORLANE_LV2_BUNDLE");
    return path != nullptr ? path : VORLANE_LV2_BUNDLE;
}

constexpr int numFrames = 30000;

/** Both channels of the output, one after the other. */
using Render = std::vector<float>;

/** A fixed stereo input through a new instance: every stage on with a moving filter
    (sine LFO, free-running), the host's blocks of `blocks` sizes in turn, each cut
    into runs of at most splitAt frames. */
Render render (FeatureSet set, int hostMaxBlock, const std::vector<int>& blocks, bool* instantiated = nullptr,
               int splitAt = 1 << 30)
{
    Host host (bundle(), pluginUri(), 48000.0, hostMaxBlock, set);
    if (instantiated != nullptr)
        *instantiated = host.ok();
    if (! host.ok())
        return {};
    for (const auto& [symbol, value] : { std::pair { "drive", 60.0f }, { "filter_cutoff", 900.0f }, { "filter_resonance", 40.0f },
                                         { "filter_cutoff_mod_depth", 70.0f }, { "lfo_rate", 3.0f }, { "feedback", 20.0f } })
        host.port (symbol) = value;

    Render out ((size_t) numFrames * 2);
    uint32_t noise = 1;
    std::vector<int> runs;
    for (int done = 0, b = 0; done < numFrames; ++b)
        for (int whole = std::min (blocks[(size_t) b % blocks.size()], numFrames - done); whole > 0; whole -= runs.back())
        {
            runs.push_back (std::min (splitAt, whole));
            done += runs.back();
        }

    int done = 0;
    for (const int n : runs)
    {
        for (int i = 0; i < n; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const auto t = (double) (done + i) / 48000.0;
            host.input (0)[(size_t) i] = (float) (0.4 * std::sin (2.0 * M_PI * 110.0 * t) + 0.1 * ((double) (noise >> 8) / 16777216.0 - 0.5));
            host.input (1)[(size_t) i] = (float) (0.4 * std::sin (2.0 * M_PI * 165.0 * t));
        }
        host.block (n);
        for (int i = 0; i < n; ++i)
        {
            out[(size_t) (done + i)] = host.output (0)[(size_t) i];
            out[(size_t) (numFrames + done + i)] = host.output (1)[(size_t) i];
        }
        done += n;
    }
    return out;
}

/** The usual setup: urid:map, 4-byte maxBlockLength 256, bounded blocks of 256. */
const Render& reference()
{
    static const Render r = render ({}, 256, { 256 });
    return r;
}

size_t firstDifference (const Render& a, const Render& b)
{
    if (a.size() != b.size())
        return 0;
    return (size_t) (std::mismatch (a.begin(), a.end(), b.begin(), [] (float x, float y) { return std::memcmp (&x, &y, sizeof x) == 0; }).first
                     - a.begin());
}

class Lv2Load : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (pluginUri().empty())
            GTEST_SKIP() << "VORLANE_LV2_URI not set";
    }
};

TEST_F (Lv2Load, EveryFormOfTheBlockLengthRendersLikeTheUsualSetup)
{
    ASSERT_EQ (reference().size(), (size_t) numFrames * 2);
    ASSERT_GT (*std::max_element (reference().begin(), reference().end()), 0.05f);

    const struct { const char* name; FeatureSet set; } table[] = {
        { "urid:map alone", FeatureSet::mapOnly() },
        { "no features (a null array)", FeatureSet::none() },
        { "options without maxBlockLength", { true, false, false, B::missing } },
        { "Audacity: 8-byte atom:Int", FeatureSet::audacityWith (B::int64AsInt) },
        { "Audacity's set, 8-byte atom:Long", FeatureSet::audacityWith (B::int64AsLong) },
        { "Audacity's set, 4-byte atom:Int", FeatureSet::audacityWith (B::int32) },
        { "Audacity's set, no maxBlockLength", FeatureSet::audacityWith (B::missing) },
        { "Audacity's set, atom:Float (not an integer)", FeatureSet::audacityWith (B::float32) },
        { "Audacity's set, zero", FeatureSet::audacityWith (B::zero) },
        { "Audacity's set, negative", FeatureSet::audacityWith (B::negative) },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        bool instantiated = false;
        const auto out = render (row.set, 256, { 256 }, &instantiated);
        ASSERT_TRUE (instantiated);
        EXPECT_EQ (firstDifference (out, reference()), reference().size());
    }
}

TEST_F (Lv2Load, BlocksLongerThanAnyPreparedRunInSlicesWithTheSameBits)
{
    // Without options the plug-in prepares for 4096 frames and runs 10,000-frame and odd
    // blocks in slices: the bits of a bounded host (maxBlockLength 4096) that cuts the
    // same blocks at 4096 frames itself.
    const std::vector<int> blocks { 10000, 1, 4097, 333, 10000, 7, 4096 };
    bool instantiated = false;
    const auto unbounded = render (FeatureSet::mapOnly(), 10000, blocks, &instantiated);
    ASSERT_TRUE (instantiated);
    const auto bounded = render ({}, 4096, blocks, nullptr, 4096);
    ASSERT_EQ (bounded.size(), (size_t) numFrames * 2);
    EXPECT_EQ (firstDifference (unbounded, bounded), bounded.size());
    // The same with Audacity's 8-byte value of 4096.
    EXPECT_EQ (firstDifference (render (FeatureSet::audacityWith (B::int64AsInt), 4096, blocks, nullptr, 4096), bounded),
               bounded.size());
}

TEST_F (Lv2Load, TheManifestRequiresNoFeature)
{
    Host host (bundle(), pluginUri());
    ASSERT_TRUE (host.ok());
    EXPECT_EQ (host.requiredFeatures(), std::vector<std::string>());
    auto optional = host.optionalFeatures();
    std::sort (optional.begin(), optional.end());
    EXPECT_EQ (optional, (std::vector<std::string> { LV2_BUF_SIZE__boundedBlockLength, LV2_OPTIONS__options,
                                                     LV2_URID__map, LV2_CORE__hardRTCapable }));
}

} // namespace
