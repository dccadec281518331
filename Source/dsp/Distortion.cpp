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
    else if (fade.to == 2)
        processStandard (left, right, n, drive, shape, feedback);
    else
    {
        using simd::Float2;
        const auto fb = Float2::broadcast (feedback);
        auto memory = feedbackMemory;
        auto& chain = chains[oversampling::indexOf (fade.to)];
        const auto shapeRun = shaper::activeKernel();

        for (int i = 0; i < n; ++i)
        {
            const auto in = fb * memory + Float2::load (left, right, i);
            const auto out = runChain (fade.to, chain, shapeRun, in, driveGain (drive[i]), shape[i]);
            out.store (left, right, i);
            memory = out;
        }

        feedbackMemory = memory;
    }

    recoverFromNonFinite (fade.from, fade.to);
}

void Distortion::processStandard (float* left, float* right, int n, const float* drive, const float* shape, float feedback) noexcept
{
    using simd::Float2;
    auto& chain = chains[0];
    const auto shapeRun = shaper::activeKernel();

    if (feedback == 0.0f)
    {
        // Without feedback no sample waits for the output of the one before:
        // the up-sampler, the shaper and the down-sampler each take a run of
        // samples in turn, so the shaper works on many samples at once. The
        // arithmetic is the loop's below (with feedback 0 its input gains a
        // +0, which can only turn a -0 into +0).
        constexpr int run = 32;
        simd::Double2 high[2 * run];
        float gains[run];
        auto out = feedbackMemory;

        for (int start = 0; start < n; start += run)
        {
            const int count = n - start < run ? n - start : run;

            for (int c = 0; c < count; ++c)
            {
                const auto in = Float2::zero() + Float2::load (left, right, start + c);
                chain.outerUp.interpolate (simd::toDouble (in), high[2 * c], high[2 * c + 1]);
                gains[c] = driveGain (drive[start + c]);
            }

            shapeRun (reinterpret_cast<double*> (high), 2 * count, 2, gains, shape + start);

            for (int c = 0; c < count; ++c)
            {
                out = simd::toFloat (chain.outerDown.decimate (high[2 * c], high[2 * c + 1]));
                out.store (left, right, start + c);
            }
        }

        feedbackMemory = out;
        return;
    }

    const auto fb = Float2::broadcast (feedback);
    auto memory = feedbackMemory;

    for (int i = 0; i < n; ++i)
    {
        const auto in = fb * memory + Float2::load (left, right, i);
        const auto out = runChain<1> (chain, shapeRun, in, driveGain (drive[i]), shape[i]);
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
