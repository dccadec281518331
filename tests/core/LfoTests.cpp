#include <gtest/gtest.h>

#include <cmath>
#include <juce_core/juce_core.h>

#include "dsp/Lfo.h"

namespace
{

// Goes on from wherever the last call left the LFO, so two calls give two consecutive blocks. It
// does not call prepare; the sample rate reaches the LFO only as seconds per sample.
std::vector<float> render (vorlane::Lfo& lfo, int n, const vorlane::LfoSettings& s, double rate = 44100.0)
{
    std::vector<float> out ((size_t) n);
    lfo.process (out.data(), n, s, 1.0 / rate);
    return out;
}

// The output runs from 0 to 1, as (sin + 1) / 2. At 1 Hz, sample 11025 is a quarter cycle, so (1 +
// 1) / 2 = 1. The tolerance is widest at sample 22050, where the sine is steepest and a small
// phase error shows most.
TEST (Lfo, SineAtPhaseZeroQuarterAndThreeQuarters)
{
    vorlane::Lfo lfo;
    vorlane::LfoSettings s; // 1 Hz free sine
    const auto out = render (lfo, 44100, s);
    EXPECT_FLOAT_EQ (out[0], 0.5f);
    EXPECT_NEAR (out[11025], 1.0f, 1e-4f);
    EXPECT_NEAR (out[22050], 0.5f, 1e-3f);
    EXPECT_NEAR (out[33075], 0.0f, 1e-4f);
}

TEST (Lfo, SquareIsExactAwayFromItsEdges)
{
    vorlane::Lfo lfo;
    vorlane::LfoSettings s;
    s.wave = vorlane::Lfo::square;
    s.rate = 1.0f;
    const auto out = render (lfo, 44100, s);
    for (int i = 0; i < 44100; ++i)
    {
        const double phase = i / 44100.0;
        // Leaves out about 88 samples on each side of the falling edge and before the wrap. The
        // first samples of the cycle are still checked, so the square must start at exactly 1.
        if (std::abs (phase - 0.5) < 0.002 || phase > 0.998)
            continue;
        ASSERT_EQ (out[(size_t) i], phase < 0.5 ? 1.0f : 0.0f) << i;
    }
}

TEST (Lfo, TablesHaveTheirShapes)
{
    vorlane::Lfo a, b;
    EXPECT_FLOAT_EQ (a.table (vorlane::Lfo::sawUp)[0], -1.0f);
    // The last entry stops one step of 2/1024 short of 1: the table holds one cycle without
    // repeating its start.
    EXPECT_FLOAT_EQ (a.table (vorlane::Lfo::sawUp)[1023], 1.0f - 2.0f / 1024.0f);
    EXPECT_FLOAT_EQ (a.table (vorlane::Lfo::sawDown)[0], 1.0f);
    EXPECT_FLOAT_EQ (a.table (vorlane::Lfo::triangle)[512], 1.0f);
    EXPECT_FLOAT_EQ (a.table (vorlane::Lfo::triangle)[0], -1.0f);

    // Smooth random: straight segments between 64 breakpoints, wrapping at the end.
    const auto& smooth = a.table (vorlane::Lfo::smoothRandom);
    for (int j = 0; j < 1024; j += 16)
    {
        const float next = smooth[(size_t) ((j + 16) % 1024)];
        // The last entry of a segment plus a sixteenth of the segment's rise must land on the next
        // breakpoint. For j = 1008 that is entry 0.
        EXPECT_NEAR (smooth[(size_t) j + 15] + (next - smooth[(size_t) j]) / 16.0f, next, 1e-5f);
    }

    // Every instance draws its own random tables, within -1..1; the same seed gives the
    // same tables.
    EXPECT_NE (a.table (vorlane::Lfo::random), b.table (vorlane::Lfo::random));
    EXPECT_NE (a.getRandomSeed(), b.getRandomSeed());
    // One seed sets both random tables, so this single call must make both of them equal to a's.
    b.buildRandomTables (a.getRandomSeed());
    EXPECT_EQ (a.table (vorlane::Lfo::random), b.table (vorlane::Lfo::random));
    EXPECT_EQ (a.table (vorlane::Lfo::smoothRandom), b.table (vorlane::Lfo::smoothRandom));
    EXPECT_NE (a.table (vorlane::Lfo::random), a.table (vorlane::Lfo::smoothRandom));
    for (float v : a.table (vorlane::Lfo::random))
        ASSERT_TRUE (v >= -1.0f && v <= 1.0f);
}

TEST (Lfo, RateRules)
{
    struct Case { bool high, sync; int synced; float msPerBar; float expected; };
    // A synced rate is cycles per bar over bar length: "1/4" gives 4 cycles in 2 s, so 2 Hz. The
    // free row would give 0.5 Hz if its synced index 5 were read by mistake.
    const Case cases[] = {
        { false, false, 5, 2000.0f, 1.0f },      // free
        { false, true, 11, 2000.0f, 2.0f },      // "1/4" at 120 BPM
        { false, true, 5, 2000.0f, 0.5f },       // "1 BAR"
        { false, true, 0, 2000.0f, 0.0625f },    // "8 BARS": 16 s per cycle
        { false, true, 21, 2000.0f, 64.0f },     // "1/128"
        { true, true, 11, 2000.0f, 60.0f },      // audio rate wins over sync
        { true, false, 11, 2000.0f, 60.0f },
    };

    for (const auto& c : cases)
    {
        vorlane::LfoSettings s;
        s.highRateMode = c.high;
        s.sync = c.sync;
        s.syncedRate = c.synced;
        s.msPerBar = c.msPerBar;
        EXPECT_FLOAT_EQ (vorlane::Lfo::rateFor (s), c.expected);
    }
}

TEST (Lfo, TempoChangeKeepsThePhase)
{
    vorlane::Lfo lfo;
    vorlane::LfoSettings s;
    s.sync = true;
    s.syncedRate = 11;
    render (lfo, 1000, s);
    const auto phaseBefore = static_cast<float> (lfo.phase);

    s.msPerBar = 4000.0f; // 60 BPM
    const auto out = render (lfo, 10, s);
    const float expected = (std::sin (2.0f * juce::MathConstants<float>::pi * phaseBefore) + 1.0f) * 0.5f;
    EXPECT_NEAR (out[0], expected, 1e-3f);
    // A quarter of a 4 s bar lasts 1 s, so the step is that of 1 Hz.
    EXPECT_NEAR (lfo.phaseStep, 1.0 / 44100.0, 1e-9);
}

TEST (Lfo, PhaseRunsOnAcrossBlocksAndRestartsOnPreparation)
{
    vorlane::Lfo lfo;
    vorlane::LfoSettings s;
    s.rate = 3.0f;
    auto whole = render (lfo, 1000, s);

    vorlane::Lfo split;
    split.table (0) = lfo.table (0);
    auto first = render (split, 400, s);
    auto second = render (split, 600, s);
    first.insert (first.end(), second.begin(), second.end());
    EXPECT_EQ (whole, first);

    lfo.reset();
    EXPECT_FLOAT_EQ (render (lfo, 1, s)[0], 0.5f);

    // Every wave, the random ones too, plays again from its start after a
    // preparation: the same as a new LFO with the same tables.
    for (int wave = 0; wave < vorlane::Lfo::numWaves; ++wave)
    {
        SCOPED_TRACE (wave);
        vorlane::LfoSettings w;
        w.rate = 40.0f;
        w.wave = wave;
        vorlane::Lfo played, fresh;
        played.buildRandomTables (11);
        fresh.buildRandomTables (11);
        played.prepare (48000.0);
        fresh.prepare (48000.0);
        render (played, 30000, w, 48000.0); // some way into the random tables
        played.prepare (48000.0);
        EXPECT_EQ (render (played, 5000, w, 48000.0), render (fresh, 5000, w, 48000.0));
    }
}

TEST (Lfo, SlowRatesKeepTimeAtEverySampleRate)
{
    // "8 BARS" and "1 BAR" at 120 BPM, and two slow free rates, for 20 s.
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (float hz : { 0.0625f, 0.5f, 0.01f, 0.001f })
        {
            vorlane::Lfo lfo;
            lfo.prepare (rate);
            vorlane::LfoSettings s;
            s.rate = hz;
            const int n = (int) (rate * 20.0);
            std::vector<float> out (4096);
            double cycles = 0.0;
            for (int done = 0; done < n; done += 4096)
            {
                const double before = lfo.phase;
                lfo.process (out.data(), std::min (4096, n - done), s, 1.0 / rate);
                // A fallen phase counts as one wrap. This holds because a block is shorter than a
                // cycle: at most 4096 / 8000 * 0.5, about 0.26 cycles.
                cycles += lfo.phase - before + (lfo.phase < before ? 1.0 : 0.0);
            }

            const double expected = (double) hz * 20.0;
            if (rate == 44100.0 || rate == 48000.0)
            {
                // The phase is kept in single precision here, step by step as
                // sessions at these rates have always rendered (the slowest
                // rates run a few per cent off there).
                float legacy = 0.0f;
                // The reciprocal is rounded to float before the multiplication; another order
                // could round differently and break the exact comparison below.
                const float step = static_cast<float> (1.0 / rate) * hz;
                for (int i = 0; i < n; ++i)
                    legacy = legacy + step >= 1.0f ? legacy + step - 1.0f : legacy + step;
                EXPECT_EQ ((float) lfo.phase, legacy) << rate << " Hz, LFO " << hz;
            }
            else
            {
                EXPECT_NEAR (cycles, expected, expected * 1e-5) << rate << " Hz, LFO " << hz;
            }
        }
}

TEST (Lfo, RandomVisitsEveryEntryOnceInTableOrder)
{
    vorlane::Lfo lfo;
    vorlane::LfoSettings s;
    s.wave = vorlane::Lfo::random;
    s.highRateMode = true;
    s.highRate = 1000.0f;

    const int startIndex = lfo.randomIndex;
    const auto& table = lfo.table (vorlane::Lfo::random);
    const auto out = render (lfo, 44100 * 2, s); // 2000 cycles

    // Collect the value held in each cycle, in order.
    std::vector<float> held { out[0] };
    // A new cycle shows only as a change of value, so this relies on neighbouring table entries
    // being different.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1])
            held.push_back (out[i]);

    ASSERT_GE (held.size(), 1024u);
    // Going past 1024 also checks that reading wraps to the table's start: k = 1024 expects the
    // same entry as k = 0.
    for (int k = 0; k < 1100; ++k)
        ASSERT_FLOAT_EQ (held[(size_t) k], (table[(size_t) ((startIndex + k) % 1024)] + 1.0f) * 0.5f) << k;
}

TEST (Lfo, RandomIndexAdvancesAfterTheFirstSamplePastAWrap)
{
    vorlane::Lfo lfo;
    vorlane::LfoSettings s;
    s.wave = vorlane::Lfo::random;
    s.rate = 4410.0f / 44100.0f * 10.0f; // ten samples per cycle... rate 1 Hz times 4410
    // A phase step of 4410 / 44100 = 0.1, so the tenth step completes the cycle.
    s.rate = 4410.0f;
    const auto& t = lfo.table (vorlane::Lfo::random);
    const auto out = render (lfo, 25, s);
    // Samples 0..10 read entry 0 (the wrap is seen on sample 10), sample 11 reads entry 1.
    EXPECT_FLOAT_EQ (out[0], (t[0] + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ (out[10], (t[0] + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ (out[11], (t[1] + 1.0f) * 0.5f);
}

} // namespace

namespace
{

TEST (Lfo, AdvanceMovesAsRenderDoes)
{
    // What a skipped silent block does to the LFO: the phase, the last phase
    // and the random read position end as rendering leaves them, at the
    // single-precision rates (44.1, 48 kHz) and others, fast and slow.
    for (double rate : { 48000.0, 44100.0, 96000.0 })
        for (float hz : { 0.001f, 1.0f, 7.3f, 1000.0f })
        {
            vorlane::Lfo rendered, advanced;
            rendered.prepare (rate);
            advanced.prepare (rate);
            vorlane::LfoSettings s;
            s.rate = hz;
            s.highRate = hz;
            // Picks the setting that supplies the rate: 1000 Hz comes from highRate, the slower
            // ones from rate.
            s.highRateMode = hz > 20.0f;
            std::vector<float> out (1000);

            for (int block = 0; block < 40; ++block)
            {
                // Uneven lengths put wraps at varying places in a block. The longest, at block 27,
                // is 1 + 999 = 1000, just what the buffer holds.
                const int n = 1 + (block * 37) % 1000;
                rendered.process (out.data(), n, s, 1.0 / rate);
                advanced.advance (n, s, 1.0 / rate);
            }
            // Compared exactly, so advance must round as process does; the state carries over all
            // 40 blocks, and a difference in any of them can add up.
            EXPECT_EQ (advanced.phase, rendered.phase) << rate << " Hz " << hz;
            EXPECT_EQ (advanced.lastPhase, rendered.lastPhase) << rate << " Hz " << hz;
            EXPECT_EQ (advanced.randomIndex, rendered.randomIndex) << rate << " Hz " << hz;
        }
}

} // namespace
