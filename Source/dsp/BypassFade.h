#pragma once

#include <algorithm>

namespace vorlane
{

/** The host's bypass switch as a linear crossfade between the processed
    signal and the dry one; a switch during the fade turns it round from
    where it is. prepare / reset / process as the other units; the position
    runs from 0 (processed) to the fade's length (bypassed). */
class BypassFade
{
public:
    /** Processing is stopped: the fade's length, and the switch taken at once. */
    void prepare (int fadeLength, bool bypassed) noexcept
    {
        length = std::max (1, fadeLength);
        reset (bypassed);
    }

    void reset (bool bypassed) noexcept { position = bypassed ? length : 0; }

    /** Moves the fade on by n samples without touching any signal. */
    void advance (int n, bool bypassed) noexcept
    {
        const int target = bypassed ? length : 0;
        position = target > position ? std::min (position + n, target) : std::max (position - n, target);
    }

    /** Mixes the dry channels into the processed ones over n samples. */
    void process (float* const* outs, const float* const* dry, int channels, int n, bool bypassed) noexcept
    {
        const int target = bypassed ? length : 0;
        if (position == 0 && target == 0)
            return;

        if (position == target)
        {
            // Fully bypassed: the dry signal.
            for (int c = 0; c < channels; ++c)
                std::copy_n (dry[c], n, outs[c]);
            return;
        }

        const int direction = target > position ? 1 : -1;
        const float scale = 1.0f / (float) length;
        int p = position;

        for (int i = 0; i < n; ++i)
        {
            if (p != target)
                p += direction;
            const float g = (float) p * scale;

            for (int c = 0; c < channels; ++c)
            {
                const float wet = outs[c][i];
                outs[c][i] = p == length ? dry[c][i] : wet + (dry[c][i] - wet) * g;
            }
        }

        position = p;
    }

private:
    int position = 0;
    int length = 662;
};

} // namespace vorlane
