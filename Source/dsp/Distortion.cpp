#include "Distortion.h"

#include "ShaperKernels.h"

namespace vorlane
{

namespace
{
    /** Drive 0..1 (clamped) to the gain 1..20. */
    inline float driveGain (float d) noexcept
    {
        d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
        return 1.0f + (20.0f - 1.0f) * d;
    }

    /** One base-rate sample through a chain of 2^stages times the rate: up
        through the stages, the shaper (ShaperKernels.h: the tanh / sine-fold
        blend) on every high-rate sample, down again. With one stage this is
        the 2x arithmetic exactly. */
    template <int stages>
    simd::Float2 runChain (Distortion::Chain& c, shaper::Kernel shapeRun, simd::Float2 in, float gain, float shape) noexcept
    {
        using simd::Double2;
        constexpr int n = 1 << stages;
        static_assert (sizeof (Double2) == 2 * sizeof (double), "the shaper reads the samples as doubles");
        Double2 a[size_t (n)], b[size_t (n)]; // the samples move between the two at each stage

        if constexpr (stages == 1) c.outerUp.interpolate (simd::toDouble (in), a[0], a[1]);
        else                       c.steepUp.interpolate (simd::toDouble (in), a[0], a[1]);
        if constexpr (stages >= 2) for (int i = 0; i < 2; ++i) c.up2.interpolate (a[i], b[2 * i], b[2 * i + 1]);
        if constexpr (stages >= 3) for (int i = 0; i < 4; ++i) c.up3.interpolate (b[i], a[2 * i], a[2 * i + 1]);
        if constexpr (stages >= 4) for (int i = 0; i < 8; ++i) c.up4.interpolate (a[i], b[2 * i], b[2 * i + 1]);

        Double2* high = (stages % 2 == 1) ? a : b;
        shapeRun (reinterpret_cast<double*> (high), n, n, &gain, &shape);

        if constexpr (stages >= 4) for (int i = 0; i < 8; ++i) a[i] = c.down4.decimate (b[2 * i], b[2 * i + 1]);
        if constexpr (stages >= 3) for (int i = 0; i < 4; ++i) b[i] = c.down3.decimate (a[2 * i], a[2 * i + 1]);
        if constexpr (stages >= 2) for (int i = 0; i < 2; ++i) a[i] = c.down2.decimate (b[2 * i], b[2 * i + 1]);

        if constexpr (stages == 1) return simd::toFloat (c.outerDown.decimate (a[0], a[1]));
        else                       return simd::toFloat (c.steepDown.decimate (a[0], a[1]));
    }

    simd::Float2 runChain (int factor, Distortion::Chain& c, shaper::Kernel shapeRun, simd::Float2 in, float gain, float shape) noexcept
    {
        switch (factor)
        {
            case 16: return runChain<4> (c, shapeRun, in, gain, shape);
            case 8:  return runChain<3> (c, shapeRun, in, gain, shape);
            case 4:  return runChain<2> (c, shapeRun, in, gain, shape);
            default: return runChain<1> (c, shapeRun, in, gain, shape);
        }
    }

    /** The same chain without feedback: no sample waits for the output of the
        one before, so each step takes a run of samples in turn (every filter
        still sees its samples in order) and the shaper works on many at once.
        The arithmetic is runChain's; only a -0 input becomes +0, as feedback
        0 times a positive output would make it. Returns the last output. */
    template <int stages>
    simd::Float2 runChainOpenLoop (Distortion::Chain& c, shaper::Kernel shapeRun, float* left, float* right, int n,
                                   const float* drive, const float* shape, simd::Float2 last) noexcept
    {
        using simd::Double2;
        using simd::Float2;
        constexpr int factor = 1 << stages;
        constexpr int run = 256 / factor; // base samples per run: 4 kB of high-rate samples
        Double2 a[size_t (run * factor)], b[size_t (run * factor)];
        float gains[size_t (run)];

        for (int start = 0; start < n; start += run)
        {
            const int count = n - start < run ? n - start : run;

            for (int i = 0; i < count; ++i)
            {
                const auto in = simd::toDouble (Float2::zero() + Float2::load (left, right, start + i));
                if constexpr (stages == 1) c.outerUp.interpolate (in, a[2 * i], a[2 * i + 1]);
                else                       c.steepUp.interpolate (in, a[2 * i], a[2 * i + 1]);
                gains[i] = driveGain (drive[start + i]);
            }

            int len = 2 * count;
            if constexpr (stages >= 2) { for (int i = 0; i < len; ++i) c.up2.interpolate (a[i], b[2 * i], b[2 * i + 1]); len *= 2; }
            if constexpr (stages >= 3) { for (int i = 0; i < len; ++i) c.up3.interpolate (b[i], a[2 * i], a[2 * i + 1]); len *= 2; }
            if constexpr (stages >= 4) { for (int i = 0; i < len; ++i) c.up4.interpolate (a[i], b[2 * i], b[2 * i + 1]); len *= 2; }

            Double2* high = (stages % 2 == 1) ? a : b;
            shapeRun (reinterpret_cast<double*> (high), len, factor, gains, shape + start);

            if constexpr (stages >= 4) { len /= 2; for (int i = 0; i < len; ++i) a[i] = c.down4.decimate (b[2 * i], b[2 * i + 1]); }
            if constexpr (stages >= 3) { len /= 2; for (int i = 0; i < len; ++i) b[i] = c.down3.decimate (a[2 * i], a[2 * i + 1]); }
            if constexpr (stages >= 2) { len /= 2; for (int i = 0; i < len; ++i) a[i] = c.down2.decimate (b[2 * i], b[2 * i + 1]); }

            for (int i = 0; i < count; ++i)
            {
                if constexpr (stages == 1) last = simd::toFloat (c.outerDown.decimate (a[2 * i], a[2 * i + 1]));
                else                       last = simd::toFloat (c.steepDown.decimate (a[2 * i], a[2 * i + 1]));
                last.store (left, right, start + i);
            }
        }

        return last;
    }

