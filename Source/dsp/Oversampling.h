#pragma once

namespace vorlane::oversampling
{

/** The distortion's oversampling factors: 2x (the standard), 4x, 8x, 16x. */
inline constexpr int factors[] = { 2, 4, 8, 16 };
inline constexpr int numFactors = 4;
inline constexpr int defaultFactor = 2;

inline constexpr bool isFactor (int f) noexcept { return f == 2 || f == 4 || f == 8 || f == 16; }

/** 0 for 2x, 1 for 4x, 2 for 8x, 3 for 16x. */
inline constexpr int indexOf (int factor) noexcept { return factor >= 16 ? 3 : factor >= 8 ? 2 : factor >= 4 ? 1 : 0; }

/** Delay at low frequencies that a factor adds to the distortion, in base-rate
    samples, compared with 2x (the group delays of PolyphaseHalfBand.h: the
    steeper outermost pair 1.27 samples more than the 2x pair, the second
    stage's pair 1.72, the third's 0.79, the fourth's 0.39). */
inline constexpr double extraDelay (int factor) noexcept
{
    return factor >= 16 ? 4.169 : factor >= 8 ? 3.775 : factor >= 4 ? 2.987 : 0.0;
}

/** Whole samples reported to the host as latency for a factor (the extra
    delay rounded): 0, 3, 4, 4. The processor delays the dry signal (and the
    signal that passes a switched-off distortion) by as much, so the mix sounds
    as it does at 2x. */
inline constexpr int latencySamples (int factor) noexcept
{
    return factor >= 8 ? 4 : factor >= 4 ? 3 : 0;
}

inline constexpr int maxLatencySamples = 4;

/** A change of factor while audio runs: the new chain is cleared and runs
    beside the old one for warmUpSamples (its filters fill with the same input),
    then the output crosses from the old chain to the new one over fadeSamples.
    Both run on the same input, and the feedback takes the blended output. */
struct FactorFade
{
    static constexpr int warmUpSamples = 256;
    static constexpr int fadeSamples = 512;

    int from = defaultFactor;
    int to = defaultFactor;
    int elapsed = 0;

    bool running() const noexcept { return from != to; }

    /** Share of the new chain at sample i of the coming block. */
    float weight (int i) const noexcept
    {
        const int t = elapsed + i - warmUpSamples;
        if (t < 0)
            return 0.0f;
        if (t >= fadeSamples)
            return 1.0f;
        return (float) (t + 1) / (float) (fadeSamples + 1);
    }

    void start (int factor) noexcept
    {
        to = factor;
        elapsed = 0;
    }

    /** Switches at once (processing stopped). */
    void jump (int factor) noexcept
    {
        from = to = factor;
        elapsed = 0;
    }

    void advance (int n) noexcept
    {
        if (! running())
            return;

        elapsed += n;
        if (elapsed >= warmUpSamples + fadeSamples)
            jump (to);
    }
};

} // namespace vorlane::oversampling
