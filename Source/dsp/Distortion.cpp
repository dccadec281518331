/*
 * Applies the drive and the tanh / sine-fold curve at 2 to 16 times the sample rate, with the
 * previous output sample optionally fed back into the input. process() picks one of three loops:
 * two chains blended while the factor fades, whole runs when there is no feedback, otherwise one
 * sample at a time. Each loop leaves its last output in feedbackMemory, where the next call picks
 * it up whichever loop it takes. A Run gives the per-sample steps to other loops as well; after
 * its last sample, finish() stores the memory and makes the non-finite check that process() makes
 * for itself.
 */
#include "Distortion.h"

#include "CpuKernels.h"

namespace vorlane
{

namespace
{
    /** A run of base-rate samples through a chain of 2^stages times the rate:
        up through the stages, the shaper (CpuKernels.h: the tanh /
        sine-fold blend) on every high-rate sample, down again. Each step takes
        the whole run before the next, and every filter sees its samples in
        order, so a run gives the bits that one sample at a time gives. With one
        stage this is the 2x arithmetic exactly. */
    template <int stages>
    [[gnu::always_inline]] inline void runChain (Distortion::Chain& c, kernels::Kernel shapeRun, const simd::Float2* in,
                                                 simd::Float2* out, int count, const float* gains, const float* shapes) noexcept
    {
        using simd::Double2;
        constexpr int factor = 1 << stages;
        static_assert (sizeof (Double2) == 2 * sizeof (double), "the shaper reads the samples as doubles");
        // Both are sized in high-rate samples, so count * 2^stages must not exceed maxHighRateRun;
        // the callers keep to that.
        Double2 a[size_t (Distortion::maxHighRateRun)], b[size_t (Distortion::maxHighRateRun)]; // the samples move between the two at each stage

        for (int i = 0; i < count; ++i)
        {
            // The 2x chain has outer filters of its own, while the higher factors use the steep
            // pair. finiteLanes() and isClear() make the same distinction.
            if constexpr (stages == 1) c.outerUp.interpolate (simd::toDouble (in[i]), a[2 * i], a[2 * i + 1]);
            else                       c.steepUp.interpolate (simd::toDouble (in[i]), a[2 * i], a[2 * i + 1]);
        }

        int len = 2 * count;
        // Each step doubles the samples and changes buffers, since writing a[0] and a[1] in place
        // would destroy a[1] before it is read. With three stages and count 2, a holds 4 samples,
        // then b 8, then a 16.
        if constexpr (stages >= 2) { for (int i = 0; i < len; ++i) c.up2.interpolate (a[i], b[2 * i], b[2 * i + 1]); len *= 2; }
        if constexpr (stages >= 3) { for (int i = 0; i < len; ++i) c.up3.interpolate (b[i], a[2 * i], a[2 * i + 1]); len *= 2; }
        if constexpr (stages >= 4) { for (int i = 0; i < len; ++i) c.up4.interpolate (a[i], b[2 * i], b[2 * i + 1]); len *= 2; }

        // The last doubling ends in a for one or three stages and in b for two or four. len is now
        // count * factor, so the shaper's division by factor finds each sample's gain and shape.
        Double2* high = (stages % 2 == 1) ? a : b;
        shapeRun (reinterpret_cast<double*> (high), len, factor, gains, shapes);

        // The way down halves the run in reverse order, through the same buffers, so 2 * count
        // samples end up in a whatever the number of stages.
        if constexpr (stages >= 4) { len /= 2; for (int i = 0; i < len; ++i) a[i] = c.down4.decimate (b[2 * i], b[2 * i + 1]); }
        if constexpr (stages >= 3) { len /= 2; for (int i = 0; i < len; ++i) b[i] = c.down3.decimate (a[2 * i], a[2 * i + 1]); }
        if constexpr (stages >= 2) { len /= 2; for (int i = 0; i < len; ++i) a[i] = c.down2.decimate (b[2 * i], b[2 * i + 1]); }

        for (int i = 0; i < count; ++i)
        {
            if constexpr (stages == 1) out[i] = simd::toFloat (c.outerDown.decimate (a[2 * i], a[2 * i + 1]));
            else                       out[i] = simd::toFloat (c.steepDown.decimate (a[2 * i], a[2 * i + 1]));
        }
    }

