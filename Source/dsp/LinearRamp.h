#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    /** Room for blocks of up to capacity samples; the value carries on. */
    void prepare (std::size_t capacity)
    {
        buffer.assign (capacity, 0.0f);
    }

    void aim (float target, int length) noexcept
    {
        step = (target - value) / static_cast<float> (length);
        countdown = length;
    }

    /** Writes n samples; the first sample already carries one step. */
    void process (int n) noexcept
    {
        auto* out = buffer.data();

        // A step too small to change the value (a ramp that has arrived, as
        // close as the steps can take it) leaves every sample as it is: the
        // block is that value, and the countdown runs on as the steps would.
        if (countdown > 0 && sameBits (value + step, value))
        {
            countdown = n < countdown ? countdown - n : 0;
            std::fill (out, out + (n > 0 ? n : 0), value);
            return;
        }

        // The value and countdown live in locals: written through out, the
        // members could be the samples as far as the compiler knows.
        float v = value;
        int left = countdown;

        for (int i = 0; i < n; ++i)
        {
            if (left > 0)
            {
                v += step;
                --left;
            }

            out[i] = v;
        }

        value = v;
        countdown = left;
    }

    const float* data() const noexcept { return buffer.data(); }

private:
    static bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }
};

} // namespace vorlane
