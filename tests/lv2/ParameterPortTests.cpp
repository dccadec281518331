// Which of a control port's values the plug-in applies, and the port record
// saved with its state.
#include <gtest/gtest.h>

#include "lv2/ParameterPorts.h"

#include <cmath>
#include <limits>

namespace
{

using vorlane::lv2::ControlPortRecord;
using vorlane::lv2::ParameterPorts;

// The editor writes a value to the port, or the host's port holds a value when
// a block runs, and the plug-in applies it or not.
struct Step
{
    enum Kind { write, port } kind;
    float value;
    // Read for port steps alone; a write step leaves it at its default.
    bool applied = false;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

// Doubles as the "no write" mark in RestoreCase below. It is unequal even to itself, so it has to
// be tested with std::isnan.
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

// Each case starts with 0.5 as the last seen port value. In the case where the plug-in's change
// stands, 0.8 is written, the port still shows the old 0.5 (no change), then 0.8 arrives (the
// echo), and 0.2 matches neither, so it is applied. In the case with nine writes the first one,
// 1.0, has been dropped by the time the port shows it, so it counts as a change by the host.
const std::vector<Case> rules {
    { "nothing changed", { { Step::port, 0.5f, false } } },
    { "the host changed it", { { Step::port, 0.7f, true }, { Step::port, 0.7f, false } } },
    { "the plug-in changed it: its write comes back", { { Step::write, 0.8f }, { Step::port, 0.8f, false } } },
    { "the plug-in's change stands until the host changes the port",
      { { Step::write, 0.8f }, { Step::port, 0.5f, false }, { Step::port, 0.8f, false }, { Step::port, 0.2f, true } } },
    { "both: the host's change wins over the pending write",
      { { Step::write, 0.8f }, { Step::port, 0.2f, true }, { Step::port, 0.8f, true } } },
    { "an echo is recognised once",
      { { Step::write, 0.8f }, { Step::port, 0.8f, false }, { Step::port, 0.3f, true }, { Step::port, 0.8f, true } } },
    { "a knob that moved on does not step back",
      { { Step::write, 0.6f }, { Step::write, 0.7f }, { Step::write, 0.8f },
        { Step::port, 0.6f, false }, { Step::port, 0.7f, false }, { Step::port, 0.8f, false } } },
    { "an echo retires the writes before it",
      { { Step::write, 0.6f }, { Step::write, 0.7f }, { Step::port, 0.7f, false }, { Step::port, 0.6f, true } } },
    { "the oldest of more writes than are kept is forgotten",
      { { Step::write, 1.0f }, { Step::write, 2.0f }, { Step::write, 3.0f }, { Step::write, 4.0f }, { Step::write, 5.0f },
        { Step::write, 6.0f }, { Step::write, 7.0f }, { Step::write, 8.0f }, { Step::write, 9.0f },
        { Step::port, 1.0f, true } } },
    { "not a number is never applied nor seen", { { Step::port, nan, false }, { Step::port, 0.5f, false } } },
};

TEST (Lv2ControlPort, AppliesAValueExactlyWhenTheHostChangedIt)
{
    for (const auto& c : rules)
    {
        // A new record for each case, so pending writes of one case cannot pass for echoes in the
        // next.
        ControlPortRecord record;
        record.setLastSeen (0.5f);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];

            // Steps run strictly in order, since the answer for a port value depends on the writes
            // and port values before it.
            if (step.kind == Step::write)
                record.addWrite (step.value);
            else
                EXPECT_EQ (record.takeHostValue (step.value), step.applied) << c.name << ", step " << i;
        }
    }
}

TEST (Lv2ParameterPorts, StartFromTheValuesAtCreationAndIgnoreIndicesPastTheLast)
{
    ParameterPorts ports ({ 0.25f, 1000.0f });
    ASSERT_EQ (ports.size(), 2u);
    EXPECT_FALSE (ports.takeHostValue (1, 1000.0f));
    // Taking the value also makes it the last seen one, which the final check of this test relies
    // on.
    EXPECT_TRUE (ports.takeHostValue (0, 0.5f));
    // Two ports make 1 the last index; index 2 reports no change.
    EXPECT_FALSE (ports.takeHostValue (2, 0.5f));
    EXPECT_EQ (ports.getLastSeen (0), 0.5f);
}

TEST (Lv2ParameterPorts, RecordHoldsTheSeenValueAndTheLatestPendingWrite)
{
    ParameterPorts ports ({ 0.25f, 0.5f });
    ports.addWrite (1, 0.6f);
    ports.addWrite (1, 0.7f);
    // The record is a flat list with two floats per port: the value last seen, then the newest
    // pending write. Port 0 has no write pending, so its seen value 0.25 stands in both places;
    // port 1 keeps 0.7 and not the older 0.6.
    EXPECT_EQ (ports.getRecord(), (std::vector<float> { 0.25f, 0.25f, 0.5f, 0.7f }));

    // The echo of 0.7 makes it the seen value and retires both writes, so the pair becomes 0.7,
    // 0.7.
    EXPECT_FALSE (ports.takeHostValue (1, 0.7f));
    EXPECT_EQ (ports.getRecord(), (std::vector<float> { 0.25f, 0.25f, 0.7f, 0.7f }));
}

// A record handed back by a restore, and then the host's ports as a reloaded
// session has them: the saved port value is no change, the saved pending write
// comes back as an echo.
TEST (Lv2ParameterPorts, RestoredRecordDecidesWhatTheReloadedPortsMean)
{
    const auto inf = std::numeric_limits<float>::infinity();

    struct RestoreCase
    {
        const char* name;
        std::vector<float> record;
        float port;
        bool applied;
        // When set, this value is written to the port before the record is restored.
        float writtenBefore = nan;
    };

    // A pair such as 0.9, 0.3 makes both values count as known, so 0.4 is the host's change. An
    // ignored record leaves the starting value in force, and a port at 0.9 is then applied.
    const std::vector<RestoreCase> cases {
        { "the saved port value", { 0.9f, 0.9f }, 0.9f, false },
        { "the saved pending write coming back", { 0.9f, 0.3f }, 0.3f, false },
        { "a host change after the save", { 0.9f, 0.3f }, 0.4f, true },
        { "a write made before the restore is forgotten", { 0.9f, 0.9f }, 0.5f, true, 0.5f },
        { "a record of another length is ignored", { 0.9f, 0.9f, 0.9f, 0.9f }, 0.9f, true },
        { "a pair that is not finite is ignored", { 0.9f, inf }, 0.9f, true },
        { "a pair with not a number is ignored", { nan, 0.9f }, 0.9f, true },
    };

    for (const auto& c : cases)
    {
        // The starting value 0.1 differs from every port value in the table, so a record that was
        // ignored shows up as an applied value.
        ParameterPorts ports ({ 0.1f });

        if (! std::isnan (c.writtenBefore))
            ports.addWrite (0, c.writtenBefore);

        // Comes after the write on purpose: a restore has to drop writes made earlier, or the 0.5
        // in the fourth case would be taken for an echo.
        ports.restoreRecord (c.record);
        EXPECT_EQ (ports.takeHostValue (0, c.port), c.applied) << c.name;
    }
}

} // namespace
