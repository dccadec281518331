#include "Lfo.h"

#include <cmath>
#include <juce_core/juce_core.h>

namespace vorlane
{

const std::array<float, Lfo::numSyncedRates> Lfo::cyclesPerBar {
    1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f,
    4.0f / 3.0f, 3.0f / 2.0f, 2.0f, 8.0f / 3.0f, 3.0f, 4.0f,
    16.0f / 3.0f, 8.0f, 32.0f / 3.0f, 16.0f, 64.0f / 3.0f, 32.0f,
    128.0f / 3.0f, 64.0f, 256.0f / 3.0f, 128.0f
};

Lfo::Lfo()
{
    constexpr int half = tableSize / 2;

    for (int j = 0; j < tableSize; ++j)
    {
        const auto jf = static_cast<float> (j);
        wavetables[sine][(size_t) j] = static_cast<float> (std::sin (j * (2.0 * 3.14159265358979323846 / tableSize)));
        wavetables[square][(size_t) j] = j < half ? 1.0f : -1.0f;
        wavetables[sawUp][(size_t) j] = 2.0f * jf / static_cast<float> (tableSize) - 1.0f;
        wavetables[sawDown][(size_t) j] = (1.0f - jf / static_cast<float> (tableSize)) * 2.0f - 1.0f;
        wavetables[triangle][(size_t) j] = j < half ? (jf / static_cast<float> (half)) * 2.0f - 1.0f
                                                    : (1.0f - (jf - static_cast<float> (half)) / static_cast<float> (half)) * 2.0f - 1.0f;
    }

    buildRandomTables (freshSeed());
}

int64_t Lfo::freshSeed()
{
    // juce::Random seeds itself from the clocks (and a counter, so two
    // instances made in the same tick differ). Its generator keeps 48 bits,
    // so a seed has 48: no two of them give the same tables.
    return juce::Random().nextInt64() & 0xffffffffffffLL;
}

void Lfo::buildRandomTables (int64_t seed) noexcept
{
    randomSeed = seed;
    // One generator for both tables: the random one, then the smooth one's points.
    juce::Random generator (seed);
    for (auto& v : wavetables[random])
        v = generator.nextFloat() * 2.0f - 1.0f;

    auto& smooth = wavetables[smoothRandom];
    constexpr int spacing = 16;

    for (int j = 0; j < tableSize; j += spacing)
        smooth[(size_t) j] = generator.nextFloat() * 2.0f - 1.0f;

    for (int j = 0; j < tableSize; j += spacing)
    {
        const float next = smooth[(size_t) ((j + spacing) % tableSize)];
        const float slope = (next - smooth[(size_t) j]) / static_cast<float> (spacing);

        for (int k = j + 1; k < j + spacing; ++k)
            smooth[(size_t) k] = smooth[(size_t) (k - 1)] + slope;
    }
}

float Lfo::rateFor (const LfoSettings& s) noexcept
{
    if (s.highRateMode)
        return s.highRate;

    if (s.sync)
    {
        const int index = s.syncedRate < 0 ? 0 : (s.syncedRate >= numSyncedRates ? numSyncedRates - 1 : s.syncedRate);
        return 1000.0f / (s.msPerBar / cyclesPerBar[(size_t) index]);
    }

    return s.rate;
}

void Lfo::process (float* out, int n, const LfoSettings& s, double inverseSampleRate) noexcept
{
    setStep (s, inverseSampleRate);

    const int wave = s.wave < 0 ? 0 : (s.wave >= numWaves ? numWaves - 1 : s.wave);
    const auto& t = wavetables[(size_t) wave];
    const bool readsRandomIndex = (wave == random || wave == smoothRandom);

    // A single-precision phase in [0, 1) stays there and steps in float
    // arithmetic with the same results (see advance()); then x needs no
    // clamp and its floor is its integer part.
    const auto step = static_cast<float> (phaseStep);
    const auto start = static_cast<float> (phase);
    if (singlePrecisionPhase && ! readsRandomIndex && step >= 0.0f && step < 1.0f && start >= 0.0f && start < 1.0f
        && static_cast<double> (start) == phase && n > 0)
    {
        auto p = start;
        int index = randomIndex;

        // The read position moves on when a sample's phase is below the one
        // before it, which (with a step in [0, 1)) is when the step between
        // them wrapped: counted at the wrap, so the phase's recursion is one
        // addition per sample and the rare wrap a branch, not a select.
        if (lastPhase > static_cast<double> (p) && ++index >= tableSize)
            index = 0;

        float lastRead = p;
        int wraps = 0;
        for (int i = 0; i < n; ++i)
        {
            const float x = 1024.0f * p;
            const auto j = static_cast<int> (x);
            const float a = t[(size_t) j];
            const float b = t[(size_t) ((j + 1) & (tableSize - 1))];
            out[i] = (((b - a) * (x - static_cast<float> (j)) + a) + 1.0f) * 0.5f;

            lastRead = p;
            p += step;
            if (p >= 1.0f)
            {
                p -= 1.0f;
                ++wraps;
            }
        }

        // A wrap after the last sample is the next block's to count.
        if (p < lastRead)
            --wraps;
        for (; wraps > 0; --wraps)
            if (++index >= tableSize)
                index = 0;

        phase = p;
        lastPhase = lastRead;
        randomIndex = index;
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const double p = nextPhase();

        const float pos = readsRandomIndex ? static_cast<float> (randomIndex) * (1.0f / 1024.0f) : static_cast<float> (p);
        float x = 1024.0f * pos;
        if (x >= 1024.0f)
            x = 1023.0f;

        const auto j = static_cast<int> (std::floor (x));
        const float a = t[(size_t) j];
        const float b = j == tableSize - 1 ? t[0] : t[(size_t) j + 1];
        const float v = (b - a) * (x - static_cast<float> (j)) + a;

        noteCycle (p);
        out[i] = (v + 1.0f) * 0.5f;
    }
}

void Lfo::advance (int n, const LfoSettings& s, double inverseSampleRate) noexcept
{
    setStep (s, inverseSampleRate);

    // With a single-precision phase, the phase and the step are floats, and
    // their double sum rounded to float is their float sum (exact in double
    // when their exponents are close; otherwise the step is below half the
    // phase's spacing and both give the phase): the same steps without the
    // conversions, which the recursion would wait for.
    const auto step = static_cast<float> (phaseStep);
    if (singlePrecisionPhase && step >= 0.0f && step < 1.0f && n > 0)
    {
        auto p = static_cast<float> (phase);
        auto last = static_cast<float> (lastPhase);
        int index = randomIndex;

        for (int i = 0; i < n; ++i)
        {
            if (last > p && ++index >= tableSize)
                index = 0;
            last = p;
            const float q = p + step;
            p = q >= 1.0f ? q - 1.0f : q;
        }

        phase = p;
        lastPhase = last;
        randomIndex = index;
        return;
    }

    for (int i = 0; i < n; ++i)
        noteCycle (nextPhase());
}

} // namespace vorlane
