#pragma once

#include <cstddef>
#include <vector>

namespace vorlane
{

/** One parameter smoothed by a linear ramp that is re-aimed every block and
    rendered sample by sample into its own buffer. */
struct LinearRamp
{
    float value = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    std::vector<float> buffer;

    explicit LinearRamp (float initial = 0.0f, std::size_t capacity = 512 + 32)
        : value (initial), buffer (capacity, 0.0f) {}

    void resize (std::size_t capacity)
    {
        buffer.assign (capacity, 0.0f);
    }

    void aim (float target, int length) noexcept
    {
        step = (target - value) / static_cast<float> (length);
        countdown = length;
    }

    /** Writes n samples; the first sample already carries one step. */
    void render (int n) noexcept
    {
        auto* out = buffer.data();

        for (int i = 0; i < n; ++i)
        {
            if (countdown > 0)
            {
                value += step;
                --countdown;
            }

            out[i] = value;
        }
    }

    const float* data() const noexcept { return buffer.data(); }
};

} // namespace vorlane
