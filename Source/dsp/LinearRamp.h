#pragma once

#include <algorithm>
#include <cmath>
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
        filled = 0;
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
        // The buffer may hold that value from the block before.
        if (countdown > 0 && sameBits (value + step, value))
        {
            countdown = n < countdown ? countdown - n : 0;
            fillWithValue (out, n);
            return;
        }

        const int moving = countdown < n ? countdown : n;
        if (moving <= 0)
        {
            fillWithValue (out, n);
            return;
        }

        filled = 0;
        held = false;

        if (! stepsWithinOneBinade (out, moving))
        {
            // The value and countdown live in locals: written through out, the
            // members could be the samples as far as the compiler knows.
            float v = value;
            for (int i = 0; i < moving; ++i)
            {
                v += step;
                out[i] = v;
            }
            value = v;
        }

        std::fill (out + moving, out + n, value);
        countdown -= moving;
    }

    const float* data() const noexcept { return buffer.data(); }

    /** True when the last block written holds one value throughout. */
    bool isHeld() const noexcept { return held; }

private:
    std::size_t filled = 0; // how many samples at the start of buffer hold filledValue
    float filledValue = 0.0f;
    bool held = false;

    void fillWithValue (float* out, int n) noexcept
    {
        held = true;
        const auto count = static_cast<std::size_t> (n > 0 ? n : 0);
        if (filled >= count && sameBits (filledValue, value))
            return;

        std::fill (out, out + count, value);
        filled = count;
        filledValue = value;
    }

    /** Writes the values of `count` steps at once when they are those of
        adding the step one sample at a time. While the value and every sum
        stay strictly inside one binade (2^e, 2^(e+1)) of one sign, where the
        floats are the multiples of u = 2^(e-23), each exact sum rounds to the
        value plus the same multiple r of u (unless the step lies exactly
        half-way between two multiples, where the rounding to even depends on
        the value). Then value + k * r is exact, and so is k * r (a multiple
        of u smaller than the binade). Returns false, writing nothing, when
        that does not hold for the whole run. */
    bool stepsWithinOneBinade (float* out, int count) noexcept
    {
        const float v = value;
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        const auto exponent = static_cast<int> ((bits >> 23) & 0xffu);
        if (exponent < 24 || exponent == 0xff) // tiny, subnormal or not finite
            return false;

        const float sum = v + step;
        const float r = sum - v;
        const double low = powerOfTwo (exponent - 127);
        const double u = powerOfTwo (exponent - 127 - 23);
        const double end = static_cast<double> (v) + static_cast<double> (count) * static_cast<double> (r); // exact
        const double size = std::abs (end);

        if (static_cast<double> (sum) != static_cast<double> (v) + static_cast<double> (r) // r not the exact difference
            || std::abs (static_cast<double> (step) - static_cast<double> (r)) == 0.5 * u // a tie
            || (end < 0.0) != (v < 0.0) || ! (size > low && size < 2.0 * low))
            return false;

        for (int i = 0; i < count; ++i)
            out[i] = v + static_cast<float> (i + 1) * r;

        value = out[count - 1];
        return true;
    }

    /** 2^e for a normal double's exponent, from its bits (no library call). */
    static double powerOfTwo (int e) noexcept
    {
        const auto bits = static_cast<std::uint64_t> (e + 1023) << 52;
        double x;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

    static bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }
};

} // namespace vorlane
