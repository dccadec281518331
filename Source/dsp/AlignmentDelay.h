#pragma once

#include <algorithm>
#include <iterator>

#include "Oversampling.h"
#include "Silence.h"

namespace vorlane
{

/** A whole-sample delay of one channel that follows the latency of the
    distortion's oversampling factor: the dry signal, and the signal that
    passes a switched-off distortion, are delayed by as much as the higher
    factors report to the host. While the factor changes it blends the old and
    the new delay with the fade's weights. It always keeps the last few input
    samples, so a new delay starts from real history. Its size is fixed and
    nothing in it depends on the sample rate or block size, so it has no
    preparation: reset(), process() and record() are its whole shape. */
class AlignmentDelay
{
public:
    static constexpr int capacity = 4;
    static_assert (capacity >= oversampling::maxLatencySamples);

    void reset() noexcept { std::fill (std::begin (history), std::end (history), 0.0f); }

    /** Delays the n samples in place. */
    void process (float* x, int n, const oversampling::FactorFade& fade) noexcept
    {
        process (x, n, oversampling::latencySamples (fade.from), oversampling::latencySamples (fade.to), fade);
    }

    /** The same with the two delays given (0 to capacity samples), blended
        with the fade's weights while it runs. */
    void process (float* x, int n, int oldDelay, int newDelay, const oversampling::FactorFade& fade) noexcept
    {
        if (n <= 0)
            return;

        // The input's last samples, saved before x is overwritten.
        float next[capacity];
        lastSamples (x, n, next);

        if (oldDelay != 0 || newDelay != 0)
        {
            // Backwards, so the earlier samples read are still the input's.
            const auto at = [&] (int index) { return index >= 0 ? x[index] : history[capacity + index]; };

            for (int i = n - 1; i >= 0; --i)
            {
                const float older = at (i - oldDelay);
                const float newer = at (i - newDelay);
                x[i] = fade.running() ? older + (newer - older) * fade.weight (i) : newer;
            }
        }

        std::copy (std::begin (next), std::end (next), std::begin (history));
    }

    /** Only records the n samples, leaving them as they are: while the signal
        takes another path, so that a delay used again starts from real history. */
    void record (const float* x, int n) noexcept
    {
        if (n <= 0)
            return;

        float next[capacity];
        lastSamples (x, n, next);
        std::copy (std::begin (next), std::end (next), std::begin (history));
    }

    /** True when every remembered sample is +0 (all bits clear). */
    bool isClear() const noexcept
    {
        return std::all_of (std::begin (history), std::end (history), [] (float v) { return isPositiveZero (v); });
    }

private:
    /** The last capacity samples of the history followed by x, oldest first. */
    void lastSamples (const float* x, int n, float (&last)[capacity]) const noexcept
    {
        for (int k = 0; k < capacity; ++k)
        {
            const int index = n - capacity + k;
            last[k] = index >= 0 ? x[index] : history[k + n];
        }
    }

    float history[capacity] {}; // oldest first
};

} // namespace vorlane
