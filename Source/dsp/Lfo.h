#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane
{

/** The rate settings of one block. */
struct LfoSettings
{
    float rate = 1.0f;          // free rate, Hz
    float highRate = 60.0f;     // audio rate, Hz
    bool highRateMode = false;
    bool sync = false;
    int syncedRate = 5;         // index into the synced-rate table
    int wave = 0;               // 0..6
    float msPerBar = 2000.0f;
};

/** Unipolar (0..1) wavetable LFO, rendered once per block for both channels. */
class Lfo
{
public:
    static constexpr int tableSize = 1024;
    static constexpr int numWaves = 7;
    static constexpr int numSyncedRates = 22;

    enum Wave { sine, square, sawUp, sawDown, triangle, random, smoothRandom };

    /** Cycles per bar of each synced-rate index. */
    static const std::array<float, numSyncedRates> cyclesPerBar;

    /** Builds the seven tables; the two random ones from a fresh seed (the
        clock's), so every instance differs unless it is given a seed. */
    Lfo();

    /** A seed from the clock, different for each call (0 to 2^48 - 1). */
    static int64_t freshSeed();

    /** Rebuilds the two random tables from a seed: the same seed, the same
        tables. No allocation or lock (the audio thread calls it). */
    void buildRandomTables (int64_t seed) noexcept;
    int64_t getRandomSeed() const noexcept { return randomSeed; }

    /** Back to the start of the waves: the phase, and the random waves' read
        position with it, so that a prepared or reset LFO plays what a new one
        with the same tables plays (a bounce after the host prepares again,
        or a second render on the same instance, repeats the first). */
    void reset() noexcept
    {
        phase = 0.0;
        lastPhase = 0.0;
        randomIndex = 0;
    }

    /** Preparation for a sample rate: restarts the phase and chooses how it is
        accumulated. A single-precision phase loses most of a slow LFO's step
        to rounding at high sample rates (an "8 BARS" cycle runs 4 % fast at
        192 kHz, 0.01 Hz stands still at 384 kHz), so the phase is kept in
        double precision; at 44.1 and 48 kHz it is rounded to single precision
        after every step as it always was, so sessions there render as before. */
    void prepare (double sampleRate) noexcept
    {
        reset();
        singlePrecisionPhase = sampleRate >= 44100.0 && sampleRate <= 48000.0;
    }

    /** Rate in Hz for the given settings: audio rate wins over sync, sync over free. */
    static float rateFor (const LfoSettings& s) noexcept;

    /** Sets the phase step for the block and writes n values to out. */
    void process (float* out, int n, const LfoSettings& s, double inverseSampleRate) noexcept;

    /** What process does to the phase, the last phase and the random read
        position, without the values (a block whose output is not needed). */
    void advance (int n, const LfoSettings& s, double inverseSampleRate) noexcept;

    using Table = std::array<float, tableSize>;
    const Table& table (int wave) const noexcept { return wavetables[(std::size_t) wave]; }
    Table& table (int wave) noexcept { return wavetables[(std::size_t) wave]; }

    double phase = 0.0;
    double phaseStep = 0.0;
    double lastPhase = 0.0;
    int randomIndex = 0;
    bool singlePrecisionPhase = true;

private:
    void setStep (const LfoSettings& s, double inverseSampleRate) noexcept
    {
        phaseStep = singlePrecisionPhase ? static_cast<double> (static_cast<float> (inverseSampleRate) * rateFor (s))
                                         : inverseSampleRate * static_cast<double> (rateFor (s));
    }

    /** One sample's step of the phase; returns the phase the sample reads. */
    double nextPhase() noexcept
    {
        const double p = phase;
        double q = p + phaseStep;
        if (singlePrecisionPhase)
            q = static_cast<double> (static_cast<float> (q));
        if (q >= 1.0)
            q -= 1.0;
        if (! (q >= 0.0 && q < 1.0)) // only for rates beyond the parameter ranges
            q = std::isfinite (q) ? q - std::floor (q) : 0.0;
        phase = q;
        return p;
    }

    /** After sample p is read: a wrapped cycle moves the random read position on. */
    void noteCycle (double p) noexcept
    {
        if (lastPhase > p)
        {
            ++randomIndex;
            if (randomIndex >= tableSize)
                randomIndex = 0;
        }

        lastPhase = p;
    }

    std::array<Table, numWaves> wavetables;
    int64_t randomSeed = 0;
};

} // namespace vorlane
