#pragma once

#include <cmath>

#include "Silence.h"

namespace vorlane
{

/** One-pole DC blocker of one channel, about 20 Hz corner:
    y = (x - x[-1]) + r * y[-1]. OutputStage runs it for both channels. */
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

    bool isAtRest() const noexcept { return isPositiveZero (x1) && isPositiveZero (y1); }

    void reset() noexcept
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    /** A non-finite sample would stay in the recursion for good, and an absurd
        one (80 dB above full scale) would take seconds to decay: start afresh. */
    void resetIfRunaway() noexcept
    {
        if (! (std::abs (x1) < runawayLevel) || ! (std::abs (y1) < runawayLevel))
            reset();
    }
};

} // namespace vorlane
