#pragma once

namespace vorlane
{

/** Quartic approximation of cos t on 0..pi/2, as used by the equal-power mix. */
inline float mixCosine (float t) noexcept
{
    const float t2 = t * t;
    return (t2 * 0.03705f - 0.4967f) * t2 + 1.0f;
}

/** Applies the wet-only output gain and the equal-power dry/wet mix in place on
    the wet samples. */
void applyOutputMix (float* wet, const float* dry, const float* outGain,
                     const float* dryWet, int n) noexcept;

} // namespace vorlane
