// The smaller parts of the LV2 client: the block length it prepares for, the
// transport between the host's position messages, its guard on C callbacks,
// the manifest's home of its own and the URIDs where a host maps none.
#include <gtest/gtest.h>

#include "lv2/BlockLength.h"
#include "CallGuarded.h"
#include "lv2/IsolatedHome.h"
#include "lv2/TransportRunOn.h"
#include "lv2/UridTable.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace
{

using vorlane::lv2::BlockLength;
using vorlane::lv2::TransportRunOn;

// The option's value arrives as an untyped pointer and a byte count, so the count alone decides
// how it is read. Sizes of 1, 2, 4 and 8 bytes count as signed integers. A null pointer, any other
// size, or a value of zero or less gives 4096, and larger values are capped at 65536.
TEST (Lv2BlockLength, ComesFromAnIntegerOptionOfAnySizeElse4096AndAtMost65536)
{
    const std::int8_t int8 = 100, negative8 = -1;
    const std::int16_t int16 = 1000;
    const std::int32_t int32 = 512, zero = 0, negative = -5, largest = 65536, tooLarge = 65537;
    // The low 32 bits of 2^40 are all zero, so a reader that narrowed the value before capping it
    // would see 0 and give 4096 instead of 65536.
    const std::int64_t int64 = 2048, huge = std::int64_t { 1 } << 40;
    const char bytes[16] {};

    struct Case
    {
        const char* name;
        const void* value;
        std::uint32_t size;
        std::int64_t expected;
    };

    const Case cases[] {
        { "no option", nullptr, 4, 4096 },
        { "1 byte", &int8, 1, 100 },
        { "2 bytes", &int16, 2, 1000 },
        { "4 bytes", &int32, 4, 512 },
        { "8 bytes", &int64, 8, 2048 },
        { "the largest", &largest, 4, 65536 },
        { "one more than the largest", &tooLarge, 4, 65536 },
        { "8 bytes beyond 32 bits", &huge, 8, 65536 },
        { "zero", &zero, 4, 4096 },
        { "negative", &negative, 4, 4096 },
        { "negative, 1 byte", &negative8, 1, 4096 },
        { "3 bytes", bytes, 3, 4096 },
        { "16 bytes", bytes, 16, 4096 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BlockLength::fromOption (c.value, c.size), c.expected) << c.name;
}

// The beat within the bar counts in units of the time signature's denominator, while positions
// count quarter notes. The bar therefore starts at position - beat * 4 / denominator: 6.5 - 2.5 *
// 4 / 8 = 5.25 in 6/8. A zero denominator, which would divide by zero, or a missing input gives an
// empty result.
TEST (Lv2TransportRunOn, BarStartComesFromTheBeatWithinTheBar)
{
    using O = juce::Optional<double>;
    EXPECT_EQ (TransportRunOn::getLastBarStart (6.5, 2.5, 4.0f, 4), O (4.0));
    EXPECT_EQ (TransportRunOn::getLastBarStart (6.5, 2.5, 6.0f, 8), O (5.25));
    EXPECT_EQ (TransportRunOn::getLastBarStart (6.5, 2.5, 4.0f, 0), O());
    EXPECT_EQ (TransportRunOn::getLastBarStart (6.5, 2.5, {}, 4), O());
    EXPECT_EQ (TransportRunOn::getLastBarStart (6.5, {}, 4.0f, 4), O());
}

// From a position message at 48 kHz: 1000 samples in, beat 3 of a 4/4 bar
// that starts on beat 0 (bar 0), 120 beats a minute.
juce::AudioPlayHead::PositionInfo lastMessage()
{
    // Time and beat are deliberately independent here: 1000 samples are far less than 3 beats at
    // 120 beats a minute. Each has to move on from its own last value.
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (1000);
    info.setTimeInSeconds (1000.0 / 48000.0);
    info.setPpqPosition (3.0);
    info.setBpm (120.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setPpqPositionOfLastBarStart (0.0);
    info.setBarCount (0);
    return info;
}

TEST (Lv2TransportRunOn, PositionRunsOnAtTheLastMessagesSpeed)
{
    struct Case
    {
        const char* name;
        juce::Optional<float> speed;
        std::uint32_t numSamples;
        // Expected to be 1000 + speed * numSamples. A value still at 1000 also marks the cases
        // where the transport must not count as playing.
        std::int64_t time;
        double ppq, barStart;
        std::int64_t bar;
    };

    const auto inf = std::numeric_limits<float>::infinity();

    // At 120 beats a minute and 48 kHz a beat lasts 24000 samples. So 120000 samples add 5 beats:
    // 3 + 5 = 8, the start of bar 2. Landing exactly on a bar line already belongs to the new bar,
    // as 4.0 does in the second case.
    const Case cases[] {
        { "within the bar", 1.0f, 12000, 13000, 3.5, 0.0, 0 },
        { "over the bar line", 1.0f, 24000, 25000, 4.0, 4.0, 1 },
        { "over two bar lines", 1.0f, 120000, 121000, 8.0, 8.0, 2 },
        { "twice as fast", 2.0f, 12000, 25000, 4.0, 4.0, 1 },
        { "backwards", -1.0f, 24000, -23000, 2.0, 0.0, 0 },
        { "stopped", 0.0f, 24000, 1000, 3.0, 0.0, 0 },
        { "no speed", {}, 24000, 1000, 3.0, 0.0, 0 },
        { "a speed that is not finite", inf, 24000, 1000, 3.0, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        TransportRunOn transport (48000.0);
        transport.setSpeed (c.speed);
        // Running backwards counts as playing; a zero, missing or infinite speed does not.
        EXPECT_EQ (transport.isPlaying(), c.time != 1000) << c.name;

        auto info = lastMessage();
        transport.advance (info, c.numSamples);
        EXPECT_EQ (info.getTimeInSamples(), juce::Optional<std::int64_t> (c.time)) << c.name;
        EXPECT_DOUBLE_EQ (*info.getTimeInSeconds(), (double) c.time / 48000.0) << c.name;
        EXPECT_DOUBLE_EQ (*info.getPpqPosition(), c.ppq) << c.name;
        EXPECT_DOUBLE_EQ (*info.getPpqPositionOfLastBarStart(), c.barStart) << c.name;
        EXPECT_EQ (info.getBarCount(), juce::Optional<std::int64_t> (c.bar)) << c.name;
    }
}

// Beats cannot be derived from samples without a tempo, so the beat position stays at 3.0 rather
// than being cleared.
TEST (Lv2TransportRunOn, WithoutATempoOnlyTheTimeRunsOn)
{
    TransportRunOn transport (48000.0);
    transport.setSpeed (1.0f);

    auto info = lastMessage();
    info.setBpm ({});
    transport.advance (info, 24000);
    EXPECT_EQ (info.getTimeInSamples(), juce::Optional<std::int64_t> (25000));
    EXPECT_EQ (info.getPpqPosition(), juce::Optional<double> (3.0));
}

TEST (Lv2CallGuarded, AnExceptionBecomesTheFailureValue)
{
    EXPECT_EQ (vorlane::callGuarded (-1, [] { return 5; }), 5);
    EXPECT_EQ (vorlane::callGuarded (-1, []() -> int { throw std::runtime_error ("x"); }), -1);
    // Throws an int, so a guard that caught only std::exception would let this one through.
    EXPECT_EQ (vorlane::callGuarded<const char*> (nullptr, []() -> const char* { throw 3; }), nullptr);

    auto ran = false;
    // This form has no result and so takes no failure value. The flag proves that the body ran up
    // to its throw.
    vorlane::callGuarded ([&] { ran = true; throw std::bad_alloc(); });
    EXPECT_TRUE (ran);
}

TEST (Lv2IsolatedHome, PointsHomeAndTheXdgFoldersIntoAFolderItDeletes)
{
    const char* names[] { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" };
    // Copies of the strings, since a pointer from getenv may not survive a later change to the
    // environment. An empty optional keeps "unset" apart from "set to an empty string".
    std::vector<std::optional<std::string>> saved;

    for (const auto* name : names)
        saved.push_back (std::getenv (name) != nullptr ? std::optional<std::string> (std::getenv (name)) : std::nullopt);

    // Declared outside the block so that the path can still be checked once the home's destructor
    // has run.
    juce::File folder;
    {
        const vorlane::lv2::IsolatedHome home;
        folder = juce::File (home.getPath());
        ASSERT_TRUE (folder.isDirectory());
        EXPECT_EQ (juce::String (std::getenv ("HOME")), home.getPath());

        for (const auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            EXPECT_EQ (juce::String (std::getenv (name)), home.getPath() + "/.xdg") << name;

        // Leaves the folder non-empty, so its removal has to include the contents.
        folder.getChildFile (".xdg/left-behind").create();
    }
    EXPECT_FALSE (folder.exists());

    // The environment belongs to the whole process, so later tests would otherwise see what this
    // one left. The index pairs each name with its saved value.
    for (size_t i = 0; i < saved.size(); ++i)
    {
        if (saved[i])
            setenv (names[i], saved[i]->c_str(), 1);
        else
            unsetenv (names[i]);
    }
}

TEST (Lv2UridTable, NumbersEachUriOnceFromOne)
{
    vorlane::lv2::UridTable table;
    EXPECT_EQ (table.map ("urn:a"), 1u);
    EXPECT_EQ (table.map ("urn:b"), 2u);
    // A repeated URI returns its first number and uses up no new one, which is why "urn:c" gets 3.
    // Numbering starts at 1 because LV2 reserves 0 as no valid URID.
    EXPECT_EQ (table.map ("urn:a"), 1u);
    EXPECT_EQ (table.map ("urn:c"), 3u);
    // Compares addresses: numbers agree across callers only if they share one table.
    EXPECT_EQ (&vorlane::lv2::UridTable::forProcess(), &vorlane::lv2::UridTable::forProcess());
}

} // namespace
