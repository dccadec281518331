/*
 * Applies the output gain to the wet signal, then blends in the dry one sample by sample,
 * overwriting wet.
 */
#include "OutputMix.h"

namespace vorlane
{

void applyOutputMix (float* wet, const float* dry, const float* outGain,
                     const float* dryWet, int n) noexcept
{
    constexpr double halfPi = 3.14159265358979323846 / 2.0;

    for (int i = 0; i < n; ++i)
    {
        const float w = wet[i] * outGain[i];
        const float m = dryWet[i];
        // At m = 0, a is 0 and b is pi/2: dry weighs exactly 1, wet about 0.000005 rather than
        // zero.
        const auto a = static_cast<float> (static_cast<double> (m) * halfPi);
        const auto b = static_cast<float> ((1.0 - static_cast<double> (m)) * halfPi);
        wet[i] = mixCosine (a) * dry[i] + mixCosine (b) * w;
    }
}

} // namespace vorlane
