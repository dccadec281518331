#pragma once

#include <cmath>

namespace vorlane
{

/** One-pole DC blocker, about 20 Hz corner. */
struct DcBlocker
{
    float x1 = 0.0f;
    float y1 = 0.0f;
    float r = 0.0f;

    static constexpr float runawayLevel = 1.0e4f;

    void prepare (double sampleRate) noexcept
    {
        x1 = 0.0f;
        y1 = 0.0f;
        r = static_cast<float> (1.0 - 126.0 / static_cast<double> (static_cast<float> (sampleRate)));
    }

    void reset() noexcept
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    void process (float* samples, int n) noexcept
    {
        // The states live in locals: written through samples, the members
        // could be the samples as far as the compiler knows.
        float previousIn = x1, previousOut = y1;

        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            const float y = (x - previousIn) + r * previousOut;
            previousIn = x;
            previousOut = y;
            samples[i] = y;
        }

        x1 = previousIn;
        y1 = previousOut;

        // A non-finite sample would stay in the recursion for good, and an absurd
        // one (80 dB above full scale) would take seconds to decay: start afresh.
        if (! (std::abs (x1) < runawayLevel) || ! (std::abs (y1) < runawayLevel))
            reset();
    }
};

} // namespace vorlane
