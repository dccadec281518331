#pragma once

#include "DcBlocker.h"
#include "StereoSimd.h"

namespace vorlane
{

/** Quartic approximation of cos t on 0..pi/2, as used by the equal-power mix. */
[[gnu::always_inline]] inline float mixCosine (float t) noexcept
{
    const float t2 = t * t;
    return (t2 * 0.03705f - 0.4967f) * t2 + 1.0f;
}

/** The end of the chain for both channels, a sample at a time (so it can
    share a loop with the stages before it, SerialStages.h): each channel's DC
    blocker, then the wet-only output gain and the equal-power dry/wet mix.
    The blockers' states are taken at the start and handed back by finish().
    Like the stages' Run classes it lives for one block, so it has no
    preparation of its own: the blockers are the units prepared and reset. */
class OutputStage
{
public:
    /** mixHeld: every sample of dryWet holds its first value (a ramp at
        rest), so the mix's weights are worked out once for the block. */
    OutputStage (DcBlocker& left, DcBlocker& right, const float* dryLeft, const float* dryRight, const float* outGain,
                 const float* dryWet, bool mixHeld = false) noexcept
        : blockers { &left, &right },
          dry { dryLeft, dryRight },
          gain (outGain),
          mix (dryWet),
          x1 (simd::Float2::load (&left.x1, &right.x1, 0)),
          y1 (simd::Float2::load (&left.y1, &right.y1, 0)),
          r (simd::Float2::load (&left.r, &right.r, 0)),
          heldMix (mixHeld)
    {
        if (heldMix)
            weights (dryWet[0], heldDry, heldWet);
    }

    [[gnu::always_inline]] simd::Float2 next (simd::Float2 wet, int i) noexcept
    {
        using simd::Float2;

        const auto y = (wet - x1) + r * y1;
        x1 = wet;
        y1 = y;

        Float2 dryWeight = heldDry, wetWeight = heldWet;
        if (! heldMix)
            weights (mix[i], dryWeight, wetWeight);

        const auto w = y * Float2::broadcast (gain[i]);
        return dryWeight * Float2::load (dry[0], dry[1], i) + wetWeight * w;
    }

    /** Processes n samples of both channels in place. */
    void process (float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            next (simd::Float2::load (left, right, i), i).store (left, right, i);
    }

    /** Hands the states back to the blockers (each cleared if it ran away). */
    void finish() noexcept
    {
        blockers[0]->x1 = x1.left();
        blockers[0]->y1 = y1.left();
        blockers[1]->x1 = x1.right();
        blockers[1]->y1 = y1.right();
        blockers[0]->resetIfRunaway();
        blockers[1]->resetIfRunaway();
    }

private:
    /** The equal-power weights of the dry and the wet signal at mix m. */
    [[gnu::always_inline]] static void weights (float m, simd::Float2& dryWeight, simd::Float2& wetWeight) noexcept
    {
        constexpr double halfPi = 3.14159265358979323846 / 2.0;
        const auto a = static_cast<float> (static_cast<double> (m) * halfPi);
        const auto b = static_cast<float> ((1.0 - static_cast<double> (m)) * halfPi);
        dryWeight = simd::Float2::broadcast (mixCosine (a));
        wetWeight = simd::Float2::broadcast (mixCosine (b));
    }

    DcBlocker* blockers[2];
    const float* dry[2];
    const float* gain;
    const float* mix;
    simd::Float2 x1, y1, r;
    bool heldMix;
    simd::Float2 heldDry = simd::Float2::zero(), heldWet = simd::Float2::zero();
};

} // namespace vorlane