    // Turns the run-time factor into the compile-time number of stages, for example 16 into 4. Any
    // value other than 4, 8 and 16 takes the 2x chain.
    void runChain (int factor, Distortion::Chain& c, kernels::Kernel shapeRun, const simd::Float2* in, simd::Float2* out,
                   int count, const float* gains, const float* shapes) noexcept
    {
        switch (factor)
        {
            case 16: return runChain<4> (c, shapeRun, in, out, count, gains, shapes);
            case 8:  return runChain<3> (c, shapeRun, in, out, count, gains, shapes);
            case 4:  return runChain<2> (c, shapeRun, in, out, count, gains, shapes);
            default: return runChain<1> (c, shapeRun, in, out, count, gains, shapes);
        }
    }

    /** One sample through the chain (the loops above, unrolled for one). */
    simd::Float2 runChainOnce (int factor, Distortion::Chain& c, kernels::Kernel shapeRun, simd::Float2 in, float gain,
                               const float* shape) noexcept
    {
        simd::Float2 out;
        switch (factor)
        {
            case 16: runChain<4> (c, shapeRun, &in, &out, 1, &gain, shape); break;
            case 8:  runChain<3> (c, shapeRun, &in, &out, 1, &gain, shape); break;
            case 4:  runChain<2> (c, shapeRun, &in, &out, 1, &gain, shape); break;
            default: runChain<1> (c, shapeRun, &in, &out, 1, &gain, shape); break;
        }
        return out;
    }
}

// Returns a bit mask of channels: a lane stays set only if every filter this factor uses reports
// it finite. Filters of higher factors are left out, so at 4 the up3 / down3 and up4 / down4 pairs
// are not asked.
int Distortion::Chain::finiteLanes (int factor) const noexcept
{
    if (factor <= 2)
        return outerUp.finiteLanes() & outerDown.finiteLanes();

    int lanes = steepUp.finiteLanes() & steepDown.finiteLanes() & up2.finiteLanes() & down2.finiteLanes();
    if (factor >= 8)
        lanes &= up3.finiteLanes() & down3.finiteLanes();
    if (factor >= 16)
        lanes &= up4.finiteLanes() & down4.finiteLanes();
    return lanes;
}

bool Distortion::Chain::isClear (int factor) const noexcept
{
    if (factor <= 2)
        return outerUp.isClear() && outerDown.isClear();

    return steepUp.isClear() && steepDown.isClear() && up2.isClear() && down2.isClear()
           && (factor < 8 || (up3.isClear() && down3.isClear())) && (factor < 16 || (up4.isClear() && down4.isClear()));
}

// Resets every filter, whether the chain's factor uses it or not, but only in the lanes of the
// mask, so one channel can start afresh while the other plays on.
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

// Leaves feedbackMemory as it is; only the filters of this factor's chain are reset.
void Distortion::resetChain (int factor) noexcept
{
    chains[oversampling::indexOf (factor)].reset (simd::bothLanes);
}

void Distortion::process (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                          const oversampling::FactorFade& fade) noexcept
{
    if (n <= 0)
        return;

    // The fade is tested first because a blend needs both chains even at feedback 0. Outside a
    // fade only the chain of fade.to runs.
    if (fade.running())
        processBlended (left, right, n, drive, shape, feedback, fade);
    else if (feedback == 0.0f)
        processOpenLoop (left, right, n, drive, shape, fade.to);
    else
        processSteady (left, right, n, drive, shape, feedback, fade.to);

    // Has to follow the loops, since it reads the feedbackMemory they have just stored.
    recoverFromNonFinite (fade.from, fade.to);
}

void Distortion::processOpenLoop (float* left, float* right, int n, const float* drive, const float* shape, int factor) noexcept
{
    // Without feedback no sample waits for the output of the one before, so
    // the chain takes runs of samples and the shaper works on many at once.
    // The input gains the +0 that feedback 0 times a positive output would
    // add (it can only turn a -0 into +0).
    using simd::Float2;
    auto& chain = chains[oversampling::indexOf (factor)];
    const auto shapeRun = kernels::activeKernel();
    // Keeps the high-rate run within the chain's buffers. Were maxHighRateRun 256, 2x would take
    // 128 samples at a time and 16x only 16; 2x is the longest case, hence the arrays of half the
    // maximum.
    const int run = maxHighRateRun / factor;
    Float2 in[maxHighRateRun / 2], out[maxHighRateRun / 2];
    float gains[maxHighRateRun / 2];

    for (int start = 0; start < n; start += run)
    {
        const int count = n - start < run ? n - start : run;

        for (int i = 0; i < count; ++i)
        {
            in[i] = Float2::zero() + Float2::load (left, right, start + i);
            gains[i] = driveGain (drive[start + i]);
        }

        // gains is refilled from index 0 for each run, while shape is the caller's whole ramp and
        // so has to be moved on by start.
        runChain (factor, chain, shapeRun, in, out, count, gains, shape + start);

        for (int i = 0; i < count; ++i)
            out[i].store (left, right, start + i);

        // Stored although nothing reads it at feedback 0: if the next call has feedback, it starts
        // from the real previous output.
        feedbackMemory = out[count - 1];
    }
}

void Distortion::processSteady (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                                int factor) noexcept
{
    // Each sample's input takes the previous output: one sample at a time.
    Run run (*this, drive, shape, feedback, factor);

    for (int i = 0; i < n; ++i)
        run.next (simd::Float2::load (left, right, i), i).store (left, right, i);

    // The Run works on its own copy of the memory, so it must be written back. finish() is not
    // needed here, as process() makes the check afterwards.
    feedbackMemory = run.memory;
}

void Distortion::processBlended (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                                 const oversampling::FactorFade& fade) noexcept
{
    using simd::Float2;
    const auto fb = Float2::broadcast (feedback);
    auto memory = feedbackMemory;
    auto& oldChain = chains[oversampling::indexOf (fade.from)];
    auto& newChain = chains[oversampling::indexOf (fade.to)];
    const auto shapeRun = kernels::activeKernel();

    for (int i = 0; i < n; ++i)
    {
        const auto gain = driveGain (drive[i]);
        const auto in = fb * memory + Float2::load (left, right, i);

        // Both chains get the same input, which holds the blended output of the sample before and
        // not each chain's own, so there is a single feedback loop. Both must run for every sample
        // to keep their filter states continuous.
        const auto older = runChainOnce (fade.from, oldChain, shapeRun, in, gain, shape + i);
        const auto newer = runChainOnce (fade.to, newChain, shapeRun, in, gain, shape + i);
        const auto w = Float2::broadcast (fade.weight (i));
        // Weight 0 gives the old chain and 1 the new: with older 0.2, newer 0.6 and w 0.25, the
        // output is 0.3.
        const auto out = older + (newer - older) * w;

        out.store (left, right, i);
        memory = out;
    }

    feedbackMemory = memory;
}

// Copies the feedback memory but keeps only pointers to the ramps and a reference to the
// Distortion, which must all outlive the Run. The AVX2 chain kernel takes filters of four sections
// per path, so chainRun is nullptr for other filters, as it is on the SSE2 path. It is set without
// regard to the factor, so a non-null chainRun alone does not mean that this Run is at 2x.
Distortion::Run::Run (Distortion& d, const float* driveRamp, const float* shapeRamp, float feedbackAmount, int f) noexcept
    : distortion (d),
      chain (d.chains[oversampling::indexOf (f)]),
      drive (driveRamp),
      shape (shapeRamp),
      feedback (simd::Float2::broadcast (feedbackAmount)),
      open (feedbackAmount == 0.0f),
      factor (f),
      memory (d.feedbackMemory),
      shapeRun (kernels::activeKernel()),
      chainRun (d.chains[oversampling::indexOf (2)].outerUp.lanes().sections == 4 ? kernels::activeChainKernel() : nullptr),
      up (chain.outerUp.lanes()),
      down (chain.outerDown.lanes())
{
}

simd::Float2 Distortion::Run::throughChain (simd::Float2 in, int i) noexcept
{
    return runChainOnce (factor, chain, shapeRun, in, driveGain (drive[i]), shape + i);
}

void Distortion::Run::finish() noexcept
{
    // The memory goes back first, because the check below reads it and may clear it. A Run has a
    // single factor, so it is passed as both the old and the new one.
    distortion.feedbackMemory = memory;
    distortion.recoverFromNonFinite (factor, factor);
}

void Distortion::recoverFromNonFinite (int from, int to) noexcept
{
    // A non-finite sample (or one so large that the drive overflows) would stay
    // in the half-band recursions forever; start that channel afresh instead.
    auto& a = chains[oversampling::indexOf (from)];
    auto& b = chains[oversampling::indexOf (to)];
    // A channel is broken if the memory or either chain is not finite in its lane. Taking both
    // lanes as 3, masks of 3, 1 and 3 combine to 1, which leaves 2 as the lane to reset.
    const int broken = simd::bothLanes & ~(simd::finiteLanes (feedbackMemory) & a.finiteLanes (from) & b.finiteLanes (to));
    if (broken != 0)
    {
        a.reset (broken);
        b.reset (broken);
        // The memory must be cleared along with the filters, or the feedback would put the bad
        // value straight back into them.
        feedbackMemory = simd::clearLanes (feedbackMemory, broken);
    }
}

} // namespace vorlane
