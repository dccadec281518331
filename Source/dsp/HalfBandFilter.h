#pragma once

namespace vorlane
{

/** First-order allpass section in z^2: y = (x - y[-2]) * a + x[-2]. */
struct AllpassSection
{
    double a = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const double y = (x - y2) * a + x2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    bool isFinite() const noexcept;
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};

struct AllpassCascade
{
    AllpassSection sections[4];

    double process (double x) noexcept
    {
        for (auto& s : sections)
            x = s.process (x);
        return x;
    }
};

/** Polyphase IIR half-band filter (order 8, steep transition band) in double
    precision: 0.5 * (A(z^2) + z^-1 * B(z^2)). */
class HalfBandFilter
{
public:
    HalfBandFilter() noexcept;

    double process (double x) noexcept
    {
        const double y = (pathA.process (x) + previousB) * 0.5;
        previousB = pathB.process (x);
        return y;
    }

    /** False once a non-finite value has entered the recursion. */
    bool isFinite() const noexcept;

    void reset() noexcept;

private:
    AllpassCascade pathA, pathB;
    double previousB = 0.0;
};

} // namespace vorlane
