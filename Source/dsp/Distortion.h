#pragma once

#include "PolyphaseHalfBand.h"
#include "Oversampling.h"
#include "CpuKernels.h"

namespace vorlane
{

/** Waveshaper at two to sixteen times the sample rate: drive 1..20, a tanh /
    sine-fold blend and feedback of the previous output sample. Both channels
    at once.

    Each factor has a chain of its own, ready in advance: the outermost stage
    is the 2x half-band pair, higher factors add inner half-band stages
    (PolyphaseHalfBand.h). Only the shaper runs at the high rate. */
class Distortion
{
public:
    /** Nothing depends on the sample rate: preparation to play at a factor
        is a reset for it. */
    void prepare (int factor) noexcept { reset (factor); }

    /** Back to as prepared: clears the feedback memory and the chain of the
        factor in use (a chain that takes over later is cleared then). */
    void reset (int factor) noexcept
    {
        clearFeedback();
        resetChain (factor);
    }

    /** Clears the feedback memory only; the half-band filters carry on. */
    void clearFeedback() noexcept { feedbackMemory = simd::Float2::zero(); }

    /** Processes both channels in place with the chain of fade.to, or, while
        a factor change runs, with both chains blended as the fade says. drive
        and shape are per-sample ramps (0..1) shared by the channels; feedback
        holds for the block. */
    void process (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                  const oversampling::FactorFade& fade) noexcept;

    /** The standard 2x processing. */
    void process (float* left, float* right, int n, const float* drive, const float* shape, float feedback) noexcept
    {
        process (left, right, n, drive, shape, feedback, oversampling::FactorFade {});
    }

    /** True when the chain of the factor and the feedback memory hold only
        +0: then silence gives +0 out and leaves every state as it is. */
    bool isAtRest (int factor) const noexcept
    {
        return simd::bothPositiveZero (feedbackMemory) && chains[oversampling::indexOf (factor)].isClear (factor);
    }

    /** Clears the filters of a factor's chain (before it takes over). */
    void resetChain (int factor) noexcept;

    float getFeedbackMemory (int channel = 0) const noexcept
    {
        return channel == 0 ? feedbackMemory.left() : feedbackMemory.right();
    }

    /** High-rate stereo samples a chain takes at once (4 kB): runs of 128
        base-rate samples at 2x, 16 at 16x. */
    static constexpr int maxHighRateRun = 256;

    struct Chain
    {
        HalfBandFilter outerUp, outerDown;   // 2x
        OuterHalfBand steepUp, steepDown;    // the outermost stage from 4x on
        SecondStageHalfBand up2, down2;
        DeepStageHalfBand up3, down3, up4, down4;

        /** Lane bits of the channels whose filters hold finite values, of
            the filters the chain runs at its factor (the others are never
            used and stay cleared). */
        int finiteLanes (int factor) const noexcept;
        /** True when the filters of the factor hold only +0. */
        bool isClear (int factor) const noexcept;
        void reset (int lanes) noexcept;
    };

    /** Drive 0..1 (clamped) to the gain 1..20. */
    [[gnu::always_inline]] static float driveGain (float d) noexcept
    {
        d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
        return 1.0f + (20.0f - 1.0f) * d;
    }

    /** One block taken a sample at a time, so that another stage can run in
        the same loop (SerialStages.h), with the chain of one factor (no factor
        change running): next() takes sample i (in order, from 0) through the
        feedback and the chain, finish() keeps the feedback memory and clears
        what went non-finite. It gives the bits of process(), which runs it
        itself while feedback is on. */
    class Run
    {
    public:
        Run (Distortion& distortion, const float* drive, const float* shape, float feedback, int factor) noexcept;

        /** Kernels: how the kernels are reached (kernels::KernelPointers);
            with avx2Only, the caller has made sure the run usesChainKernel(). */
        template <class Kernels = kernels::KernelPointers>
        [[gnu::always_inline]] simd::Float2 next (simd::Float2 x, int i) noexcept
        {
            // Without feedback the input gains +0, as in processOpenLoop.
            const auto in = (open ? simd::Float2::zero() : feedback * memory) + x;
            if (Kernels::avx2Only || usesChainKernel())
                memory = simd::toFloat ({ Kernels::chain (chainRun, simd::toDouble (in).v, driveGain (drive[i]), shape[i], up, down) });
            else
                memory = throughChain (in, i);
            return memory;
        }

        /** True when next() takes the 2x chain in one call (CpuKernels.h). */
        bool usesChainKernel() const noexcept { return factor == 2 && chainRun != nullptr; }

        void finish() noexcept;

    private:
        simd::Float2 throughChain (simd::Float2 in, int i) noexcept;

        friend class Distortion;
        Distortion& distortion;
        Chain& chain;
        const float* const drive;
        const float* const shape;
        const simd::Float2 feedback;
        const bool open;
        const int factor;
        simd::Float2 memory;
        const kernels::Kernel shapeRun;
        const kernels::ChainKernel chainRun; // the 2x chain in one call, where the CPU has AVX2
        const kernels::HalfBandLanes up, down;
    };

private:
    void processOpenLoop (float* left, float* right, int n, const float* drive, const float* shape, int factor) noexcept;
    void processSteady (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                        int factor) noexcept;
    void processBlended (float* left, float* right, int n, const float* drive, const float* shape, float feedback,
                         const oversampling::FactorFade& fade) noexcept;
    void recoverFromNonFinite (int from, int to) noexcept;

    Chain chains[oversampling::numFactors];
    simd::Float2 feedbackMemory = simd::Float2::zero();
};

} // namespace vorlane
