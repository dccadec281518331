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
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            const float y = (x - x1) + r * y1;
            x1 = x;
            y1 = y;
            samples[i] = y;
        }

        // A non-finite sample would stay in the recursion for good, and an absurd
        // one (80 dB above full scale) would take seconds to decay: start afresh.
        if (! (std::abs (x1) < runawayLevel) || ! (std::abs (y1) < runawayLevel))
            reset();
    }
};

} // namespace vorlane