    simd::Float2 runChainOpenLoop (int factor, Distortion::Chain& c, shaper::Kernel shapeRun, float* left, float* right, int n,
                                   const float* drive, const float* shape, simd::Float2 last) noexcept
    {
        switch (factor)
        {
            case 16: return runChainOpenLoop<4> (c, shapeRun, left, right, n, drive, shape, last);
            case 8:  return runChainOpenLoop<3> (c, shapeRun, left, right, n, drive, shape, last);
            case 4:  return runChainOpenLoop<2> (c, shapeRun, left, right, n, drive, shape, last);
            default: return runChainOpenLoop<1> (c, shapeRun, left, right, n, drive, shape, last);
        }
    }
}

int Distortion::Chain::finiteLanes() const noexcept
{
    return outerUp.finiteLanes() & outerDown.finiteLanes() & steepUp.finiteLanes() & steepDown.finiteLanes() & up2.finiteLanes() & down2.finiteLanes()
         & up3.finiteLanes() & down3.finiteLanes() & up4.finiteLanes() & down4.finiteLanes();
}

void Distortion::Chain::reset (int lanes) noexcept
{
    outerUp.reset (lanes);
    outerDown.reset (lanes);
    steepUp.reset (lanes);
    steepDown.reset (lanes);
    up2.reset (lanes);
    down2.reset (lanes);
    up3.reset (lanes);
    down3.reset (lanes);
    up4.reset (lanes);
    down4.reset (lanes);
}

void Distortion::resetChain (int factor) noexcept
{
    chains[oversampling::indexOf (factor)].reset (simd::bothLanes);
}

void Distortion::process (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                          const oversampling::FactorFade& fade) noexcept
{
    if (n <= 0)
        return;

    if (fade.running())
        processBlended (left, right, n, drive, shape, feedback, fade);
    else if (feedback == 0.0f)
        feedbackMemory = runChainOpenLoop (fade.to, chains[oversampling::indexOf (fade.to)], shaper::activeKernel(),
                                           left, right, n, drive, shape, feedbackMemory);
    else
        processSteady (left, right, n, drive, shape, feedback, fade.to);

    recoverFromNonFinite (fade.from, fade.to);
}

void Distortion::processSteady (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                                int factor) noexcept
{
    using simd::Float2;
    const auto fb = Float2::broadcast (feedback);
    auto memory = feedbackMemory;
    auto& chain = chains[oversampling::indexOf (factor)];
    const auto shapeRun = shaper::activeKernel();

    // Each sample's input takes the previous output: one sample at a time.
    for (int i = 0; i < n; ++i)
    {
        const auto in = fb * memory + Float2::load (left, right, i);
        const auto out = runChain (factor, chain, shapeRun, in, driveGain (drive[i]), shape[i]);
        out.store (left, right, i);
        memory = out;
    }

    feedbackMemory = memory;
}

void Distortion::processBlended (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                                 const oversampling::FactorFade& fade) noexcept
{
    using simd::Float2;
    const auto fb = Float2::broadcast (feedback);
    auto memory = feedbackMemory;
    auto& oldChain = chains[oversampling::indexOf (fade.from)];
    auto& newChain = chains[oversampling::indexOf (fade.to)];
    const auto shapeRun = shaper::activeKernel();

    for (int i = 0; i < n; ++i)
    {
        const auto gain = driveGain (drive[i]);
        const auto in = fb * memory + Float2::load (left, right, i);

        const auto older = runChain (fade.from, oldChain, shapeRun, in, gain, shape[i]);
        const auto newer = runChain (fade.to, newChain, shapeRun, in, gain, shape[i]);
        const auto w = Float2::broadcast (fade.weight (i));
        const auto out = older + (newer - older) * w;

        out.store (left, right, i);
        memory = out;
    }

    feedbackMemory = memory;
}

void Distortion::recoverFromNonFinite (int from, int to) noexcept
{
    // A non-finite sample (or one so large that the drive overflows) would stay
    // in the half-band recursions forever; start that channel afresh instead.
    auto& a = chains[oversampling::indexOf (from)];
    auto& b = chains[oversampling::indexOf (to)];
    const int broken = simd::bothLanes & ~(simd::finiteLanes (feedbackMemory) & a.finiteLanes() & b.finiteLanes());
    if (broken != 0)
    {
        a.reset (broken);
        b.reset (broken);
        feedbackMemory = simd::clearLanes (feedbackMemory, broken);
    }
}

} // namespace vorlane
